#include "skinui/controls/text_effects.h"

#include <objidl.h>

#include <gdiplus.h>

#include <cmath>

#include "skinui/render/render_types.h"
#include "skinui/render/render_resources.h"

namespace SkinUI {
namespace {

// The glow is drawn as this many widening translucent outlines.
constexpr int kGlowPasses = 3;
constexpr BYTE kGlowAlpha = 48;

Gdiplus::Color ToColor(DWORD argb) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(argb)); }

Gdiplus::Color WithAlpha(DWORD argb, BYTE alpha) {
  return Gdiplus::Color(alpha, static_cast<BYTE>(argb >> 16), static_cast<BYTE>(argb >> 8), static_cast<BYTE>(argb));
}

void SetFormat(UINT style, Gdiplus::StringFormat& format) {
  if (style & DT_CENTER) {
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
  } else if (style & DT_RIGHT) {
    format.SetAlignment(Gdiplus::StringAlignmentFar);
  } else {
    format.SetAlignment(Gdiplus::StringAlignmentNear);
  }
  if (style & DT_VCENTER) {
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  } else if (style & DT_BOTTOM) {
    format.SetLineAlignment(Gdiplus::StringAlignmentFar);
  } else {
    format.SetLineAlignment(Gdiplus::StringAlignmentNear);
  }
  if (style & DT_SINGLELINE) format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
  if (style & DT_END_ELLIPSIS) format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
}

// Fills with one colour, or runs from `first` to `second` over `length`
// pixels in the direction of `angle`.
void FillPath(Gdiplus::Graphics& graphics, const Gdiplus::GraphicsPath& path, const RECT& rc, DWORD first,
              DWORD second, bool gradient, int length, int angle) {
  if (!gradient) {
    Gdiplus::SolidBrush brush(ToColor(first));
    graphics.FillPath(&brush, &path);
    return;
  }
  if (length <= 0) length = rc.bottom - rc.top;
  if (length <= 0) length = 1;
  const double radians = angle * 3.14159265358979323846 / 180.0;
  const Gdiplus::PointF from(static_cast<Gdiplus::REAL>(rc.left), static_cast<Gdiplus::REAL>(rc.top));
  const Gdiplus::PointF to(static_cast<Gdiplus::REAL>(rc.left + length * std::sin(radians)),
                           static_cast<Gdiplus::REAL>(rc.top + length * std::cos(radians)));
  Gdiplus::LinearGradientBrush brush(from, to, ToColor(first), ToColor(second));
  // Beyond the length the end colours continue rather than repeat.
  brush.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  graphics.FillPath(&brush, &path);
}

}  // namespace

bool GdiplusSession::Start() {
  if (tried_) return running_;
  tried_ = true;
  Gdiplus::GdiplusStartupInput input;
  running_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
  return running_;
}

GdiplusSession::~GdiplusSession() {
  if (running_) Gdiplus::GdiplusShutdown(token_);
}

void DrawEffectText(HDC dc, IRenderResources* resources, const RECT& rc, const wchar_t* text, DWORD textColor, int font,
                    UINT style, const TextEffectSettings& settings) {
  if (!dc || !resources || !text || !*text || rc.right <= rc.left || rc.bottom <= rc.top) return;
  HFONT hfont = resources->GetFont(font);
  LOGFONTW logFont = {};
  if (!hfont || !::GetObjectW(hfont, sizeof(logFont), &logFont)) return;
  const FontEntry* info = resources->GetFontInfo(hfont);
  // The em size in pixels: a negative height is one already, a positive one
  // is the cell height, which includes the internal leading.
  float emSize = static_cast<float>(logFont.lfHeight < 0 ? -logFont.lfHeight : logFont.lfHeight);
  if (logFont.lfHeight > 0 && info && info->hasMetrics) {
    emSize = static_cast<float>(info->metrics.tmHeight - info->metrics.tmInternalLeading);
  }
  if (emSize <= 0) emSize = 12;
  INT fontStyle = Gdiplus::FontStyleRegular;
  if (logFont.lfWeight >= FW_BOLD) fontStyle |= Gdiplus::FontStyleBold;
  if (logFont.lfItalic) fontStyle |= Gdiplus::FontStyleItalic;
  if (logFont.lfUnderline) fontStyle |= Gdiplus::FontStyleUnderline;

  Gdiplus::Graphics graphics(dc);
  if (graphics.GetLastStatus() != Gdiplus::Ok) return;
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);

  // The family comes from the GDI font as the system resolved it: a face
  // name that GDI only substitutes (the skins' "Tahoma" on a system without
  // it) is no family of its own to GDI+.
  Gdiplus::Font gdiplusFont(dc, hfont);
  Gdiplus::FontFamily family;
  if (gdiplusFont.GetLastStatus() != Gdiplus::Ok || gdiplusFont.GetFamily(&family) != Gdiplus::Ok) return;
  Gdiplus::StringFormat format;
  SetFormat(style, format);
  const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(rc.left), static_cast<Gdiplus::REAL>(rc.top),
                              static_cast<Gdiplus::REAL>(rc.right - rc.left),
                              static_cast<Gdiplus::REAL>(rc.bottom - rc.top));
  Gdiplus::GraphicsPath path;
  if (path.AddString(text, -1, &family, fontStyle, emSize, layout, &format) != Gdiplus::Ok) return;

  // Everything stays inside the label's rectangle, as GDI text does.
  graphics.SetClip(layout);

  if (settings.shadow) {
    // The shadow is the same outline moved by the displacement.
    graphics.TranslateTransform(settings.shadowOffsetX, settings.shadowOffsetY);
    const DWORD second = settings.shadowColorB == 0xFFFFFFFF ? settings.shadowColorA : settings.shadowColorB;
    FillPath(graphics, path, rc, settings.shadowColorA, second, second != settings.shadowColorA,
             settings.gradientLength, settings.gradientAngle);
    graphics.ResetTransform();
  }
  if (settings.luminous) {
    for (int pass = kGlowPasses; pass >= 1; --pass) {
      Gdiplus::Pen pen(WithAlpha(textColor, kGlowAlpha), settings.luminousFuzzy * 2.0f * pass / kGlowPasses);
      pen.SetLineJoin(Gdiplus::LineJoinRound);
      graphics.DrawPath(&pen, &path);
    }
  }
  const bool gradient = settings.gradientEndColor != 0xFFFFFFFF;
  FillPath(graphics, path, rc, textColor, settings.gradientEndColor, gradient, settings.gradientLength,
           settings.gradientAngle);
  if (settings.stroke && settings.strokeColor != 0) {
    Gdiplus::Pen pen(ToColor(settings.strokeColor), 1.0f);
    pen.SetLineJoin(Gdiplus::LineJoinRound);
    graphics.DrawPath(&pen, &path);
  }
}

}  // namespace SkinUI
