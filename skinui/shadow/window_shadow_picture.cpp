// What the shadow shows: the computed picture from the owner's region, or the
// nine-grid image, and where it goes on the screen.
#include <cstdlib>

#include "skinui/base/dpi_scale.h"
#include "skinui/render/render_surface.h"
#include "skinui/render/render_types.h"
#include "skinui/render/renderer.h"
#include "skinui/shadow/window_shadow.h"
#include "skinui/shadow/window_shadow_pixels.h"
#include "utils/gdi.h"

namespace SkinUI {

namespace {

// True when every side, by magnitude, is at most `limit`; negative margins pass, e.g. {-3, 4, 0,
// 16384} passes for 16384.
bool Within(const RECT& rc, int limit) {
  return std::abs(rc.left) <= limit && std::abs(rc.top) <= limit && std::abs(rc.right) <= limit &&
         std::abs(rc.bottom) <= limit;
}

}  // namespace

int CWindowShadow::ScaledSize() const { return ScaleByDpi(size_, dpi_); }
int CWindowShadow::ScaledSharpness() const { return ScaleByDpi(sharpness_, dpi_); }
POINT CWindowShadow::ScaledOffset() const { return POINT{ScaleByDpi(offsetX_, dpi_), ScaleByDpi(offsetY_, dpi_)}; }

// Image mode puts the picture's top left one margin before the owner. The computed picture is
// ScaledSize larger on each side and moved by the offset, so an owner at (100, 200) with size 10
// and offset (5, 5) gets (95, 195).
POINT CWindowShadow::Origin(const RECT& ownerRect) const {
  if (image_) return POINT{ownerRect.left - imageMargin_.left, ownerRect.top - imageMargin_.top};
  const POINT offset = ScaledOffset();
  return POINT{ownerRect.left + offset.x - ScaledSize(), ownerRect.top + offset.y - ScaledSize()};
}

// Only the sizes and the region bytes count, not the position: a moved owner of the same shape
// needs its picture placed, not recomputed.
bool CWindowShadow::OwnerShape::SameShape(const OwnerShape& other) const {
  return rect.right - rect.left == other.rect.right - other.rect.left &&
         rect.bottom - rect.top == other.rect.bottom - other.rect.top && region == other.region;
}

// The region is cleared first, so that image mode, a window without a region and every failure
// leave it empty.
bool CWindowShadow::ShapeOf(HWND owner, OwnerShape* out) const {
  out->region.clear();
  if (!owner || !::GetWindowRect(owner, &out->rect)) return false;
  if (image_) return true;  // a nine-grid over the size: the region plays no part
  Utils::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
  if (!region) return false;
  // ERROR here means the window has no region; the empty vector then stands for that and never
  // equals real region data.
  if (::GetWindowRgn(owner, region.Get()) == ERROR) return true;  // no region
  const DWORD bytes = ::GetRegionData(region.Get(), 0, nullptr);
  if (bytes == 0) return false;
  out->region.resize(bytes);
  return ::GetRegionData(region.Get(), bytes, reinterpret_cast<RGNDATA*>(out->region.data())) == bytes;
}

bool CWindowShadow::Render(HWND owner, ShadowImage* out) const {
  if (!out) return false;
  *out = ShadowImage();
  // With `out` already reset, every false return leaves an empty picture.
  if (!shadowWnd_ || !::IsWindow(shadowWnd_) || !owner || !::IsWindow(owner)) return false;
  RECT rc = {};
  if (!::GetWindowRect(owner, &rc)) return false;
  const int width = rc.right - rc.left;
  const int height = rc.bottom - rc.top;
  if (width <= 0 || height <= 0) return false;

  if (image_) {
    // Margins come from skin text as they are; out of all proportion they
    // give no picture rather than an overflowing size.
    if (!Within(imageMargin_, ShadowPixels::kMaxSide) || !Within(imageHoleOffset_, ShadowPixels::kMaxSide)) {
      return false;
    }
    // Negative margins shrink the picture; DrawImage refuses a result that is not positive or
    // exceeds kMaxSide.
    out->width = width + imageMargin_.left + imageMargin_.right;
    out->height = height + imageMargin_.top + imageMargin_.bottom;
    if (!DrawImage(out->width, out->height, &out->pixels)) {
      *out = ShadowImage();
      return false;
    }
  } else {
    ShadowPixels::Shape shape;
    const POINT offset = ScaledOffset();
    shape.size = ScaledSize();
    shape.sharpness = ScaledSharpness();
    shape.darkness = darkness_;
    shape.offsetX = offset.x;
    shape.offsetY = offset.y;
    shape.color = color_;
    Utils::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
    // A region that cannot be created counts as none: the outline is then empty and the picture
    // has no shadow pixels.
    const bool hasRegion = region && ::GetWindowRgn(owner, region.Get()) != ERROR;
    const auto outline = ShadowPixels::OutlineOf(hasRegion ? region.Get() : nullptr, width, height);
    if (!ShadowPixels::Compute(outline, width, height, shape, &out->pixels)) {
      *out = ShadowImage();
      return false;
    }
    out->width = width + 2 * shape.size;
    out->height = height + 2 * shape.size;
  }
  out->origin = Origin(rc);
  return true;
}

bool CWindowShadow::DrawImage(int width, int height, std::vector<uint32_t>* pixels) const {
  if (width <= 0 || height <= 0 || width > ShadowPixels::kMaxSide || height > ShadowPixels::kMaxSide) return false;
  Render::DibSurface surface(nullptr, width, height);
  if (!surface.Valid()) return false;
  BitmapDraw draw;
  draw.rc = {0, 0, width, height};
  draw.paint = draw.rc;
  draw.source = {0, 0, image_->width, image_->height};
  // Each corner is its margin plus its hole offset, e.g. a margin of 12 and an offset of 4 give a
  // 16-pixel corner on the left.
  draw.corners = {imageMargin_.left + imageHoleOffset_.left, imageMargin_.top + imageHoleOffset_.top,
                  imageMargin_.right + imageHoleOffset_.right, imageMargin_.bottom + imageHoleOffset_.bottom};
  draw.hasAlpha = true;
  // The middle stays transparent: that is where the owner is.
  draw.hole = true;
  CRenderer::DrawBitmap(surface.DC(), image_->bitmap.Get(), draw);
  ::GdiFlush();
  const DWORD* bits = surface.Pixels();
  // Copied out so the picture outlives the surface, which goes at return.
  pixels->assign(bits, bits + static_cast<size_t>(width) * height);
  return true;
}

}  // namespace SkinUI
