#pragma once
// The layouts: vertical and horizontal stacks that share the free space among
// their stretch children (those without a size along the axis), and the tab
// layout that shows one child at a time.
#include "skinui/core/container.h"
#include "skinui/core/layout_separator.h"

namespace SkinUI {

class CVerticalLayoutUI : public CContainerUI {
 public:
  const wchar_t* GetClass() const override;
  void* GetInterface(const wchar_t* name) override;
  UINT GetControlFlags() const override;

  void SetSepHeight(int height);
  int GetSepHeight() const { return separator_.size; }
  void SetSepImmMode(bool immediate);
  bool IsSepImmMode() const { return separator_.immediate; }

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void HandleEvent(ControlEvent& event) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoPostPaint(HDC dc, const RECT& area) override;

  // The separator band inside rc; empty without a separator.
  CUIRect GetThumbRect(const RECT& rc) const;

 private:
  LayoutSeparator separator_{true};
};

class CHorizontalLayoutUI : public CContainerUI {
 public:
  const wchar_t* GetClass() const override;
  void* GetInterface(const wchar_t* name) override;
  UINT GetControlFlags() const override;

  void SetSepWidth(int width);
  int GetSepWidth() const { return separator_.size; }
  void SetSepImmMode(bool immediate);
  bool IsSepImmMode() const { return separator_.immediate; }

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void HandleEvent(ControlEvent& event) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  void DoPostPaint(HDC dc, const RECT& area) override;

  CUIRect GetThumbRect(const RECT& rc) const;

 private:
  LayoutSeparator separator_{false};
};

class CTabLayoutUI : public CContainerUI {
 public:
  const wchar_t* GetClass() const override;
  void* GetInterface(const wchar_t* name) override;

  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool keep = false) override;
  void RemoveAll() override;

  int GetCurSel() const { return curSel_; }
  // Shows the child at index and hides the others; with notify a
  // "tabselect" notification (wParam new index, lParam old index) goes out.
  // False when index is out of range.
  bool SelectItem(int index, bool notify = true);
  bool SelectItem(CControlUI* control, bool notify = true);

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;

 private:
  int curSel_ = -1;
};

}  // namespace SkinUI
