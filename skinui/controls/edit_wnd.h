#pragma once
// The native Windows edit control that a CEditUI lays over its text area
// while the user types. Registered as "EditWnd", a superclass of the system's
// "Edit" class, so everything it does not handle is the system edit's own
// behaviour.
//
// It is owned by its CEditUI. It copies every change of its text into the
// owner (EN_CHANGE, reflected by the paint manager) and reports Return; when
// it loses the keyboard focus it closes itself, and once its window is gone
// it tells the owner, which deletes it.
#include <windows.h>

#include "skinui/core/window_wnd.h"
#include "utils/gdi.h"

namespace SkinUI {

class CEditUI;
class CUIManager;

class CEditWnd : public CWindowWnd {
 public:
  explicit CEditWnd(CEditUI* owner);
  ~CEditWnd() override;

  // Creates the window over the owner's text area, focused, with the owner's
  // text, font, limits and selection. False when the window cannot be made.
  bool Init();
  // The owner goes away first: the window no longer reports to it.
  void DetachOwner();

  // The window timer that blinks the caret of a layered window.
  static constexpr UINT_PTR kCaretTimer = 20;

 protected:
  const wchar_t* WindowClassName() const override;
  const wchar_t* SuperClassName() const override;
  LRESULT ProcessMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void AfterDestroy(HWND hwnd) override;

 private:
  LRESULT OnTextChanged();
  LRESULT OnControlColor(HDC dc);

  CEditUI* owner_ = nullptr;
  CUIManager* manager_ = nullptr;  // the owner's, kept for the window's end
  Utils::UniqueBrush brush_;
  bool initialized_ = false;
  bool caretShown_ = false;
};

}  // namespace SkinUI
