/*
 * Implements the CUIRect operations that merge, clip or reorder edges. A rectangle counts as empty
 * when its width or height is zero or negative.
 */
#include "skinui/base/ui_geometry.h"

#include <algorithm>

namespace SkinUI {

void CUIRect::Join(const RECT& rc) {
  CUIRect other(rc);
  if (other.IsEmpty()) return;
  if (IsEmpty()) {
    *this = other;
    return;
  }
  left = std::min(left, rc.left);
  top = std::min(top, rc.top);
  right = std::max(right, rc.right);
  bottom = std::max(bottom, rc.bottom);
}

bool CUIRect::Intersect(const RECT& rc) {
  CUIRect result(std::max(left, rc.left), std::max(top, rc.top), std::min(right, rc.right),
                 std::min(bottom, rc.bottom));
  if (result.IsEmpty()) {
    Empty();
    return false;
  }
  *this = result;
  return true;
}

void CUIRect::Normalize() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

}  // namespace SkinUI
