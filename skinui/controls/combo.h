#pragma once
// CComboUI: a drop-down list for the skins that offer one (the language
// list "languageCombo"). It shows its current entry as its text, in the
// looks of a button (state images, colours, focus), with a small arrow at
// its right.
//
// A click, Space, Return, Alt+Down or F4 opens the list (CComboList) below
// it. While the list is open, Up and Down move the marked entry, Return (or
// F4, Alt+Up, a click on an entry) chooses it and Escape closes the list
// without a change; losing the focus closes it too. While it is closed, Up
// and Down choose the previous and next entry at once. A change sends
// "itemselect" (wParam the new index, lParam the old one, -1 for none).
//
// Attributes: items, the entries separated by "|" ("English|简体中文");
// empty entries are kept, so positions stay those of the text. The rest goes
// to CButtonUI. Skins write the element as "Combo"; the window that wants
// one makes it in its CreateCustomControl.
#include <memory>
#include <vector>

#include "skinui/controls/button.h"

namespace SkinUI {

class CComboList;

class CComboUI : public CButtonUI {
 public:
  CComboUI();
  ~CComboUI() override;

  const wchar_t* GetClass() const override;
  void* GetInterface(const wchar_t* name) override;
  bool Activate() override;
  void HandleEvent(ControlEvent& event) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void SetVisible(bool visible = true) override;
  void PaintText(HDC dc) override;

  int GetCount() const { return static_cast<int>(items_.size()); }
  CUIString GetItemText(int index) const;  // empty outside the list
  int FindItem(const wchar_t* text) const;  // -1 when no entry has this text
  void SetItems(const wchar_t* list);      // "|"-separated; the selection is cleared
  int GetCurSel() const { return curSel_; }
  // Shows entry `index`; with takeFocus the control takes the keyboard
  // focus, with notify "itemselect" goes out. False (nothing changed) outside
  // the list; true without a notification when it is already shown.
  bool SelectItem(int index, bool takeFocus = false, bool notify = true);

  // The drop-down list.
  bool OpenList();
  void CloseList();
  bool IsListOpen() const;
  // The entry marked in the open list; -1 when it is closed.
  int GetListHot() const;
  // The list's window while it is open (null otherwise).
  HWND GetListWindow() const;
  // Chooses an entry of the open list: the list closes, the entry is shown
  // and announced.
  void ChooseFromList(int index);

 private:
  std::vector<CUIString> items_;
  int curSel_ = -1;
  std::unique_ptr<CComboList> list_;
};

// True when `control` is a combo whose list is open: the keys that a window
// keeps for itself (Escape) are then the list's.
bool IsOpenCombo(CControlUI* control);

}  // namespace SkinUI
