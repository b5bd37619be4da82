#include "skinui/controls/combo.h"

#include <cwchar>

#include "skinui/core/ui_manager.h"

namespace SkinUI {

CComboUI::CComboUI() = default;
CComboUI::~CComboUI() = default;

const wchar_t* CComboUI::GetClass() const { return L"Combo"; }

void* CComboUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"Combo") == 0) return static_cast<CComboUI*>(this);
  return CButtonUI::GetInterface(name);
}

bool CComboUI::Activate() {
  // A choice, not a command: no "click", the next entry instead.
  if (!CControlUI::Activate() || items_.empty()) return false;
  SelectItem(curSel_ + 1 < GetCount() ? curSel_ + 1 : 0, false, true);
  return true;
}

void CComboUI::HandleEvent(ControlEvent& event) {
  if (event.kind == kEventKeyDown && IsKeyboardEnabled() && IsEnabled()) {
    if (event.key == VK_UP) {
      if (curSel_ > 0) SelectItem(curSel_ - 1, false, true);
      return;
    }
    if (event.key == VK_DOWN) {
      if (curSel_ + 1 < GetCount()) SelectItem(curSel_ + 1, false, true);
      return;
    }
  }
  CButtonUI::HandleEvent(event);
}

void CComboUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (name && wcscmp(name, L"items") == 0) {
    SetItems(value);
    return;
  }
  CButtonUI::SetAttribute(name, value);
}

CUIString CComboUI::GetItemText(int index) const {
  return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)] : CUIString();
}

void CComboUI::SetItems(const wchar_t* list) {
  items_.clear();
  curSel_ = -1;
  SetText(L"");
  if (!list || !*list) return;
  const wchar_t* start = list;
  for (const wchar_t* p = list;; ++p) {
    if (*p == L'|' || *p == L'\0') {
      items_.emplace_back(start, static_cast<int>(p - start));
      if (*p == L'\0') break;
      start = p + 1;
    }
  }
}

bool CComboUI::SelectItem(int index, bool takeFocus, bool notify) {
  if (index < 0 || index >= GetCount()) return false;
  if (takeFocus) SetFocus();
  if (index == curSel_) return true;
  const int old = curSel_;
  curSel_ = index;
  SetText(items_[static_cast<size_t>(index)].GetData());
  Invalidate();
  if (notify && manager_) manager_->SendNotify(this, L"itemselect", static_cast<WPARAM>(index), static_cast<LPARAM>(old));
  return true;
}

}  // namespace SkinUI
