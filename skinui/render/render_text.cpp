// Plain text and its measure, in the paint manager's fonts.
#include "skinui/render/render_types.h"
#include "skinui/render/renderer.h"
#include "skinui/base/language_strings.h"
#include "skinui/render/render_resources.h"
#include "utils/gdi.h"

namespace SkinUI {

void CRenderer::DrawPlainText(HDC dc, IRenderResources* resources, const RECT& rc, const wchar_t* text, DWORD color,
                              int font, UINT style) {
  if (!dc || !resources || !text || *text == L'\0') return;
  const CUIString shown = LanguageStrings::ReplaceTokens(text);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, ToColorRef(color));
  {
    Utils::ScopedSelect selected(dc, resources->GetFont(font));
    // DrawTextW writes the rectangle back with DT_CALCRECT; the caller's stays.
    RECT area = rc;
    // An ampersand is text here, never an accelerator mark.
    DrawTextW(dc, shown.GetData(), -1, &area, style | DT_NOPREFIX);
  }
  if (oldColor != CLR_INVALID) SetTextColor(dc, oldColor);
  if (oldMode) SetBkMode(dc, oldMode);
}

SIZE CRenderer::MeasureText(HDC dc, IRenderResources* resources, const wchar_t* text, int font, UINT style) {
  SIZE size = {0, 0};
  if (!dc || !resources || !text || *text == L'\0') return size;
  const CUIString shown = LanguageStrings::ReplaceTokens(text);
  Utils::ScopedSelect selected(dc, resources->GetFont(font));
  if (!GetTextExtentPoint32W(dc, shown.GetData(), shown.GetLength(), &size)) size = {0, 0};
  return size;
}

}  // namespace SkinUI
