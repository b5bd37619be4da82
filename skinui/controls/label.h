#pragma once
// CLabelUI: text on a control's background. It keeps its text colours, font
// index, DrawText style and padding, measures itself for the layouts (the
// measure is cached until the text, font, padding, style or, for multi-line
// text, the available size changes) and draws its text through the render
// engine, or through GDI+ when "enabledeffect" is set.
//
// Attributes: align, valign, endellipsis, font, textcolor, disabledtextcolor,
// textpadding, multiline, showhtml, and the effect set enabledeffect,
// enabledluminous, enabledstroke, enabledshadow, luminousfuzzy,
// gradientlength, gradientangle, shadowoffset, textcolor1, textshadowcolora,
// textshadowcolorb, strokecolor. Anything else goes to CControlUI.
#include "skinui/core/control.h"
#include "skinui/controls/text_effects.h"

namespace SkinUI {

class CLabelUI : public CControlUI {
 public:
  CLabelUI();
  ~CLabelUI() override;

  const wchar_t* GetClass() const override;
  void* GetInterface(const wchar_t* name) override;

  void SetText(const wchar_t* text) override;
  void SetFixedWidth(int cx) override;
  void SetFixedHeight(int cy) override;
  void HandleEvent(ControlEvent& event) override;
  void SetAttribute(const wchar_t* name, const wchar_t* value) override;
  CUISize EstimateSize(SIZE available) override;
  void PaintText(HDC dc) override;

  void SetTextStyle(UINT style);
  UINT GetTextStyle() const { return textStyle_; }
  void SetTextColor(DWORD color);
  DWORD GetTextColor() const { return textColor_; }
  void SetDisabledTextColor(DWORD color);
  DWORD GetDisabledTextColor() const { return disabledTextColor_; }
  void SetFont(int index);
  int GetFont() const { return font_; }
  void SetTextPadding(RECT padding);
  RECT GetTextPadding() const;  // in pixels at the window's DPI
  void SetShowHtml(bool show);
  bool IsShowHtml() const { return showHtml_; }

  const TextEffectSettings& GetTextEffect() const { return effect_; }
  void SetTextEffect(const TextEffectSettings& settings);
  bool IsGdiplusRunning() const { return gdiplus_.IsRunning(); }

 protected:
  // Colours of 0 take the paint manager's defaults, which are then kept.
  void ResolveDefaultColors();
  // The measured size of `text` in `rc` with DT_CALCRECT added to `style`,
  // as markup when showHtml_ is set. Needs a paint manager.
  SIZE MeasureTextIn(const RECT& rc, UINT style);
  // Draws `rc` with the label's font and style: markup, plain, or effect.
  void DrawTextIn(HDC dc, const RECT& rc, DWORD color, UINT style);

  DWORD textColor_ = 0;
  DWORD disabledTextColor_ = 0;
  int font_ = -1;
  UINT textStyle_ = DT_VCENTER | DT_SINGLELINE;
  CUIRect textPadding_;
  bool showHtml_ = false;
  CUISize lastAvailable_;
  CUISize estimated_;
  bool needEstimate_ = true;
  UINT estimatedDpi_ = 0;  // the DPI estimated_ was measured at
  TextEffectSettings effect_;
  GdiplusSession gdiplus_;
};

}  // namespace SkinUI
