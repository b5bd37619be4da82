#pragma once
// CComboUI: a minimal choice list for the skins that offer one (the language
// list "languageCombo"). It shows its current entry as its text, in the looks
// of a button (state images, colours, focus); there is no drop-down: a click
// (or Space/Return) moves to the next entry, wrapping at the end, and Up and
// Down move to the previous and next one. A change sends "itemselect"
// (wParam the new index, lParam the old one, -1 for none).
//
// Attributes: items, the entries separated by "|" ("English|简体中文");
// empty entries are kept, so positions stay those of the text. The rest goes
// to CButtonUI. Skins write the element as "Combo"; the window that wants
// one makes it in its CreateCustomControl.
#include <vector>

#include "skinui/controls/button.h"

namespace SkinUI {

class CComboUI : public CButtonUI {
 public:
  CComboUI();
  ~CComboUI() override;

  const wchar_t* GetClass() const override;
  void* GetInterface(const wchar_t* name) override;
  bool Activate() override;
  void HandleEvent(ControlEvent& event) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;

  int GetCount() const { return static_cast<int>(items_.size()); }
  CUIString GetItemText(int index) const;  // empty outside the list
  void SetItems(const wchar_t* list);      // "|"-separated; the selection is cleared
  int GetCurSel() const { return curSel_; }
  // Shows entry `index`; with takeFocus the control takes the keyboard
  // focus, with notify "itemselect" goes out. False (nothing changed) outside
  // the list; true without a notification when it is already shown.
  bool SelectItem(int index, bool takeFocus = false, bool notify = true);

 private:
  std::vector<CUIString> items_;
  int curSel_ = -1;
};

}  // namespace SkinUI
