// Children stacked top to bottom. Children without a height share what the
// others leave; the last of them takes the rounding remainder. Sums hold at
// the ends of int's range, whatever sizes and paddings a skin gives.
#include <algorithm>

#include "skinui/base/attribute_values.h"
#include "skinui/core/layouts.h"
#include "skinui/render/renderer.h"
#include "skinui/base/saturating.h"

namespace SkinUI {

namespace {

// The space a child is offered across and along the stack: the available
// width less its side paddings, and `height`, each limited by the child's
// fixed size (or its maximum when it has none).
SIZE Offer(CControlUI* child, int width, int height) {
  RECT padding = child->GetPadding();
  SIZE offer = {SatSub(width, padding.left, padding.right), height};
  int widthLimit = child->GetFixedWidth() >= 1 ? child->GetFixedWidth() : child->GetMaxWidth();
  int heightLimit = child->GetFixedHeight() >= 1 ? child->GetFixedHeight() : child->GetMaxHeight();
  if (offer.cx > widthLimit) offer.cx = widthLimit;
  if (offer.cy > heightLimit) offer.cy = heightLimit;
  return offer;
}

}  // namespace

const wchar_t* CVerticalLayoutUI::GetClass() const { return L"VerticalLayout"; }

void* CVerticalLayoutUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"VerticalLayout") == 0) return this;
  return CContainerUI::GetInterface(name);
}

UINT CVerticalLayoutUI::GetControlFlags() const {
  // The set-cursor flag is given only while the layout is enabled and a separator size is set.
  return IsEnabled() && separator_.size != 0 ? static_cast<UINT>(kFlagSetCursor) : 0u;
}

void CVerticalLayoutUI::SetSepHeight(int height) { separator_.size = height; }

void CVerticalLayoutUI::SetSepImmMode(bool immediate) { separator_.immediate = immediate; }

CUIRect CVerticalLayoutUI::GetThumbRect(const RECT& rc) const { return separator_.GetBand(rc); }

// The base SetPos runs first, and the client area on the next line is read only after it.
void CVerticalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  CUIRect work = GetClientPos();
  // With no children, the scroll bar is told that nothing is needed (0, 0) and nothing is placed.
  if (items_.IsEmpty()) {
    ProcessScrollBar(rc, 0, 0);
    return;
  }
  const int availableWidth = work.GetWidth();
  const int availableHeight = work.GetHeight();

  // Measure: what the sized children take, and how many stretch.
  int fixedTotal = 0;
  int stretchCount = 0;
  int counted = 0;
  int neededWidth = 0;
  // The measuring pass skips the same children as the placing pass: invisible ones, and floating
  // ones, which sit outside the stack.
  for (int i = 0; i < items_.GetSize(); ++i) {
    CControlUI* child = GetItemAt(i);
    if (!child->IsVisible() || child->IsFloat()) continue;
    RECT padding = child->GetPadding();
    CUISize size = child->EstimateSize(Offer(child, availableWidth, availableHeight));
    // A child whose estimate has no height is a stretch child; its paddings still go into
    // fixedTotal, but its height adds nothing there.
    if (size.cy == 0) {
      ++stretchCount;
    } else {
      size.cy = std::clamp<int>(size.cy, child->GetMinHeight(), child->GetMaxHeight());
    }
    fixedTotal = SatAdd(fixedTotal, padding.top, padding.bottom, size.cy);
    // A negative estimated width counts as 0 before the clamp. neededWidth ends as the widest
    // child plus its side paddings.
    int width = std::clamp<int>(size.cx < 0 ? 0 : size.cx, child->GetMinWidth(), child->GetMaxWidth());
    neededWidth = std::max(neededWidth, SatAdd(width, padding.left, padding.right));
    ++counted;
  }
  // The child padding is a gap between neighbours, so n counted children add n-1 gaps: 3 children
  // with padding 4 add 8.
  if (counted > 0) fixedTotal = SatAdd(fixedTotal, SatMul(GetChildPadding(), counted - 1));

  int share = 0;
  // The division truncates, and the last stretch child takes the rest. With 101 free and two
  // stretch children, share is 50 and the last one may end at 51. When fixedTotal exceeds the
  // available height, the result is negative and is clamped to 0.
  if (stretchCount > 0) share = SatSub(availableHeight, fixedTotal) / stretchCount;
  if (share < 0) share = 0;

  // Place.
  int y = work.top;
  // remainingHeight is the space left from the current child down. remainingFixed is what the
  // sized children and gaps still to come will need.
  int remainingHeight = availableHeight;
  int remainingFixed = fixedTotal;
  int stretchSeen = 0;
  int placed = 0;
  int neededHeight = 0;
  for (int i = 0; i < items_.GetSize(); ++i) {
    CControlUI* child = GetItemAt(i);
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      SetFloatPos(i);
      continue;
    }
    RECT padding = child->GetPadding();
    remainingHeight = SatSub(remainingHeight, padding.top);
    SIZE offer = Offer(child, availableWidth, remainingHeight);
    // The current child's paddings, and the gap before it from the second child on, leave
    // remainingFixed. A sized child's own height leaves it after the clamp below.
    remainingFixed = SatSub(remainingFixed, padding.top, padding.bottom);
    if (placed > 0) remainingFixed = SatSub(remainingFixed, GetChildPadding());

    CUISize size = child->EstimateSize(offer);
    int height = 0;
    if (size.cy == 0) {
      ++stretchSeen;
      height = share;
      // The last stretch child gets everything not reserved for later children. Trace: 101 high
      // holding stretch A, sized B of 40 and stretch C, with no paddings: share is 30, A gets 30,
      // B gets 40, and C gets 101-30-40 = 31.
      if (stretchSeen == stretchCount) {
        height = SatSub(remainingHeight, padding.bottom, remainingFixed);
        if (height < 0) height = 0;
      }
      // The min/max clamp applies to the last stretch child too, so the stack need not fill the
      // height exactly.
      height = std::clamp(height, child->GetMinHeight(), child->GetMaxHeight());
    } else {
      height = std::clamp<int>(size.cy, child->GetMinHeight(), child->GetMaxHeight());
      remainingFixed = SatSub(remainingFixed, height);
    }

    // The width is the child's maximum, or the available width less its side paddings when the
    // maximum is 0. It is cut to the offer, and the minimum width is applied last, so it wins over
    // the offer.
    int width = child->GetMaxWidth();
    if (width == 0) width = SatSub(availableWidth, padding.left, padding.right);
    if (width < 0) width = 0;
    if (width > offer.cx) width = offer.cx;
    if (width < child->GetMinWidth()) width = child->GetMinWidth();

    int left = SatAdd(work.left, padding.left);
    if (childAlign_ == kAlignCenter) {
      // Centring uses the midpoint of the work area and ignores the paddings: with left 0, right
      // 200 and width 50, left becomes 75.
      left = SatSub(SatAdd(work.left, work.right) / 2, width / 2);
    } else if (childAlign_ == kAlignRight) {
      left = SatSub(work.right, padding.right, width);
    }
    const int top = SatAdd(y, padding.top);
    child->SetPos(CUIRect(left, top, SatAdd(left, width), SatAdd(top, height)), false);

    // A gap is also added after the last child, but y is not read after the loop.
    y = SatAdd(y, padding.top, height, padding.bottom, GetChildPadding());
    remainingHeight = SatSub(remainingHeight, height, padding.bottom, GetChildPadding());
    neededHeight = SatAdd(neededHeight, padding.top, height, padding.bottom);
    ++placed;
  }
  // neededHeight gets the same n-1 gaps as the measuring pass, and ProcessScrollBar compares both
  // needed sizes with the rectangle.
  if (counted > 0) neededHeight = SatAdd(neededHeight, SatMul(GetChildPadding(), counted - 1));
  ProcessScrollBar(rc, neededWidth, neededHeight);
}

void CVerticalLayoutUI::HandleEvent(ControlEvent& event) {
  // The separator sees each event first, with the fixed size it may change; an event it handles
  // never reaches the container.
  if (separator_.HandleEvent(*this, cxyFixed_, event)) return;
  CContainerUI::HandleEvent(event);
}

void CVerticalLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && wcscmp(name, L"sepheight") == 0) {
    SetSepHeight(AttributeInt(value));
  } else if (name && wcscmp(name, L"sepimm") == 0) {
    SetSepImmMode(AttributeIsTrue(value));
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

// The separator is painted before the container's own post-paint.
void CVerticalLayoutUI::DoPostPaint(HDC dc, const RECT& area) {
  separator_.PostPaint(dc);
  CContainerUI::DoPostPaint(dc, area);
}

}  // namespace SkinUI
