// One child at a time: the pages of a window. The current child is shown and
// fills the inset area; every other child is hidden.
#include <algorithm>

#include "skinui/base/attribute_values.h"
#include "skinui/core/layouts.h"
#include "skinui/base/saturating.h"
#include "skinui/core/ui_manager.h"

namespace SkinUI {

const wchar_t* CTabLayoutUI::GetClass() const { return L"TabLayout"; }

void* CTabLayoutUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"TabLayout") == 0) return this;
  return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) {
  // Judged before adding: inside a hidden tab layout every child would look
  // hidden afterwards, and no page would ever become current.
  bool shown = control && control->IsVisible();
  if (!CContainerUI::Add(control)) return false;
  if (curSel_ == -1 && shown) {
    curSel_ = GetItemIndex(control);
  } else {
    control->SetVisible(false);
  }
  return true;
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
  bool shown = control && control->IsVisible();
  if (!CContainerUI::AddAt(control, index)) return false;
  if (curSel_ == -1 && shown) {
    curSel_ = GetItemIndex(control);
    return true;
  }
  // Inserted before the current page: that page moved up one place. The new
  // child is hidden either way, or two pages would show.
  if (curSel_ != -1 && index <= curSel_) ++curSel_;
  control->SetVisible(false);
  return true;
}

bool CTabLayoutUI::Remove(CControlUI* control, bool keep) {
  int index = GetItemIndex(control);
  if (!CContainerUI::Remove(control, keep)) return false;
  if (index == curSel_) {
    if (GetCount() > 0) {
      curSel_ = 0;
      GetItemAt(0)->SetVisible(true);
    } else {
      curSel_ = -1;
    }
    NeedParentUpdate();
  } else if (index < curSel_) {
    --curSel_;
  }
  return true;
}

void CTabLayoutUI::RemoveAll() {
  curSel_ = -1;
  CContainerUI::RemoveAll();
  NeedParentUpdate();
}

bool CTabLayoutUI::SelectItem(int index, bool notify) {
  if (index < 0 || index >= GetCount()) return false;
  if (index == curSel_) return true;
  int old = curSel_;
  curSel_ = index;
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* child = GetItemAt(i);
    if (i == index) {
      child->SetVisible(true);
      child->SetFocus();
    } else {
      child->SetVisible(false);
    }
  }
  NeedParentUpdate();
  if (manager_) {
    // The pages not shown keep no decoded images.
    manager_->TrimImagesAtNextPaint();
    manager_->SetNextTabControl();
    manager_->NotifyControlChange(this, ControlChange::kReorder);
    if (notify) manager_->SendNotify(this, L"tabselect", static_cast<WPARAM>(index), static_cast<LPARAM>(old));
  }
  return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control, bool notify) {
  int index = GetItemIndex(control);
  return index >= 0 && SelectItem(index, notify);
}

void CTabLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  CUIRect work = GetClientPos();
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* child = GetItemAt(i);
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      SetFloatPos(i);
      continue;
    }
    if (i != curSel_) continue;
    RECT padding = child->GetPadding();
    SIZE offer = {SatSub(work.GetWidth(), padding.left, padding.right),
                  SatSub(work.GetHeight(), padding.top, padding.bottom)};
    CUISize size = child->EstimateSize(offer);
    if (size.cx == 0) size.cx = offer.cx < 0 ? 0 : offer.cx;
    if (size.cy == 0) size.cy = offer.cy < 0 ? 0 : offer.cy;
    size.cx = std::clamp<int>(size.cx, child->GetMinWidth(), child->GetMaxWidth());
    size.cy = std::clamp<int>(size.cy, child->GetMinHeight(), child->GetMaxHeight());
    int left = SatAdd(work.left, padding.left);
    int top = SatAdd(work.top, padding.top);
    child->SetPos(CUIRect(left, top, SatAdd(left, size.cx), SatAdd(top, size.cy)), false);
  }
}

void CTabLayoutUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && wcscmp(name, L"selectedid") == 0) SelectItem(AttributeInt(value));
  // "selectedid" goes on down as well and ends among the custom attributes.
  CContainerUI::SetAttribute(name, value);
}

}  // namespace SkinUI
