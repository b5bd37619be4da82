#include "app/language_table.h"

namespace {
const wchar_t* const kCodes[kLanguageCount] = {L"en-US", L"zh-CN", L"zh-TW", L"id-ID", L"tr-TR",
                                               L"de-DE", L"fr-FR", L"es-ES", L"pt-PT", L"ja-JP",
                                               L"ko-KR", L"pl-PL", L"nl-NL", L"it-IT"};

constexpr WORD kPrimarySpanish = 0x0A;
}  // namespace

const wchar_t* LanguageCode(int index) { return index >= 0 && index < kLanguageCount ? kCodes[index] : nullptr; }

int LanguageIndexOfCode(const std::wstring& code) {
  for (int i = 0; i < kLanguageCount; ++i) {
    if (code == kCodes[i]) return i;
  }
  return -1;
}

int LanguageIndexForLangId(LANGID langId) {
  // Every Spanish locale the system knows (sublanguages 1 to 20) reads es-ES.
  const WORD primary = PRIMARYLANGID(langId), sub = SUBLANGID(langId);
  if (primary == kPrimarySpanish && sub >= 1 && sub <= 20) return 7;
  switch (langId) {
    case 0x0409: return 0;   // en-US
    case 0x0404: return 2;   // zh-TW
    case 0x0421: return 3;   // id-ID
    case 0x041F: return 4;   // tr-TR
    case 0x0407: return 5;   // de-DE
    case 0x040C: return 6;   // fr-FR
    case 0x0416: return 8;   // pt-BR reads pt-PT
    case 0x0411: return 9;   // ja-JP
    case 0x0412: return 10;  // ko-KR
    case 0x0415: return 11;  // pl-PL
    case 0x0413:             // nl-NL
    case 0x0813: return 12;  // nl-BE
    case 0x0410: return 13;  // it-IT
    default: return 0;
  }
}

int DefaultLanguageIndex() { return LanguageIndexForLangId(GetUserDefaultUILanguage()); }
