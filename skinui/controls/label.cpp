/*
 * Implements the label, a control that draws its text inside a padding and sizes itself to it.
 * Setters that change how the text measures set needEstimate_. EstimateSize checks that flag,
 * together with the available size and the DPI, before measuring again through MeasureTextIn.
 * Painting resolves default colours from the manager, places multi-line text vertically by hand,
 * and draws through DrawTextIn in one of three ways: as effect text through GDI+, as markup, or as
 * plain text. Skin attributes map onto textStyle_ bits and the effect settings.
 */
#include "skinui/controls/label.h"

#include <cmath>
#include <cwchar>

#include "skinui/base/attribute_values.h"
#include "skinui/base/dpi_scale.h"
#include "skinui/render/renderer.h"
#include "skinui/core/ui_manager.h"
#include "utils/gdi.h"

namespace SkinUI {
namespace {

// The measures are taken in a tall strip: wide enough for any skin text,
// small enough to stay inside GDI's 16-bit-safe coordinates.
constexpr int kMeasureExtent = 9999;

}  // namespace

CLabelUI::CLabelUI() = default;
CLabelUI::~CLabelUI() = default;

const wchar_t* CLabelUI::GetClass() const { return L"Label"; }

void* CLabelUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"Label") == 0) return static_cast<CLabelUI*>(this);
  return CControlUI::GetInterface(name);
}

// textPadding_ is kept in skin units and scaled to the control's DPI on every read.
RECT CLabelUI::GetTextPadding() const { return ScaleRectByDpi(textPadding_, GetDpi()); }

void CLabelUI::SetText(const wchar_t* text) {
  CControlUI::SetText(text);
  needEstimate_ = true;
}

void CLabelUI::SetFixedWidth(int cx) {
  needEstimate_ = true;
  CControlUI::SetFixedWidth(cx);
}

void CLabelUI::SetFixedHeight(int cy) {
  needEstimate_ = true;
  CControlUI::SetFixedHeight(cy);
}

void CLabelUI::HandleEvent(ControlEvent& event) {
  // A label shows no focus, so a focus change repaints nothing.
  if (event.kind == kEventSetFocus) {
    focused_ = true;
    return;
  }
  if (event.kind == kEventKillFocus) {
    focused_ = false;
    return;
  }
  CControlUI::HandleEvent(event);
}

void CLabelUI::SetTextStyle(UINT style) {
  textStyle_ = style;
  needEstimate_ = true;
  Invalidate();
}

void CLabelUI::SetTextColor(DWORD color) {
  textColor_ = color;
  Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD color) {
  disabledTextColor_ = color;
  Invalidate();
}

void CLabelUI::SetFont(int index) {
  font_ = index;
  needEstimate_ = true;
  Invalidate();
}

void CLabelUI::SetTextPadding(RECT padding) {
  textPadding_ = padding;
  needEstimate_ = true;
  Invalidate();
}

void CLabelUI::SetShowHtml(bool show) {
  if (showHtml_ == show) return;
  showHtml_ = show;
  needEstimate_ = true;
  Invalidate();
}

void CLabelUI::SetTextEffect(const TextEffectSettings& settings) {
  effect_ = settings;
  // Turning effects on starts GDI+ at once. DrawTextIn checks the start again before each effect
  // draw.
  if (effect_.enabled) gdiplus_.Start();
  Invalidate();
}

void CLabelUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return;
  // A null value is treated as empty. align and valign search the value for words, applied in a
  // fixed order, and each later word clears the bits an earlier one set. So "left center" ends
  // centred and "center right" ends right-aligned.
  if (!value) value = L"";
  if (AttributeIs(name, L"align")) {
    if (wcsstr(value, L"left")) textStyle_ &= ~static_cast<UINT>(DT_CENTER | DT_RIGHT);
    if (wcsstr(value, L"center")) textStyle_ = (textStyle_ & ~static_cast<UINT>(DT_RIGHT)) | DT_CENTER;
    if (wcsstr(value, L"right")) textStyle_ = (textStyle_ & ~static_cast<UINT>(DT_CENTER)) | DT_RIGHT;
  } else if (AttributeIs(name, L"valign")) {
    if (wcsstr(value, L"top")) textStyle_ &= ~static_cast<UINT>(DT_VCENTER | DT_BOTTOM);
    if (wcsstr(value, L"vcenter")) textStyle_ = (textStyle_ & ~static_cast<UINT>(DT_BOTTOM)) | DT_VCENTER;
    if (wcsstr(value, L"bottom")) textStyle_ = (textStyle_ & ~static_cast<UINT>(DT_VCENTER)) | DT_BOTTOM;
  } else if (AttributeIs(name, L"endellipsis")) {
    if (AttributeIsTrue(value)) {
      textStyle_ |= DT_END_ELLIPSIS;
    } else {
      textStyle_ &= ~static_cast<UINT>(DT_END_ELLIPSIS);
    }
  } else if (AttributeIs(name, L"font")) {
    SetFont(AttributeInt(value));
  } else if (AttributeIs(name, L"textcolor")) {
    SetTextColor(AttributeColor(value, false));
  } else if (AttributeIs(name, L"disabledtextcolor")) {
    SetDisabledTextColor(AttributeColor(value, false));
  } else if (AttributeIs(name, L"textpadding")) {
    SetTextPadding(AttributeRect(value));
  } else if (AttributeIs(name, L"multiline")) {
    if (AttributeIsTrue(value)) {
      textStyle_ = (textStyle_ & ~static_cast<UINT>(DT_SINGLELINE)) | DT_WORDBREAK;
    } else {
      textStyle_ |= DT_SINGLELINE;
    }
    // Only the estimate is marked stale; this branch requests no repaint.
    needEstimate_ = true;
  } else if (AttributeIs(name, L"showhtml")) {
    SetShowHtml(AttributeIsTrue(value));
  } else if (AttributeIs(name, L"enabledeffect")) {
    effect_.enabled = AttributeIsTrue(value);
    if (effect_.enabled) gdiplus_.Start();
    Invalidate();
  } else if (AttributeIs(name, L"enabledluminous")) {
    effect_.luminous = AttributeIsTrue(value);
    Invalidate();
  } else if (AttributeIs(name, L"enabledstroke")) {
    effect_.stroke = AttributeIsTrue(value);
    Invalidate();
  } else if (AttributeIs(name, L"enabledshadow")) {
    effect_.shadow = AttributeIsTrue(value);
    Invalidate();
  } else if (AttributeIs(name, L"luminousfuzzy")) {
    const double fuzzy = wcstod(value, nullptr);
    // NaN fails this test too.
    if (!(fuzzy >= 0.0001)) return;
    effect_.luminousFuzzy = static_cast<float>(fuzzy);
    Invalidate();
  } else if (AttributeIs(name, L"gradientlength")) {
    effect_.gradientLength = AttributeInt(value);
    Invalidate();
  } else if (AttributeIs(name, L"gradientangle")) {
    effect_.gradientAngle = AttributeInt(value);
    Invalidate();
  } else if (AttributeIs(name, L"shadowoffset")) {
    // Two integers: a distance and an angle in degrees. An angle outside -180 to 180 leaves the
    // offset unchanged. For example, 4,0 gives X 4 and Y 0, and 4,90 gives X about 0 and Y 4.
    int v[2] = {};
    AttributeIntList(value, v, 2);
    if (v[1] < -180 || v[1] > 180) return;
    const double radians = v[1] * 3.14159265358979323846 / 180.0;
    effect_.shadowOffsetX = static_cast<float>(v[0] * std::cos(radians));
    effect_.shadowOffsetY = static_cast<float>(v[0] * std::sin(radians));
    Invalidate();
  } else if (AttributeIs(name, L"textcolor1")) {
    effect_.gradientEndColor = AttributeColor(value, false);
    Invalidate();
  } else if (AttributeIs(name, L"textshadowcolora")) {
    effect_.shadowColorA = AttributeColor(value, false);
    Invalidate();
  } else if (AttributeIs(name, L"textshadowcolorb")) {
    effect_.shadowColorB = AttributeColor(value, false);
    Invalidate();
  } else if (AttributeIs(name, L"strokecolor")) {
    effect_.strokeColor = AttributeColor(value, false);
    Invalidate();
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

// Returns a zero size without a manager or text. Measures in the manager's paint DC, or in a
// screen-compatible memory DC that is freed on return. DT_CALCRECT then moves the right or bottom
// edge of area to fit the text, and that edge gives the size.
SIZE CLabelUI::MeasureTextIn(const RECT& rc, UINT style) {
  SIZE size = {0, 0};
  if (!manager_ || text_.IsEmpty()) return size;
  HDC dc = manager_->GetPaintDC();
  // A manager without a window still measures, in a screen-compatible DC.
  Utils::UniqueMemoryDC ownDC;
  if (!dc) {
    ownDC.Reset(::CreateCompatibleDC(nullptr));
    dc = ownDC.Get();
  }
  if (!dc) return size;
  RECT area = rc;
  if (showHtml_) {
    int links = 0;
    // Markup is measured left-aligned, with alignment bits cleared, because only the extent
    // matters here.
    CRenderer::DrawMarkupText(dc, manager_, area, text_, 0, nullptr, nullptr, links, font_,
                              (style & ~static_cast<UINT>(DT_CENTER | DT_RIGHT)) | DT_CALCRECT);
  } else {
    // The render engine keeps the caller's rectangle, so the measure is
    // taken here the way it draws: same text, font and no prefixes.
    const CUIString shown = CUIManager::ReplaceLanguageTokens(text_);
    Utils::ScopedSelect selected(dc, manager_->GetFont(font_));
    ::DrawTextW(dc, shown.GetData(), -1, &area, style | DT_CALCRECT | DT_NOPREFIX);
  }
  size.cx = area.right - area.left;
  size.cy = area.bottom - area.top;
  return size;
}

CUISize CLabelUI::EstimateSize(SIZE available) {
  const CUISize fixed(GetFixedWidth(), GetFixedHeight());
  // A size fixed in both directions is returned without measuring. Multi-line text is measured
  // again when the available size changes, since its height follows the width. Any text is
  // measured again after a DPI change. Otherwise the cached estimated_ stands until a setter sets
  // needEstimate_.
  if (fixed.cx > 0 && fixed.cy > 0) return fixed;
  const bool singleLine = (textStyle_ & DT_SINGLELINE) != 0;
  if (!singleLine && (available.cx != lastAvailable_.cx || available.cy != lastAvailable_.cy)) {
    needEstimate_ = true;
  }
  // Another DPI has other fonts and lengths.
  if (estimatedDpi_ != GetDpi()) needEstimate_ = true;
  if (needEstimate_) {
    lastAvailable_ = CUISize(available);
    estimated_ = fixed;
    estimatedDpi_ = GetDpi();
    needEstimate_ = false;
    const UINT measureStyle = textStyle_ & ~static_cast<UINT>(DT_CENTER | DT_RIGHT);
    // Single line: the height is the padding plus the font height plus Scaled(8), and the width is
    // the padding plus the width measured in a strip kMeasureExtent wide. For example, vertical
    // padding of 2 each, a 16-pixel font and Scaled(8) of 8 give 28; horizontal padding of 4 each
    // and a 60-pixel text give 68.
    if (singleLine) {
      if (fixed.cy == 0) {
        int fontHeight = 0;
        if (manager_) {
          if (FontEntry* info = manager_->GetFontInfo(font_)) fontHeight = info->metrics.tmHeight;
        }
        estimated_.cy = GetTextPadding().top + GetTextPadding().bottom + fontHeight + Scaled(8);
      }
      if (fixed.cx == 0) {
        const SIZE measured = MeasureTextIn(CUIRect(0, 0, kMeasureExtent, estimated_.cy), measureStyle);
        estimated_.cx = GetTextPadding().left + GetTextPadding().right + measured.cx;
      }
    } else {
      // Multi-line: without a fixed width the whole available width is taken. The text wraps
      // between the left padding and that width less the right padding, in a strip kMeasureExtent
      // high, and the height is the wrapped height plus the vertical padding.
      if (fixed.cx == 0) estimated_.cx = available.cx;
      const SIZE measured = MeasureTextIn(
          CUIRect(GetTextPadding().left, 0, estimated_.cx - GetTextPadding().right, kMeasureExtent), measureStyle);
      estimated_.cy = GetTextPadding().top + GetTextPadding().bottom + measured.cy;
    }
  }
  return estimated_;
}

// A colour of 0 counts as unset and is replaced by the manager's default on the first paint that
// has a manager.
void CLabelUI::ResolveDefaultColors() {
  if (!manager_) return;
  if (textColor_ == 0) textColor_ = manager_->GetDefaultFontColor();
  if (disabledTextColor_ == 0) disabledTextColor_ = manager_->GetDefaultDisabledColor();
}

// Effects take precedence over markup, and markup over plain text. When GDI+ fails to start,
// nothing is drawn at all. The DPI scaling goes into a copy, so effect_ keeps skin units: at twice
// kBaseDpi, a shadow offset of 3 becomes 6.
void CLabelUI::DrawTextIn(HDC dc, const RECT& rc, DWORD color, UINT style) {
  if (text_.IsEmpty()) return;
  if (effect_.enabled) {
    if (!gdiplus_.Start()) return;
    const CUIString shown = CUIManager::ReplaceLanguageTokens(text_);
    // The effect's lengths are skin lengths too.
    TextEffectSettings effect = effect_;
    const float scale = static_cast<float>(GetDpi()) / static_cast<float>(kBaseDpi);
    effect.luminousFuzzy *= scale;
    effect.gradientLength = Scaled(effect.gradientLength);
    effect.shadowOffsetX *= scale;
    effect.shadowOffsetY *= scale;
    DrawEffectText(dc, manager_, rc, shown, color, font_, style, effect);
  } else if (showHtml_) {
    RECT area = rc;
    int links = 0;
    CRenderer::DrawMarkupText(dc, manager_, area, text_, color, nullptr, nullptr, links, font_, style);
  } else {
    CRenderer::DrawPlainText(dc, manager_, rc, text_, color, font_, style);
  }
}

void CLabelUI::PaintText(HDC dc) {
  ResolveDefaultColors();
  CUIRect rc = rcItem_;
  rc.left += GetTextPadding().left;
  rc.right -= GetTextPadding().right;
  rc.top += GetTextPadding().top;
  rc.bottom -= GetTextPadding().bottom;

  // DT_VCENTER and DT_BOTTOM act on single lines only, so several lines are
  // placed here.
  if (!(textStyle_ & DT_SINGLELINE) && (textStyle_ & (DT_VCENTER | DT_BOTTOM)) && !text_.IsEmpty()) {
    // The wrapped height is measured at the larger of the fixed width and the padded width. The
    // top moves down by the spare height, or by half of it for DT_VCENTER. A 100-pixel area
    // holding 40 pixels of text starts 30 lower when centred and 60 lower at the bottom; text
    // taller than the area stays at the top.
    const int width = GetFixedWidth() > rc.GetWidth() ? GetFixedWidth() : rc.GetWidth();
    const UINT style = showHtml_ ? (textStyle_ & ~static_cast<UINT>(DT_CENTER | DT_RIGHT)) : textStyle_;
    const SIZE measured =
        MeasureTextIn(CUIRect(GetTextPadding().left, 0, width - GetTextPadding().right, kMeasureExtent), style);
    int move = rc.GetHeight() - measured.cy;
    if (textStyle_ & DT_VCENTER) move /= 2;
    if (move > 0) rc.top += move;
  }
  DrawTextIn(dc, rc, IsEnabled() ? textColor_ : disabledTextColor_, textStyle_);
}

}  // namespace SkinUI
