#pragma once
// A control holding an ordered list of child controls it owns, with an inner
// inset, a gap between children and their alignment across the stacking
// axis. It passes painting, hit testing, visibility and manager changes down
// the tree. A plain container gives every child its whole client area; the
// layouts in layouts.h stack them.
//
// Scroll bars belong to the interface but this system has none: the scroll
// operations do nothing and the scroll bar fields stay null.
#include "skinui/core/control.h"
#include "skinui/base/ui_ptr_array.h"

namespace SkinUI {

class IContainerUI {
 public:
  virtual CControlUI* GetItemAt(int index) const = 0;  // null outside
  virtual int GetItemIndex(CControlUI* control) const = 0;  // -1 when absent
  virtual bool SetItemIndex(CControlUI* control, int index) = 0;
  // Moves `count` children starting at `control` so that the first lands at `index`.
  virtual bool SetMultiItemIndex(CControlUI* control, int count, int index) = 0;
  virtual int GetCount() const = 0;
  virtual bool Add(CControlUI* control) = 0;
  virtual bool AddAt(CControlUI* control, int index) = 0;
  // keep: the caller takes the control back instead of it being destroyed.
  virtual bool Remove(CControlUI* control, bool keep = false) = 0;
  virtual bool RemoveAt(int index, bool keep = false) = 0;
  virtual void RemoveAll() = 0;

 protected:
  ~IContainerUI() = default;
};

// Child alignments across the stacking axis.
enum ChildAlign : int { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };
enum ChildVAlign : int { kAlignTop = 0, kAlignVCenter = 4, kAlignBottom = 8 };

class CContainerUI : public CControlUI, public IContainerUI {
 public:
  CContainerUI();
  ~CContainerUI() override;

  const wchar_t* GetClass() const override;
  void* GetInterface(const wchar_t* name) override;

  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  bool SetMultiItemIndex(CControlUI* control, int count, int index) override;
  int GetCount() const override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool keep = false) override;
  bool RemoveAt(int index, bool keep = false) override;
  void RemoveAll() override;

  virtual RECT GetInset() const;
  virtual void SetInset(RECT inset);
  virtual int GetChildPadding() const;
  virtual void SetChildPadding(int padding);  // negative becomes 0
  virtual int GetChildAlign() const;
  virtual void SetChildAlign(int align);
  virtual int GetChildVAlign() const;
  virtual void SetChildVAlign(int align);
  virtual bool IsAutoDestroy() const;
  virtual void SetAutoDestroy(bool autoDestroy);
  virtual bool IsDelayedDestroy() const;
  virtual void SetDelayedDestroy(bool delayed);
  virtual bool IsMouseChildEnabled() const;
  virtual void SetMouseChildEnabled(bool enabled = true);
  // The first selectable child from index on (searching back when forward is false); -1 when none.
  virtual int FindSelectable(int index, bool forward = true) const;

  virtual SIZE GetScrollPos() const;
  virtual SIZE GetScrollRange() const;
  virtual void SetScrollPos(SIZE pos);
  virtual void LineUp();
  virtual void LineDown();
  virtual void PageUp();
  virtual void PageDown();
  virtual void HomeUp();
  virtual void EndDown();
  virtual void LineLeft();
  virtual void LineRight();
  virtual void PageLeft();
  virtual void PageRight();
  virtual void HomeLeft();
  virtual void EndRight();
  virtual void EnableScrollBar(bool enableVertical = true, bool enableHorizontal = false);
  virtual CControlUI* GetVerticalScrollBar() const;
  virtual CControlUI* GetHorizontalScrollBar() const;
  // Places a visible floating child by its fixed position, size and float
  // percents relative to this container.
  virtual void SetFloatPos(int index);
  virtual void ProcessScrollBar(RECT rc, int cxRequired, int cyRequired);

  void SetManager(CUIManager* manager, CControlUI* parent, bool init = true) override;
  CUIRect GetClientPos() const override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void Move(SIZE offset, bool needInvalidate = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  CControlUI* FindControl(FindControlProc proc, void* data, UINT flags) override;
  void HandleEvent(ControlEvent& event) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  bool DoPaint(HDC dc, const RECT& area, CControlUI* stop) override;

 protected:
  // Add and AddAt; not virtual, so that a derived Add does not run a
  // derived AddAt as well.
  bool InsertChild(CControlUI* control, int index);
  // Deletes a removed child, or hands it to the manager's delayed clean-up.
  void DestroyChild(CControlUI* control);

  CUIPtrArray items_;
  CUIRect rcInset_;
  int childPadding_ = 0;
  int childAlign_ = kAlignLeft;
  int childVAlign_ = kAlignTop;
  bool autoDestroy_ = true;
  bool delayedDestroy_ = true;
  bool mouseChildEnabled_ = true;
  CControlUI* verticalScrollBar_ = nullptr;    // never set in this system
  CControlUI* horizontalScrollBar_ = nullptr;  // never set in this system
};

}  // namespace SkinUI
