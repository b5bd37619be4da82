/*
 * Picks an installed font face for the interface language and puts it on every font of a window.
 * LanguageFontFaces maps the language code to a ranked list of faces, and LanguageFontFace asks a
 * device context which of them exist. ApplyLanguageFonts then rewrites each font id and the
 * default font with that face, keeping size and style.
 */
#include "app/language_fonts.h"

#include <cwchar>
#include <iterator>

#include "app/language_table.h"
#include "skinui/core/ui_manager.h"
#include "skinui/render/render_types.h"
#include "utils/gdi.h"

namespace {

// Skins number their fonts from 0; no skin of the installer goes near this.
constexpr int kHighestFontId = 63;

const wchar_t* const kLatin[] = {L"Segoe UI", L"Tahoma"};
// The skin's own face first, so the Chinese window keeps its look.
const wchar_t* const kSimplifiedChinese[] = {L"微软雅黑", L"Microsoft YaHei", L"SimHei"};
const wchar_t* const kTraditionalChinese[] = {L"Microsoft JhengHei", L"PMingLiU"};
const wchar_t* const kJapanese[] = {L"Yu Gothic UI", L"Meiryo UI", L"Meiryo", L"MS UI Gothic"};
const wchar_t* const kKorean[] = {L"Malgun Gothic", L"Gulim"};

int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // Returning zero stops the enumeration at the first match, since one match is enough.
  return 0;
}

bool FaceExists(HDC dc, const wchar_t* face) {
  LOGFONTW wanted = {};
  wanted.lfCharSet = DEFAULT_CHARSET;
  // A face name longer than the field is cut to fit rather than rejected.
  wcsncpy_s(wanted.lfFaceName, face, _TRUNCATE);
  bool found = false;
  ::EnumFontFamiliesExW(dc, &wanted, &FoundFace, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

}  // namespace

const wchar_t* const* LanguageFontFaces(int index, int* count) {
  const wchar_t* code = LanguageCode(index);
  *count = 0;
  if (!code) return nullptr;
  const std::wstring c = code;
  if (c == L"zh-CN") {
    *count = static_cast<int>(std::size(kSimplifiedChinese));
    return kSimplifiedChinese;
  }
  if (c == L"zh-TW") {
    *count = static_cast<int>(std::size(kTraditionalChinese));
    return kTraditionalChinese;
  }
  if (c == L"ja-JP") {
    *count = static_cast<int>(std::size(kJapanese));
    return kJapanese;
  }
  if (c == L"ko-KR") {
    *count = static_cast<int>(std::size(kKorean));
    return kKorean;
  }
  *count = static_cast<int>(std::size(kLatin));
  return kLatin;
}

std::wstring LanguageFontFace(int index, HDC dc) {
  int count = 0;
  const wchar_t* const* faces = LanguageFontFaces(index, &count);
  if (count == 0) return {};
  // A screen context when the caller has none.
  Utils::UniqueWindowDC screen;
  if (!dc) screen = Utils::UniqueWindowDC(nullptr);
  const HDC probe = dc ? dc : screen.Get();
  for (int i = 0; probe && i < count; ++i) {
    if (FaceExists(probe, faces[i])) return faces[i];
  }
  // With no context, or no face found, the first face is still returned and left to the system's
  // font mapper.
  return faces[0];
}

void ApplyLanguageFonts(SkinUI::CUIManager& manager, int index) {
  const std::wstring face = LanguageFontFace(index, manager.GetPaintDC());
  if (face.empty()) return;
  const SkinUI::FontEntry* fallback = manager.GetDefaultFontInfo();
  for (int id = 0; id <= kHighestFontId; ++id) {
    const SkinUI::FontEntry* entry = manager.GetFontInfo(id);
    // An id the window lacks answers its default font.
    if (!entry || entry == fallback || face == entry->faceName.GetData()) continue;
    const SkinUI::FontEntry font = *entry;  // the entry goes with the replacement
    manager.AddFont(id, face.c_str(), font.size, font.bold, font.underline, font.italic);
  }
  if (fallback && face != fallback->faceName.GetData()) {
    const SkinUI::FontEntry font = *fallback;
    manager.SetDefaultFont(face.c_str(), font.size, font.bold, font.underline, font.italic);
  }
}
