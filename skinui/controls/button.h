#pragma once
// CButtonUI: a label that reacts to the mouse and the keyboard. It keeps a
// set of state flags (ButtonState), draws a state image and state colours
// for each, can blend between its normal and hot images on timer 11, and
// sends "click" when activated (mouse released inside after a press inside,
// or Space/Return while focused).
//
// Attributes: normalimage, hotimage, pushedimage, focusedimage,
// disabledimage, foreimage, hotforeimage, fivestatusimage, fadedelta,
// hotbkcolor, pushedbkcolor, disabledbkcolor, hottextcolor, pushedtextcolor,
// focusedtextcolor; the rest goes to CLabelUI.
#include "skinui/controls/label.h"

namespace SkinUI {

enum ButtonState : UINT {
  kStateFocused = 0x01,   // refreshed from the control's focus at every paint
  kStateSelected = 0x02,  // options
  kStateDisabled = 0x04,  // refreshed from the enabled flag at every paint
  kStateHot = 0x08,       // the mouse is over the control
  kStatePushed = 0x10,    // pressed inside and the mouse is inside
  kStateCaptured = 0x40,  // pressed inside and not yet released
};

class CButtonUI : public CLabelUI {
 public:
  // The control timer key of the hot fade.
  static constexpr UINT kFadeTimer = 11;
  static constexpr UINT kFadeInterval = 30;

  CButtonUI();
  ~CButtonUI() override;

  const wchar_t* GetClass() const override;
  void* GetInterface(const wchar_t* name) override;
  UINT GetControlFlags() const override;
  bool Activate() override;
  void SetEnabled(bool enabled = true) override;
  void HandleEvent(ControlEvent& event) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  CUISize EstimateSize(SIZE available) override;
  void PaintStatusImage(HDC dc) override;
  void PaintText(HDC dc) override;

  UINT GetButtonState() const { return state_; }

  void SetNormalImage(const wchar_t* description);
  const CUIString& GetNormalImage() const { return normalImage_.drawString; }
  void SetHotImage(const wchar_t* description);
  const CUIString& GetHotImage() const { return hotImage_.drawString; }
  void SetHotForeImage(const wchar_t* description);
  const CUIString& GetHotForeImage() const { return hotForeImage_.drawString; }
  void SetPushedImage(const wchar_t* description);
  const CUIString& GetPushedImage() const { return pushedImage_.drawString; }
  void SetFocusedImage(const wchar_t* description);
  const CUIString& GetFocusedImage() const { return focusedImage_.drawString; }
  void SetDisabledImage(const wchar_t* description);
  const CUIString& GetDisabledImage() const { return disabledImage_.drawString; }
  void SetForeImage(const wchar_t* description);
  const CUIString& GetForeImage() const { return foreImage_.drawString; }
  // One strip of five equal frames: normal, pushed, hot, focused, disabled.
  void SetFiveStatusImage(const wchar_t* description);

  void SetHotBkColor(DWORD color) { hotBkColor_ = color; }
  DWORD GetHotBkColor() const { return hotBkColor_; }
  void SetPushedBkColor(DWORD color) { pushedBkColor_ = color; }
  DWORD GetPushedBkColor() const { return pushedBkColor_; }
  void SetDisabledBkColor(DWORD color) { disabledBkColor_ = color; }
  DWORD GetDisabledBkColor() const { return disabledBkColor_; }
  void SetHotTextColor(DWORD color) { hotTextColor_ = color; }
  DWORD GetHotTextColor() const { return hotTextColor_; }
  void SetPushedTextColor(DWORD color) { pushedTextColor_ = color; }
  DWORD GetPushedTextColor() const { return pushedTextColor_; }
  void SetFocusedTextColor(DWORD color) { focusedTextColor_ = color; }
  DWORD GetFocusedTextColor() const { return focusedTextColor_; }

  void SetFadeDelta(BYTE delta) { fadeDelta_ = delta; }
  BYTE GetFadeDelta() const { return fadeDelta_; }
  BYTE GetFadeAlpha() const { return fadeAlpha_; }

 protected:
  // Draws into the item rectangle with `fade`; false when it cannot be had.
  bool DrawWithFade(HDC dc, ImageDrawInfo& info, BYTE fade);
  void FillStateColor(HDC dc, DWORD color);
  void DrawNormalWithFading(HDC dc);
  void FadeStep();
  void StartFade();
  void RefreshFlags();
  // Text in the state colours, in the padded item rectangle.
  void PaintButtonText(HDC dc, DWORD color);

  UINT state_ = 0;
  DWORD hotBkColor_ = 0;
  DWORD pushedBkColor_ = 0;
  DWORD disabledBkColor_ = 0;
  DWORD hotTextColor_ = 0;
  DWORD pushedTextColor_ = 0;
  DWORD focusedTextColor_ = 0;
  BYTE fadeAlpha_ = 255;
  BYTE fadeDelta_ = 0;
  ImageDrawInfo normalImage_;
  ImageDrawInfo hotImage_;
  ImageDrawInfo hotForeImage_;
  ImageDrawInfo pushedImage_;
  ImageDrawInfo focusedImage_;
  ImageDrawInfo disabledImage_;
};

}  // namespace SkinUI
