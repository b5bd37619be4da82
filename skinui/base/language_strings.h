#pragma once
// The process-wide table of language strings a skin's texts refer to with
// "%{n}" tokens. UI thread only, no locks.
#include "skinui/base/ui_string.h"

namespace SkinUI {
namespace LanguageStrings {

void Add(int id, const wchar_t* text);
const wchar_t* Get(int id);  // null when unknown
void RemoveAll();
// "%{n}" tokens whose number is a known id; unknown ones stay.
CUIString ReplaceTokens(const wchar_t* text);

}  // namespace LanguageStrings
}  // namespace SkinUI
