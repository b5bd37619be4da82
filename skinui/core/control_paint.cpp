// The control's appearance: background colours and image, border, and the
// fixed order in which they are painted.
#include "skinui/core/control.h"

#include "skinui/base/dpi_scale.h"
#include "skinui/render/renderer.h"
#include "skinui/base/saturating.h"
#include "skinui/core/ui_manager.h"

namespace SkinUI {

// Each colour and flag setter returns early when the value is unchanged, so reapplying the same
// attribute costs no repaint.
void CControlUI::SetBkColor(DWORD color) {
  if (bkColor_ == color) return;
  bkColor_ = color;
  Invalidate();
}

void CControlUI::SetBkColor2(DWORD color) {
  if (bkColor2_ == color) return;
  bkColor2_ = color;
  Invalidate();
}

void CControlUI::SetBkColor3(DWORD color) {
  if (bkColor3_ == color) return;
  bkColor3_ = color;
  Invalidate();
}

void CControlUI::SetBorderColor(DWORD color) {
  if (borderColor_ == color) return;
  borderColor_ = color;
  Invalidate();
}

void CControlUI::SetFocusBorderColor(DWORD color) {
  if (focusBorderColor_ == color) return;
  focusBorderColor_ = color;
  Invalidate();
}

void CControlUI::SetColorHsl(bool hsl) {
  if (colorHsl_ == hsl) return;
  colorHsl_ = hsl;
  Invalidate();
}

// The border size setters skip that comparison and always invalidate.
void CControlUI::SetBorderSize(RECT sizes) {
  borderSize_ = sizes;
  Invalidate();
}

// One number sets all four sides alike.
void CControlUI::SetBorderSize(int size) { SetBorderSize(RECT{size, size, size, size}); }

void CControlUI::SetLeftBorderSize(int size) {
  borderSize_.left = size;
  Invalidate();
}

void CControlUI::SetTopBorderSize(int size) {
  borderSize_.top = size;
  Invalidate();
}

void CControlUI::SetRightBorderSize(int size) {
  borderSize_.right = size;
  Invalidate();
}

void CControlUI::SetBottomBorderSize(int size) {
  borderSize_.bottom = size;
  Invalidate();
}

void CControlUI::SetBorderStyle(int style) {
  borderStyle_ = style;
  Invalidate();
}

// Sizes and rounding are stored unscaled; these getters scale them by the current DPI, and the
// painting code reads only the getters.
RECT CControlUI::GetBorderSize() const { return ScaleRectByDpi(borderSize_, GetDpi()); }

SIZE CControlUI::GetBorderRound() const { return ScaleSizeByDpi(borderRound_, GetDpi()); }

void CControlUI::SetBorderRound(SIZE round) {
  borderRound_ = round;
  Invalidate();
}

// Kept only when the same description is already loaded; otherwise Reset drops any loaded image,
// so the new description is read on its next draw.
void CControlUI::SetImageDescription(ImageDrawInfo& info, const wchar_t* description) {
  if (info.drawString == description && info.image) return;
  info.Reset();
  info.drawString = description;
  Invalidate();
}

void CControlUI::SetBkImage(const wchar_t* description) {
  if (bkImage_.drawString == description && bkImage_.image) return;
  bkImage_.Reset();
  bkImage_.drawString = description;
  // Loaded now only when a floating control takes its size from it; any
  // other image is loaded when it is first drawn, so that what a hidden page
  // or an animation behind it names costs nothing until it is shown.
  const bool sizeFromImage = float_ && cxyFixed_.cx == 0 && cxyFixed_.cy == 0;
  if (manager_ && sizeFromImage && !bkImage_.drawString.IsEmpty()) {
    // Called with no DC so that the image is loaded and its size can be read below without
    // anything being drawn.
    CRenderer::DrawImageSpec(nullptr, manager_, rcItem_, rcPaint_, bkImage_);
  }
  if (sizeFromImage && bkImage_.image) {
    // Written straight to the fixed size, not through SetFixedWidth or SetFixedHeight.
    cxyFixed_.cx = bkImage_.image->UnitWidth();
    cxyFixed_.cy = bkImage_.image->UnitHeight();
  }
  Invalidate();
}

DWORD CControlUI::GetAdjustColor(DWORD color) const {
  // Colours pass through unchanged unless this control opted in with "colorhsl" and the manager's
  // global HSL adjustment is on.
  if (!colorHsl_ || !CUIManager::IsHslAdjusting()) return color;
  short h = 0;
  short s = 0;
  short l = 0;
  CUIManager::GetHsl(&h, &s, &l);
  return CRenderer::AdjustColorHsl(color, h, s, l);
}

bool CControlUI::DrawImage(HDC dc, ImageDrawInfo& info) {
  return CRenderer::DrawImageSpec(dc, manager_, rcItem_, rcPaint_, info);
}

// Returns false only when painting reaches `stop` or Paint asks to stop. A control outside the
// area, or one whose onPaint handler declines, counts as done. A visible cover is painted last,
// over everything, with no stop.
bool CControlUI::DoPaint(HDC dc, const RECT& area, CControlUI* stop) {
  if (this == stop) return false;
  rcPaint_ = area;
  if (!rcPaint_.Intersect(rcItem_)) return true;
  if (!onPaint(this)) return true;
  if (!Paint(dc, area, stop)) return false;
  if (cover_ && cover_->IsVisible()) return cover_->DoPaint(dc, area, nullptr);
  return true;
}

bool CControlUI::Paint(HDC dc, const RECT& area, CControlUI* stop) {
  // The clip is declared before the paint steps, so a rounded clip spans all of them. The fixed
  // order puts the border last, over the text and images.
  RenderClip clip;
  const SIZE round = GetBorderRound();
  if (round.cx > 0 || round.cy > 0) {
    CRenderer::ClipToRoundRect(dc, rcPaint_, rcItem_, round.cx, round.cy, clip);
  }
  PaintBkColor(dc);
  PaintBkImage(dc);
  PaintStatusImage(dc);
  PaintText(dc);
  PaintBorder(dc);
  return true;
}

void CControlUI::PaintBkColor(HDC dc) {
  // A first colour of 0 means no background at all, even when the second and third are set.
  if (bkColor_ == 0) return;
  if (bkColor2_ != 0) {
    if (bkColor3_ != 0) {
      CUIRect upper = rcItem_;
      // With three colours the item is split at its midpoint: top 10 and bottom 50 give two
      // gradients, 10 to 30 and 30 to 50.
      upper.bottom = SatAdd(rcItem_.top, rcItem_.bottom) / 2;
      CRenderer::FillGradient(dc, upper, GetAdjustColor(bkColor_), GetAdjustColor(bkColor2_), true, 8);
      CUIRect lower = rcItem_;
      lower.top = upper.bottom;
      CRenderer::FillGradient(dc, lower, GetAdjustColor(bkColor2_), GetAdjustColor(bkColor3_), true, 8);
    } else {
      CRenderer::FillGradient(dc, rcItem_, GetAdjustColor(bkColor_), GetAdjustColor(bkColor2_), true, 16);
    }
    return;
  }
  // A translucent colour goes over the whole item at once: filling only the
  // repainted part would blend it twice where paints overlap.
  bool opaque = (bkColor_ & 0xFF000000) == 0xFF000000;
  // An opaque colour fills only the part being repainted.
  CRenderer::FillColor(dc, opaque ? rcPaint_ : rcItem_, GetAdjustColor(bkColor_));
}

void CControlUI::PaintBkImage(HDC dc) {
  if (bkImage_.drawString.IsEmpty()) return;
  DrawImage(dc, bkImage_);
}

// Empty here; the base control draws no status image or text.
void CControlUI::PaintStatusImage(HDC dc) {}

void CControlUI::PaintText(HDC dc) {}

void CControlUI::PaintBorder(HDC dc) {
  const RECT sizes = GetBorderSize();
  if (sizes.left == 0 && sizes.top == 0 && sizes.right == 0 && sizes.bottom == 0) return;
  // The focus colour is used only while focused and only when set.
  DWORD color = focused_ && focusBorderColor_ != 0 ? focusBorderColor_ : borderColor_;
  // A colour of 0 is "not set": a control with only a focus colour draws no
  // border while unfocused.
  if (color == 0) return;
  color = GetAdjustColor(color);

  const SIZE round = GetBorderRound();
  if (round.cx > 0 || round.cy > 0) {
    // A rounded border is drawn with the left width alone.
    CRenderer::DrawFrameRoundRect(dc, rcItem_, sizes.left, round.cx, round.cy, color, borderStyle_);
    return;
  }
  // Four equal sides are drawn as one frame.
  if (sizes.left == sizes.top && sizes.left == sizes.right && sizes.left == sizes.bottom) {
    CRenderer::DrawFrameRect(dc, rcItem_, sizes.left, color, borderStyle_);
    return;
  }
  const CUIRect& rc = rcItem_;
  if (sizes.left > 0) {
    CRenderer::DrawLineSegment(dc, CUIRect(rc.left, rc.top, rc.left, rc.bottom), sizes.left, color, borderStyle_);
  }
  if (sizes.top > 0) {
    CRenderer::DrawLineSegment(dc, CUIRect(rc.left, rc.top, rc.right, rc.top), sizes.top, color, borderStyle_);
  }
  if (sizes.right > 0) {
    // The left and top lines sit on the item's edge, while the right and bottom ones are moved in
    // by their width: right 100 and width 3 put the line at x 97.
    int x = rc.right - sizes.right;
    CRenderer::DrawLineSegment(dc, CUIRect(x, rc.top, x, rc.bottom), sizes.right, color, borderStyle_);
  }
  if (sizes.bottom > 0) {
    int y = rc.bottom - sizes.bottom;
    CRenderer::DrawLineSegment(dc, CUIRect(rc.left, y, rc.right, y), sizes.bottom, color, borderStyle_);
  }
}

}  // namespace SkinUI
