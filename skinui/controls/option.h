#pragma once
// COptionUI: a button that keeps a selected state, alone (each click toggles
// it) or in a named group of the paint manager (a click selects it and
// unselects the others of the group). A change sends "selectchanged" after
// the "click". CCheckBoxUI is the same control under another class name.
//
// Attributes: group, selected, selectedimage, selectedhotimage, foreimage
// (the option's own foreground image), selectedbkcolor, selectedtextcolor;
// the rest goes to CButtonUI.
#include "skinui/controls/button.h"

namespace SkinUI {

class COptionUI : public CButtonUI {
 public:
  COptionUI();
  ~COptionUI() override;

  const wchar_t* GetClass() const override;
  void* GetInterface(const wchar_t* name) override;
  bool Activate() override;
  void SetManager(CUIManager* manager, CControlUI* parent, bool init = true) override;
  void SetEnabled(bool enabled = true) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void PaintStatusImage(HDC dc) override;
  void PaintText(HDC dc) override;

  virtual void Select(bool selected, bool notify = true);
  bool IsSelected() const { return selected_; }

  void SetGroup(const wchar_t* group);
  const CUIString& GetGroup() const { return group_; }
  void SetSelectedImage(const wchar_t* description);
  const CUIString& GetSelectedImage() const { return selectedImage_.drawString; }
  void SetSelectedHotImage(const wchar_t* description);
  const CUIString& GetSelectedHotImage() const { return selectedHotImage_.drawString; }
  void SetOptionForeImage(const wchar_t* description);
  const CUIString& GetOptionForeImage() const { return optionForeImage_.drawString; }
  void SetSelectedBkColor(DWORD color) { selectedBkColor_ = color; }
  DWORD GetSelectedBkColor() const { return selectedBkColor_; }
  void SetSelectedTextColor(DWORD color) { selectedTextColor_ = color; }
  DWORD GetSelectedTextColor() const { return selectedTextColor_; }

 private:
  void JoinGroup(CUIManager* manager);
  void LeaveGroup();

  bool selected_ = false;
  CUIString group_;
  // The manager whose group list holds this option. It can differ from
  // manager_: the skin builder lends a control its manager only while it
  // applies the attributes, and the option must still leave that list when
  // it goes away unattached.
  CUIManager* groupManager_ = nullptr;
  DWORD selectedBkColor_ = 0;
  DWORD selectedTextColor_ = 0;
  ImageDrawInfo selectedImage_;
  ImageDrawInfo selectedHotImage_;
  ImageDrawInfo optionForeImage_;
};

class CCheckBoxUI : public COptionUI {
 public:
  const wchar_t* GetClass() const override;
  void* GetInterface(const wchar_t* name) override;
};

}  // namespace SkinUI
