/*
 * Makes 32-bit DIB sections and wraps one in a memory DC of its own. CreateDib32 returns the
 * bitmap and its pixel pointer. DibSurface selects a top-down one into a new DC and keeps the DC's
 * previous bitmap, so that Deselect can put it back before the bitmap is deleted or handed over by
 * ReleaseBitmap.
 */
#include "skinui/render/render_surface.h"

namespace SkinUI {
namespace Render {

HBITMAP CreateDib32(HDC reference, int width, int height, bool bottomUp, BYTE** bits) {
  if (bits) *bits = nullptr;
  if (width <= 0 || height <= 0) return nullptr;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, with row 0 at the top.
  info.bmiHeader.biHeight = bottomUp ? height : -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  Utils::UniqueBitmap bitmap(CreateDIBSection(reference, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
  // The UniqueBitmap deletes a section that came back without pixels.
  if (!bitmap || !pixels) return nullptr;
  if (bits) *bits = static_cast<BYTE*>(pixels);
  return bitmap.Release();
}

DibSurface::DibSurface(HDC reference, int width, int height) {
  BYTE* bits = nullptr;
  bitmap_.Reset(CreateDib32(reference, width, height, false, &bits));
  if (!bitmap_) return;
  dc_.Reset(CreateCompatibleDC(reference));
  if (!dc_) return;
  previous_ = SelectObject(dc_.Get(), bitmap_.Get());
  // On a failed select, pixels_ stays null, so Valid() is false and the width and height stay 0.
  if (!previous_ || previous_ == HGDI_ERROR) {
    previous_ = nullptr;
    return;
  }
  pixels_ = reinterpret_cast<DWORD*>(bits);
  width_ = width;
  height_ = height;
}

DibSurface::~DibSurface() { Deselect(); }

void DibSurface::Deselect() {
  // Puts the DC's own bitmap back, so ours is no longer selected when it is deleted or released.
  if (previous_) SelectObject(dc_.Get(), previous_);
  previous_ = nullptr;
  pixels_ = nullptr;
}

HBITMAP DibSurface::ReleaseBitmap() {
  Deselect();
  return bitmap_.Release();
}

}  // namespace Render
}  // namespace SkinUI
