// Fills, lines, frames, clips and bitmaps: the drawing routines that need no
// image decoding, text or control tree.
#include <algorithm>
#include <utility>

#include "skinui/render/render_blend.h"
#include "skinui/render/render_surface.h"
#include "skinui/render/render_types.h"
#include "skinui/render/renderer.h"
#include "skinui/base/saturating.h"
#include "utils/gdi.h"

namespace SkinUI {
namespace {

// Pens of frames draw inside the rectangle. PS_INSIDEFRAME is a style of its
// own, not a flag: added to a dashed or dotted style it would make another
// (or invalid) style, so those keep theirs.
int FrameStyle(int style) { return (style & PS_STYLE_MASK) == PS_SOLID ? (style | PS_INSIDEFRAME) : style; }

// A pen selected for the duration of one drawing call.
class PenScope {
 public:
  PenScope(HDC dc, int style, int width, DWORD color)
      : pen_(CreatePen(style, width, ToColorRef(color))), select_(dc, pen_.Get()) {}
  bool Ready() const { return select_.Selected(); }

 private:
  Utils::UniquePen pen_;
  Utils::ScopedSelect select_;
};

}  // namespace

void CRenderer::DrawBitmap(HDC dc, HBITMAP bitmap, const BitmapDraw& draw) {
  Render::DrawBitmapWith(Render::SystemBlendApi(), dc, bitmap, draw);
}

void CRenderer::FillColor(HDC dc, const RECT& rc, DWORD color) {
  const DWORD alpha = color >> 24;
  if (!dc || alpha == 0) return;
  if (alpha == 255) {
    const COLORREF old = SetBkColor(dc, ToColorRef(color));
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    if (old != CLR_INVALID) SetBkColor(dc, old);
    return;
  }
  // The blend expects premultiplied pixels; the colour as written would come
  // out too bright and overflow its channels over a light background.
  BYTE* bits = nullptr;
  Utils::UniqueBitmap pixel(Render::CreateDib32(dc, 1, 1, false, &bits));
  if (!pixel) return;
  const DWORD premultiplied = (alpha << 24) | ((((color >> 16) & 0xFF) * alpha / 255) << 16) |
                              ((((color >> 8) & 0xFF) * alpha / 255) << 8) | ((color & 0xFF) * alpha / 255);
  *reinterpret_cast<DWORD*>(bits) = premultiplied;
  BitmapDraw draw;
  draw.rc = rc;
  draw.paint = rc;
  draw.source = {0, 0, 1, 1};
  draw.hasAlpha = true;
  DrawBitmap(dc, pixel.Get(), draw);
}

void CRenderer::FillGradient(HDC dc, const RECT& rc, DWORD first, DWORD second, bool vertical, int steps) {
  Render::FillGradientWith(Render::SystemBlendApi(), dc, rc, first, second, vertical, steps);
}

void CRenderer::DrawLineSegment(HDC dc, const RECT& rc, int width, DWORD color, int style) {
  if (!dc) return;
  PenScope pen(dc, style, width, color);
  if (!pen.Ready()) return;
  POINT previous = {};
  MoveToEx(dc, rc.left, rc.top, &previous);
  LineTo(dc, rc.right, rc.bottom);
  MoveToEx(dc, previous.x, previous.y, nullptr);
}

void CRenderer::DrawFrameRect(HDC dc, const RECT& rc, int width, DWORD color, int style) {
  if (!dc) return;
  PenScope pen(dc, FrameStyle(style), width, color);
  if (!pen.Ready()) return;
  Utils::ScopedSelect brush(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
}

void CRenderer::DrawFrameRoundRect(HDC dc, const RECT& rc, int width, int ellipseWidth, int ellipseHeight,
                                   DWORD color, int style) {
  if (!dc) return;
  PenScope pen(dc, FrameStyle(style), width, color);
  if (!pen.Ready()) return;
  Utils::ScopedSelect brush(dc, GetStockObject(NULL_BRUSH));
  RoundRect(dc, rc.left, rc.top, rc.right, rc.bottom, ellipseWidth, ellipseHeight);
}

HBITMAP CRenderer::CreateArgbBitmap(HDC dc, int width, int height, BYTE** bits) {
  return Render::CreateDib32(dc, width, height, true, bits);
}

// --- clipping ---------------------------------------------------------------

void RenderClip::Release() {
  if (dc && oldRegion) SelectClipRgn(dc, hadClipRegion ? oldRegion.Get() : nullptr);
  region.Reset();
  oldRegion.Reset();
  dc = nullptr;
  hadClipRegion = false;
  rect.Empty();
}

namespace {

// The clip in force now, as a region: the clip region itself when the device
// context has one (`hadRegion`), else its clip box.
Utils::UniqueRegion CopyCurrentClip(HDC dc, bool& hadRegion) {
  Utils::UniqueRegion copy(CreateRectRgn(0, 0, 0, 0));
  if (!copy) return copy;
  hadRegion = GetClipRgn(dc, copy.Get()) == 1;
  if (hadRegion) return copy;
  RECT box = {};
  GetClipBox(dc, &box);
  SetRectRgn(copy.Get(), box.left, box.top, box.right, box.bottom);
  return copy;
}

void InstallClip(HDC dc, const RECT& rc, Utils::UniqueRegion region, RenderClip& clip) {
  clip.Release();
  if (!dc || !region) return;
  clip.oldRegion = CopyCurrentClip(dc, clip.hadClipRegion);
  if (!clip.oldRegion) return;
  // `region` keeps what is selected now (the new area within the old clip),
  // so that SelectNewClip after SelectOldClip does not widen the clip.
  CombineRgn(region.Get(), region.Get(), clip.oldRegion.Get(), RGN_AND);
  clip.rect = rc;
  clip.dc = dc;
  clip.region = std::move(region);
  SelectClipRgn(dc, clip.region.Get());
}

}  // namespace

void CRenderer::ClipToRect(HDC dc, const RECT& rc, RenderClip& clip) {
  InstallClip(dc, rc, Utils::UniqueRegion(CreateRectRgnIndirect(&rc)), clip);
}

void CRenderer::ClipToRoundRect(HDC dc, const RECT& clip, const RECT& item, int ellipseWidth, int ellipseHeight,
                                RenderClip& out) {
  Utils::UniqueRegion rect(CreateRectRgnIndirect(&clip));
  Utils::UniqueRegion round(
      CreateRoundRectRgn(item.left, item.top, SatAdd(item.right, 1), SatAdd(item.bottom, 1), ellipseWidth,
                         ellipseHeight));
  if (!rect || !round || CombineRgn(rect.Get(), rect.Get(), round.Get(), RGN_AND) == ERROR) {
    out.Release();
    return;
  }
  InstallClip(dc, clip, std::move(rect), out);
}

void CRenderer::SelectOldClip(HDC dc, const RenderClip& clip) {
  if (dc && clip.oldRegion) SelectClipRgn(dc, clip.oldRegion.Get());
}

void CRenderer::SelectNewClip(HDC dc, const RenderClip& clip) {
  if (dc && clip.region) SelectClipRgn(dc, clip.region.Get());
}

}  // namespace SkinUI
