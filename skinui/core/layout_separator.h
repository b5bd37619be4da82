#pragma once
// The draggable band along one edge of a vertical or horizontal layout that
// resizes the layout. No skin of this system has one; the layouts keep it so
// that "sepheight"/"sepwidth" mean what they say.
#include "skinui/core/control.h"

namespace SkinUI {

class LayoutSeparator {
 public:
  explicit LayoutSeparator(bool vertical) : vertical_(vertical) {}

  // Positive: band at the bottom (right) edge; negative: at the top (left) edge.
  int size = 0;
  // The layout follows the mouse at once instead of on release.
  bool immediate = false;

  bool IsDragging() const { return dragging_; }
  // The band inside rc; empty without a separator.
  CUIRect GetBand(const RECT& rc) const;
  // Handles set-cursor, button down/up and mouse move for the separator of
  // `layout`, whose fixed size along the axis is `fixedSize` (set directly:
  // until the button is released the parent must not lay out again).
  // False when the event is not the separator's.
  bool HandleEvent(CControlUI& layout, SIZE& fixedSize, const ControlEvent& event);
  // The band at the place the drag would put it, while dragging.
  void PostPaint(HDC dc) const;

 private:
  void Follow(CControlUI& layout, SIZE& fixedSize, POINT mouse);

  bool vertical_ = true;
  bool dragging_ = false;
  POINT lastMouse_ = {};
  CUIRect newPos_;
};

}  // namespace SkinUI
