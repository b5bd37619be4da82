// Children side by side, left to right. Children without a width share what
// the others leave; the last of them takes the rounding remainder. Sums hold
// at the ends of int's range, whatever sizes and paddings a skin gives.
#include <algorithm>

#include "skinui/base/attribute_values.h"
#include "skinui/core/layouts.h"
#include "skinui/render/renderer.h"
#include "skinui/base/saturating.h"

namespace SkinUI {

namespace {

// The space a child is offered along and across the row: `width`, and the
// available height less its top and bottom paddings, each limited by the
// child's fixed size (or its maximum when it has none).
SIZE Offer(CControlUI* child, int width, int height) {
  RECT padding = child->GetPadding();
  SIZE offer = {width, SatSub(height, padding.top, padding.bottom)};
  int widthLimit = child->GetFixedWidth() >= 1 ? child->GetFixedWidth() : child->GetMaxWidth();
  int heightLimit = child->GetFixedHeight() >= 1 ? child->GetFixedHeight() : child->GetMaxHeight();
  if (offer.cx > widthLimit) offer.cx = widthLimit;
  if (offer.cy > heightLimit) offer.cy = heightLimit;
  return offer;
}

}  // namespace

const wchar_t* CHorizontalLayoutUI::GetClass() const { return L"HorizontalLayout"; }

void* CHorizontalLayoutUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"HorizontalLayout") == 0) return this;
  return CContainerUI::GetInterface(name);
}

UINT CHorizontalLayoutUI::GetControlFlags() const {
  return IsEnabled() && separator_.size != 0 ? static_cast<UINT>(kFlagSetCursor) : 0u;
}

void CHorizontalLayoutUI::SetSepWidth(int width) { separator_.size = width; }

void CHorizontalLayoutUI::SetSepImmMode(bool immediate) { separator_.immediate = immediate; }

CUIRect CHorizontalLayoutUI::GetThumbRect(const RECT& rc) const { return separator_.GetBand(rc); }

void CHorizontalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  CUIRect work = GetClientPos();
  if (items_.IsEmpty()) {
    ProcessScrollBar(rc, 0, 0);
    return;
  }
  const int availableWidth = work.GetWidth();
  const int availableHeight = work.GetHeight();

  // Measure: what the sized children take, and how many stretch. A child
  // without a fixed width stretches without being asked.
  int fixedTotal = 0;
  int stretchCount = 0;
  int counted = 0;
  int neededHeight = 0;
  for (int i = 0; i < items_.GetSize(); ++i) {
    CControlUI* child = GetItemAt(i);
    if (!child->IsVisible() || child->IsFloat()) continue;
    RECT padding = child->GetPadding();
    CUISize size;
    if (child->GetFixedWidth() == 0) {
      ++stretchCount;
      size.cy = child->GetFixedHeight();
    } else {
      size = child->EstimateSize(Offer(child, availableWidth, availableHeight));
      if (size.cx == 0) {
        ++stretchCount;
      } else {
        size.cx = std::clamp<int>(size.cx, child->GetMinWidth(), child->GetMaxWidth());
      }
    }
    fixedTotal = SatAdd(fixedTotal, padding.left, padding.right, size.cx);
    int height = std::clamp<int>(size.cy < 0 ? 0 : size.cy, child->GetMinHeight(), child->GetMaxHeight());
    neededHeight = std::max(neededHeight, SatAdd(height, padding.top, padding.bottom));
    ++counted;
  }
  if (counted > 0) fixedTotal = SatAdd(fixedTotal, SatMul(GetChildPadding(), counted - 1));

  int share = 0;
  if (stretchCount > 0) share = SatSub(availableWidth, fixedTotal) / stretchCount;
  if (share < 0) share = 0;

  // Place.
  int x = work.left;
  int remainingWidth = availableWidth;
  int remainingFixed = fixedTotal;
  int stretchSeen = 0;
  int placed = 0;
  int neededWidth = 0;
  for (int i = 0; i < items_.GetSize(); ++i) {
    CControlUI* child = GetItemAt(i);
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      SetFloatPos(i);
      continue;
    }
    RECT padding = child->GetPadding();
    remainingWidth = SatSub(remainingWidth, padding.left);
    SIZE offer = Offer(child, remainingWidth, availableHeight);
    remainingFixed = SatSub(remainingFixed, padding.left, padding.right);
    if (placed > 0) remainingFixed = SatSub(remainingFixed, GetChildPadding());

    // As in the measure, a child without a fixed width stretches without
    // being asked for its size.
    const bool sized = child->GetFixedWidth() != 0;
    const CUISize size = sized ? child->EstimateSize(offer) : CUISize();
    int width = 0;
    if (!sized || size.cx == 0) {
      ++stretchSeen;
      width = share;
      if (stretchSeen == stretchCount) {
        width = SatSub(remainingWidth, padding.right, remainingFixed);
        if (width < 0) width = 0;
      }
      width = std::clamp(width, child->GetMinWidth(), child->GetMaxWidth());
    } else {
      width = std::clamp<int>(size.cx, child->GetMinWidth(), child->GetMaxWidth());
      remainingFixed = SatSub(remainingFixed, width);
    }

    int height = child->GetMaxHeight();
    if (height == 0) height = SatSub(availableHeight, padding.top, padding.bottom);
    if (height < 0) height = 0;
    if (height > offer.cy) height = offer.cy;
    if (height < child->GetMinHeight()) height = child->GetMinHeight();

    int top = SatAdd(work.top, padding.top);
    if (childVAlign_ == kAlignVCenter) {
      top = SatSub(SatAdd(work.top, work.bottom) / 2, height / 2);
    } else if (childVAlign_ == kAlignBottom) {
      top = SatSub(work.bottom, padding.bottom, height);
    }
    const int left = SatAdd(x, padding.left);
    child->SetPos(CUIRect(left, top, SatAdd(left, width), SatAdd(top, height)), false);

    x = SatAdd(x, padding.left, width, padding.right, GetChildPadding());
    remainingWidth = SatSub(remainingWidth, width, padding.right, GetChildPadding());
    neededWidth = SatAdd(neededWidth, padding.left, width, padding.right);
    ++placed;
  }
  if (counted > 0) neededWidth = SatAdd(neededWidth, SatMul(GetChildPadding(), counted - 1));
  ProcessScrollBar(rc, neededWidth, neededHeight);
}

void CHorizontalLayoutUI::HandleEvent(ControlEvent& event) {
  if (separator_.HandleEvent(*this, cxyFixed_, event)) return;
  CContainerUI::HandleEvent(event);
}

void CHorizontalLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && wcscmp(name, L"sepwidth") == 0) {
    SetSepWidth(AttributeInt(value));
  } else if (name && wcscmp(name, L"sepimm") == 0) {
    SetSepImmMode(AttributeIsTrue(value));
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

void CHorizontalLayoutUI::DoPostPaint(HDC dc, const RECT& area) {
  separator_.PostPaint(dc);
  CContainerUI::DoPostPaint(dc, area);
}

}  // namespace SkinUI
