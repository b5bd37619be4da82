/*
 * Tracks dragging of a layout's resize band. GetBand places the strip at one edge. A button down
 * inside it starts the drag, each mouse move passes through Follow, which moves one edge of
 * newPos_ within the layout's min and max size, and button up applies newPos_ to the layout. In
 * immediate mode every move repositions the layout. Otherwise the layout is registered for
 * post-paint during the drag, PostPaint draws the band at newPos_, and only the old and new band
 * areas are invalidated. dragging_, lastMouse_ and newPos_ carry the drag between events.
 */
#include "skinui/core/layout_separator.h"

#include "skinui/render/renderer.h"
#include "skinui/base/saturating.h"
#include "skinui/core/ui_manager.h"

namespace SkinUI {

namespace {

constexpr DWORD kDragBandColor = 0xAA000000;

}  // namespace

CUIRect LayoutSeparator::GetBand(const RECT& rc) const {
  if (size == 0) return CUIRect();
  CUIRect band(rc);
  if (vertical_) {
    if (size > 0) band.top = SatSub(rc.bottom, size);
    else band.bottom = SatSub(rc.top, size);
  } else {
    if (size > 0) band.left = SatSub(rc.right, size);
    else band.right = SatSub(rc.left, size);
  }
  return band;
}

bool LayoutSeparator::HandleEvent(CControlUI& layout, SIZE& fixedSize, const ControlEvent& event) {
  if (size == 0) return false;
  CUIManager* manager = layout.GetManager();
  switch (event.kind) {
    case kEventSetCursor:
      if (!layout.IsEnabled() || !GetBand(layout.GetPos()).Contains(event.mouse)) return false;
      ::SetCursor(::LoadCursorW(nullptr, vertical_ ? IDC_SIZENS : IDC_SIZEWE));
      return true;
    case kEventButtonDown:
      if (!layout.IsEnabled() || !GetBand(layout.GetPos()).Contains(event.mouse)) return false;
      dragging_ = true;
      lastMouse_ = event.mouse;
      newPos_ = layout.GetPos();
      if (!immediate && manager) manager->AddPostPaint(&layout);
      return true;
    case kEventButtonUp:
      if (!dragging_) return false;
      dragging_ = false;
      if (!immediate && manager) manager->RemovePostPaint(&layout);
      // Only on release does a deferred drag move the layout and ask its parent to lay out again.
      layout.SetPos(newPos_);
      layout.NeedParentUpdate();
      return true;
    case kEventMouseMove:
      if (!dragging_) return false;
      Follow(layout, fixedSize, event.mouse);
      return true;
    default:
      return false;
  }
}

void LayoutSeparator::Follow(CControlUI& layout, SIZE& fixedSize, POINT mouse) {
  int delta = vertical_ ? SatSub(mouse.y, lastMouse_.y) : SatSub(mouse.x, lastMouse_.x);
  int at = vertical_ ? mouse.y : mouse.x;
  lastMouse_ = mouse;
  if (delta == 0) return;

  // The moving edge, and the direction that makes the layout larger.
  LONG& edge = vertical_ ? (size > 0 ? newPos_.bottom : newPos_.top) : (size > 0 ? newPos_.right : newPos_.left);
  int grow = size > 0 ? 1 : -1;
  // While the mouse is on the wrong side of the edge (after a clamp) the
  // edge waits for it to come back.
  const int growth = SatMul(delta, grow);
  // Growing rightwards with the edge clamped at 200, a move of +10 that ends at x 195 gives growth
  // 10 and beyond -5, so the edge waits.
  const int beyond = SatMul(SatSub(at, edge), grow);
  if (growth > 0 && beyond < 0) return;
  if (growth < 0 && beyond > 0) return;

  CUIRect oldBand = GetBand(newPos_);
  int length = SatAdd(vertical_ ? newPos_.GetHeight() : newPos_.GetWidth(), growth);
  int minimum = vertical_ ? layout.GetMinHeight() : layout.GetMinWidth();
  int maximum = vertical_ ? layout.GetMaxHeight() : layout.GetMaxWidth();
  // The minimum is applied first and the maximum second, so the maximum wins if the two cross.
  if (length < minimum) length = minimum;
  if (length > maximum) length = maximum;
  if (vertical_) {
    if (size > 0) newPos_.bottom = SatAdd(newPos_.top, length);
    else newPos_.top = SatSub(newPos_.bottom, length);
    // The fixed size is written directly so that the parent's next layout keeps the dragged
    // length.
    fixedSize.cy = length;
  } else {
    if (size > 0) newPos_.right = SatAdd(newPos_.left, length);
    else newPos_.left = SatSub(newPos_.right, length);
    fixedSize.cx = length;
  }
  if (immediate) {
    layout.SetPos(newPos_);
    layout.NeedParentUpdate();
    return;
  }
  CUIManager* manager = layout.GetManager();
  if (manager) {
    // Only the union of the old and new band is repainted, which is where PostPaint draws.
    CUIRect area = oldBand;
    area.Join(GetBand(newPos_));
    manager->Invalidate(area);
  }
}

void LayoutSeparator::PostPaint(HDC dc) const {
  if (!dragging_ || immediate) return;
  CRenderer::FillColor(dc, GetBand(newPos_), kDragBandColor);
}

}  // namespace SkinUI
