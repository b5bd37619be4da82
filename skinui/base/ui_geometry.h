#pragma once
// Rectangle, size and point with the small helpers the layouts need. They are
// the Win32 structures underneath, so they pass to GDI unchanged.
#include <windows.h>

#include "skinui/base/saturating.h"

namespace SkinUI {

struct CUIRect : RECT {
  CUIRect() : RECT{0, 0, 0, 0} {}
  CUIRect(const RECT& rc) : RECT(rc) {}  // NOLINT: converts freely
  CUIRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}

  // Held at the ends of int's range, as are the moves below: a skin can
  // place edges anywhere.
  int GetWidth() const { return SatSub(right, left); }
  int GetHeight() const { return SatSub(bottom, top); }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  void Empty() { left = top = right = bottom = 0; }
  // The smallest rectangle holding both; an empty rc leaves this unchanged
  // and an empty this becomes rc.
  void Join(const RECT& rc);
  void Offset(int dx, int dy) {
    left = SatAdd(left, dx); right = SatAdd(right, dx);
    top = SatAdd(top, dy); bottom = SatAdd(bottom, dy);
  }
  void Inflate(int dx, int dy) {
    left = SatSub(left, dx); right = SatAdd(right, dx);
    top = SatSub(top, dy); bottom = SatAdd(bottom, dy);
  }
  void Deflate(int dx, int dy) {
    left = SatAdd(left, dx); right = SatSub(right, dx);
    top = SatAdd(top, dy); bottom = SatSub(bottom, dy);
  }
  // In place; false (and all zero) when they do not meet.
  bool Intersect(const RECT& rc);
  void Normalize();  // swaps edges so that left <= right and top <= bottom
  // Left and top inside, right and bottom outside, as GDI counts.
  bool Contains(POINT pt) const { return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom; }
};

struct CUISize : SIZE {
  CUISize() : SIZE{0, 0} {}
  CUISize(const SIZE& sz) : SIZE(sz) {}  // NOLINT
  CUISize(int x, int y) : SIZE{x, y} {}
};

struct CUIPoint : POINT {
  CUIPoint() : POINT{0, 0} {}
  CUIPoint(const POINT& pt) : POINT(pt) {}  // NOLINT
  CUIPoint(int px, int py) : POINT{px, py} {}
  // The signed client coordinates packed into a mouse message.
  explicit CUIPoint(LPARAM lParam)
      : POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))} {}
};

}  // namespace SkinUI
