#pragma once
// The interface languages the installer knows, in the order of the skin's
// "languageCombo" entries, and which of them a Windows user interface
// language gets.
#include <windows.h>

#include <string>

inline constexpr int kLanguageCount = 14;

// "en-US", "zh-CN", ..., "it-IT"; null outside 0..13.
const wchar_t* LanguageCode(int index);
// The index of a code (exact comparison); -1 when the table has none.
int LanguageIndexOfCode(const std::wstring& code);
// The index for a user interface language: an identifier the table names
// exactly, else the table's language of the same primary language (de-AT
// reads de-DE), else 0 ("en-US").
int LanguageIndexForLangId(LANGID langId);
// The index for this user's interface language (GetUserDefaultUILanguage).
int DefaultLanguageIndex();
