#pragma once
// The single-line text entry of the skins ("Edit").
//
// While idle it paints its text like a label. When it takes the keyboard
// focus it lays a real Windows edit control (CEditWnd, edit_wnd.h) exactly
// over its text area and lets the user type there; every change is copied
// back into the control's text at once and reported as "textchanged", and
// Return is reported as "return". When the native control loses the focus it
// goes away and the control paints its text again, so reading the text never
// needs the native control.
//
// The control owns its native control while it exists; the native control
// tells the control when its window is gone.
#include <windows.h>

#include <memory>

#include "skinui/controls/label.h"
#include "skinui/render/render_types.h"
#include "skinui/base/ui_string.h"

namespace SkinUI {

class CEditWnd;

class CEditUI : public CLabelUI {
 public:
  CEditUI();
  ~CEditUI() override;

  const wchar_t* GetClass() const override;
  void* GetInterface(const wchar_t* name) override;
  UINT GetControlFlags() const override;
  HWND GetNativeWindow() const override;

  void SetText(const wchar_t* text) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  // An open native edit takes the font of the new scale; its place follows
  // with the layout.
  void DpiChanged() override;
  void Move(SIZE offset, bool needInvalidate = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetEnabled(bool enabled = true) override;
  void HandleEvent(ControlEvent& event) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  CUISize EstimateSize(SIZE available) override;
  void PaintStatusImage(HDC dc) override;
  void PaintText(HDC dc) override;

  int GetMaxChar() const { return maxChar_; }
  void SetMaxChar(int maxChar);
  bool IsReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  bool IsNumberOnly() const { return (extraStyle_ & ES_NUMBER) != 0; }
  // Takes effect with the next native control.
  void SetNumberOnly(bool numberOnly);
  bool IsPasswordMode() const { return password_; }
  void SetPasswordMode(bool password);
  wchar_t GetPasswordChar() const { return passwordChar_; }
  void SetPasswordChar(wchar_t ch);
  bool IsAutoSelAll() const { return autoSelAll_; }
  void SetAutoSelAll(bool autoSelAll) { autoSelAll_ = autoSelAll; }
  // 0xFFFFFFFF: the native control paints its own background.
  DWORD GetNativeBkColor() const { return nativeBkColor_; }
  void SetNativeBkColor(DWORD color) { nativeBkColor_ = color; }
  // Shown while the text is empty; the text itself is left alone.
  const CUIString& GetTipValue() const { return tipValue_; }
  void SetTipValue(const wchar_t* tip);
  DWORD GetTipValueColor() const { return tipValueColor_; }
  void SetTipValueColor(DWORD color);
  // Extra styles of the native control (ES_NUMBER).
  DWORD GetExtraStyle() const { return extraStyle_; }

  void SetNormalImage(const wchar_t* description);
  void SetHotImage(const wchar_t* description);
  void SetFocusedImage(const wchar_t* description);
  void SetDisabledImage(const wchar_t* description);

  // Where the native control goes: the text area, shrunk to the font's height
  // and centred, cut by every ancestor; empty when an ancestor hides it.
  CUIRect NativeEditRect();

 private:
  friend class CEditWnd;

  void StartEditing();
  // Called by the native control once its window is gone; deletes it.
  void NativeWindowGone();
  void PlaceNativeWindow();
  void EndEditingIfHidden();

  std::unique_ptr<CEditWnd> native_;
  int maxChar_ = 255;
  bool readOnly_ = false;
  bool password_ = false;
  bool autoSelAll_ = false;
  wchar_t passwordChar_ = L'*';
  // The mouse is over the control. Focus and enabled come from the control
  // itself whenever they are needed.
  bool hot_ = false;
  DWORD nativeBkColor_ = 0xFFFFFFFF;
  DWORD extraStyle_ = 0;
  ImageDrawInfo normalImage_;
  ImageDrawInfo hotImage_;
  ImageDrawInfo focusedImage_;
  ImageDrawInfo disabledImage_;
  CUIString tipValue_;
  DWORD tipValueColor_ = 0;
};

}  // namespace SkinUI
