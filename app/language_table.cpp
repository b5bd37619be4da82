#include "app/language_table.h"

namespace {
const wchar_t* const kCodes[kLanguageCount] = {L"en-US", L"zh-CN", L"zh-TW", L"id-ID", L"tr-TR",
                                               L"de-DE", L"fr-FR", L"es-ES", L"pt-PT", L"ja-JP",
                                               L"ko-KR", L"pl-PL", L"nl-NL", L"it-IT"};
}  // namespace

const wchar_t* LanguageCode(int index) { return index >= 0 && index < kLanguageCount ? kCodes[index] : nullptr; }

int LanguageIndexOfCode(const std::wstring& code) {
  for (int i = 0; i < kLanguageCount; ++i) {
    if (code == kCodes[i]) return i;
  }
  return -1;
}

int LanguageIndexForLangId(LANGID langId) {
  switch (langId) {
    case 0x0409: return 0;   // en-US
    case 0x0804:             // zh-CN
    case 0x1004: return 1;   // zh-SG
    case 0x0404:             // zh-TW
    case 0x0C04:             // zh-HK
    case 0x1404:             // zh-MO
    case 0x7C04: return 2;   // Traditional Chinese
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
    default: break;
  }
  // No exact match: the language without its region (de-AT and de-CH read
  // de-DE, fr-CA fr-FR, every Spanish es-ES); English for the rest.
  switch (PRIMARYLANGID(langId)) {
    case 0x04: return 1;  // Chinese: Simplified unless named above
    case 0x21: return 3;
    case 0x1F: return 4;
    case 0x07: return 5;
    case 0x0C: return 6;
    case 0x0A: return 7;
    case 0x16: return 8;
    case 0x11: return 9;
    case 0x12: return 10;
    case 0x15: return 11;
    case 0x13: return 12;
    case 0x10: return 13;
    default: return 0;
  }
}

int DefaultLanguageIndex() { return LanguageIndexForLangId(GetUserDefaultUILanguage()); }
