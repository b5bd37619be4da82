#pragma once
// The installer's interface language: texts from "language.json" in the skin
// into the toolkit's text table, the list "languageCombo" of the main window,
// the language an earlier installation recorded, and the code the package is
// told.
//
// Everything here depends on two optional parts of the skin: the list
// "languageCombo" and the file "language.json". Without the list nothing is
// applied at start-up and the package gets no language; without the file no
// text is loaded and every language resolves to index 0.
//
// "language.json" (UTF-8, 1 byte to 4 MiB): an array (or an object) of
// objects, one per text: {"id": 104, "en-US": "...", "zh-CN": "...", ...}.
// An element that is not an object, whose "id" is not an integer, or whose
// text for the language is not a string of valid UTF-8 is skipped; a missing
// text stores the empty text under its number.
#include <windows.h>

#include <cstddef>
#include <string>

namespace SkinUI {
class CUIManager;
}

inline constexpr wchar_t kLanguageComboName[] = L"languageCombo";
inline constexpr wchar_t kLanguageFileName[] = L"language.json";
inline constexpr size_t kLanguageFileMaxBytes = 0x400000;

// The index a language request settles on: a known code wins; without a
// code the given index stays when the table has it, else 0; an unknown code
// keeps the given index.
int ResolveLanguageIndex(int index, const std::wstring& code);
// Parses "language.json" text and stores the texts of the language `index`
// in the text table. False (and nothing stored) when the text is not JSON.
bool StoreLanguageTexts(const char* json, size_t size, int index);
// Loads the texts of one language from the skin; answers the index it
// settled on, or 0 when the skin has no usable "language.json".
int LoadLanguage(int index, const std::wstring& code);

// Loads a language, lays the window out again, fits the labels whose width
// follows their text, and records the index in the settings.
void ApplyLanguage(SkinUI::CUIManager& manager, int index);
// Fits the labels whose width follows their text to the text as the window's
// fonts measure it now (after a language or a scale change).
void FitLabelsToTheirTexts(SkinUI::CUIManager& manager);
// The language the window starts in: the command line's ("-language", -1
// for none; a number outside the table gives 0), else the one an earlier
// installation recorded, else the system's user interface language (not its
// formatting locale), which falls back to en-US.
int StartLanguageIndex(int commandLineIndex, const std::wstring& installedCode, LANGID systemLanguage);
// The code in "config.ini" of the installation in `folder`; empty without
// the file or the key.
std::wstring InstalledLanguageCode(const std::wstring& folder);
// At start-up, when the window has "languageCombo": the start language
// (above; `earlierInstallFolder` empty without an earlier installation),
// selected in the list and applied.
void InitLanguageList(SkinUI::CUIManager& manager, const std::wstring& earlierInstallFolder);
// The language recorded by the installation in `folder` (its config.ini),
// loaded; the index it settled on.
int InstalledLanguageIndex(SkinUI::CUIManager& manager, const std::wstring& folder);
// The code of the list's entry for the package's "-inslang="; empty without
// the list or for an entry outside the table.
std::wstring PackageLanguageCode(SkinUI::CUIManager& manager);
