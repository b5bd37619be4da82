#pragma once
// The font face each interface language is shown in: the one its users'
// Windows has for its script (Microsoft YaHei for Simplified Chinese,
// Microsoft JhengHei for Traditional, Yu Gothic UI or Meiryo for Japanese,
// Malgun Gothic for Korean, Segoe UI for the Latin languages), the next of
// its list when one is absent, the first when none is there (the system's
// font mapper then picks a face with the script).
#include <windows.h>

#include <string>

namespace SkinUI {
class CUIManager;
}

// The faces of a language index, best first; empty for an index outside the
// table.
const wchar_t* const* LanguageFontFaces(int index, int* count);
// The face to use for a language on this system (above); `dc` answers which
// faces exist.
std::wstring LanguageFontFace(int index, HDC dc);
// Gives every font of the window (and its default font) the language's
// face, keeping size and style.
void ApplyLanguageFonts(SkinUI::CUIManager& manager, int index);
