/*
 * Turns skinned windows into image files. ReadBitmap copies a GDI bitmap into a Picture of opaque
 * 0xAARRGGBB pixels. Compose lays that picture over a premultiplied shadow on a plain desktop
 * colour, and SavePng writes the result through GDI+, which the caller must have started.
 * DistinctColours counts colours so a test can tell a drawn picture from a blank or flat one. The
 * usual order is ReadBitmap, then Compose, then SavePng.
 */
#include "tests/skin_pages/picture.h"

// WIN32_LEAN_AND_MEAN leaves out what GDI+ needs from COM.
#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <unordered_set>

#include "utils/gdi.h"

namespace SkinPages {

bool ReadBitmap(HBITMAP bitmap, Picture* out) {
  BITMAP info = {};
  // Null, unreadable and empty bitmaps are rejected, and `out` is left untouched on this and every
  // other failure.
  if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0) {
    return false;
  }
  BITMAPINFO header = {};
  header.bmiHeader.biSize = sizeof(header.bmiHeader);
  header.bmiHeader.biWidth = info.bmWidth;
  // A negative height asks GetDIBits for top-down rows, so pixels[0] is the top-left pixel, as
  // Picture's layout requires.
  header.bmiHeader.biHeight = -info.bmHeight;  // top-down
  header.bmiHeader.biPlanes = 1;
  // 32 bits with BI_RGB gives one uint32_t per pixel in B, G, R, X byte order, which a
  // little-endian read turns into 0x..RRGGBB.
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  Picture picture;
  picture.width = info.bmWidth;
  picture.height = info.bmHeight;
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  // GetDIBits needs a device context for the conversion; the screen's serves, since the format is
  // fully given in `header`.
  Utils::UniqueWindowDC screen(nullptr);
  // Any count of copied lines short of the full height is treated as failure.
  if (::GetDIBits(screen.Get(), bitmap, 0, picture.height, picture.pixels.data(), &header, DIB_RGB_COLORS) !=
      picture.height) {
    return false;
  }
  // GDI leaves the top byte undefined.
  for (uint32_t& pixel : picture.pixels) pixel |= 0xFF000000u;
  *out = std::move(picture);
  return true;
}

namespace {

// `over` premultiplied, blended onto the opaque `under`.
uint32_t BlendPremultiplied(uint32_t under, uint32_t over) {
  // The channels are blended as over + under * (255 - alpha) / 255, with integer division
  // truncating, and each result is capped at 255. The result is always opaque. Example: a fully
  // transparent shadow pixel 0x00000000 has alpha 0, so each channel gives 0 + c * 255 / 255 = c
  // and the desktop shows through unchanged.
  const uint32_t alpha = over >> 24;
  uint32_t result = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t channel = ((over >> shift) & 0xFF) + ((under >> shift) & 0xFF) * (255 - alpha) / 255;
    result |= std::min<uint32_t>(channel, 255) << shift;
  }
  return result;
}

}  // namespace

Picture Compose(const Picture& window, POINT windowOrigin, const SkinUI::ShadowImage* shadow,
                const DesktopScene& scene) {
  // The scene covers the window and its shadow, with the margin round both.
  LONG left = windowOrigin.x, top = windowOrigin.y;
  LONG right = left + window.width, bottom = top + window.height;
  // A shadow with no size, or with fewer pixels than width * height, is treated as no shadow at
  // all, so the loops below never read past its buffer.
  const bool withShadow = shadow && shadow->width > 0 && shadow->height > 0 &&
                          shadow->pixels.size() >= static_cast<size_t>(shadow->width) * shadow->height;
  if (withShadow) {
    left = std::min(left, shadow->origin.x);
    top = std::min(top, shadow->origin.y);
    right = std::max(right, shadow->origin.x + shadow->width);
    bottom = std::max(bottom, shadow->origin.y + shadow->height);
  }
  // The margin is taken off left and top here and added to the width and height below, so it ends
  // up on all four sides. Example: a 2x2 window at (100, 100), a 4x3 shadow at (99, 98) and a
  // margin of 1 give left 98, top 97, right 103 and bottom 102, so the picture is 103 - 98 + 1 = 6
  // pixels wide.
  left -= scene.margin;
  top -= scene.margin;
  Picture out;
  out.width = static_cast<int>(right - left) + scene.margin;
  out.height = static_cast<int>(bottom - top) + scene.margin;
  // A COLORREF holds 0x00BBGGRR, so the channels are moved into 0xFFRRGGBB. For example, RGB(200,
  // 100, 0) becomes 0xFFC86400.
  const uint32_t desktop = 0xFF000000u | (GetRValue(scene.desktop) << 16) | (GetGValue(scene.desktop) << 8) |
                           GetBValue(scene.desktop);
  out.pixels.assign(static_cast<size_t>(out.width) * out.height, desktop);

  if (withShadow) {
    for (int y = 0; y < shadow->height; ++y) {
      // The bounding box above contains the whole shadow, so every row and column computed here
      // falls inside `out`.
      const int row = static_cast<int>(shadow->origin.y - top) + y;
      for (int x = 0; x < shadow->width; ++x) {
        const int column = static_cast<int>(shadow->origin.x - left) + x;
        uint32_t& target = out.pixels[static_cast<size_t>(row) * out.width + column];
        target = BlendPremultiplied(target, shadow->pixels[static_cast<size_t>(y) * shadow->width + x]);
      }
    }
  }
  // The window is copied, not blended. Its opaque pixels replace whatever the shadow left under
  // them.
  for (int y = 0; y < window.height; ++y) {
    const size_t row = static_cast<size_t>(windowOrigin.y - top + y) * out.width + (windowOrigin.x - left);
    std::copy_n(window.pixels.begin() + static_cast<size_t>(y) * window.width, window.width, out.pixels.begin() + row);
  }
  return out;
}

bool SavePng(const Picture& picture, const std::wstring& path) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  // GDI+'s PNG encoder.
  const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
  // This Bitmap constructor draws straight from the caller's buffer with a stride of width * 4.
  // The const_cast is there only because GDI+ takes a non-const pointer. `image` is local, so it
  // never outlives `picture`.
  Gdiplus::Bitmap image(picture.width, picture.height, picture.width * 4, PixelFormat32bppARGB,
                        reinterpret_cast<BYTE*>(const_cast<uint32_t*>(picture.pixels.data())));
  // GetLastStatus reports whether construction succeeded, which is checked before anything is
  // encoded.
  return image.GetLastStatus() == Gdiplus::Ok && image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

size_t DistinctColours(const Picture& picture) {
  // The alpha byte takes part in the count, though ReadBitmap and Compose always make it 0xFF.
  return std::unordered_set<uint32_t>(picture.pixels.begin(), picture.pixels.end()).size();
}

}  // namespace SkinPages
