/*
 * Keeps the strings in one function-local map that Add fills and Get reads. ReplaceTokens copies
 * text one character at a time and puts table entries in place of the tokens.
 */
#include "skinui/base/language_strings.h"

#include <cwchar>
#include <string>
#include <unordered_map>

namespace SkinUI {
namespace LanguageStrings {
namespace {

std::unordered_map<int, std::wstring>& Table() {
  static std::unordered_map<int, std::wstring> table;
  return table;
}

}  // namespace

// Adding an id again replaces its text. A null text is stored as empty, so Get then gives an empty
// string, not null.
void Add(int id, const wchar_t* text) { Table()[id] = text ? text : L""; }

const wchar_t* Get(int id) {
  const auto& table = Table();
  auto it = table.find(id);
  return it == table.end() ? nullptr : it->second.c_str();
}

void RemoveAll() { Table().clear(); }

CUIString ReplaceTokens(const wchar_t* text) {
  std::wstring out;
  const wchar_t* p = text ? text : L"";
  while (*p) {
    if (p[0] == L'%' && p[1] == L'{') {
      const wchar_t* digits = p + 2;
      const wchar_t* q = digits;
      while (*q >= L'0' && *q <= L'9') ++q;
      // More than nine digits cannot be an id of the table.
      if (*q == L'}' && q > digits && q - digits <= 9) {
        // Example: "%{12}x" with 12 known copies the entry and goes on at "x". An unknown id,
        // "%{}" or a missing brace falls through and copies "%" as it is.
        const wchar_t* replacement = Get(std::wcstol(digits, nullptr, 10));
        if (replacement) {
          out += replacement;
          p = q + 1;
          continue;
        }
      }
    }
    out += *p++;
  }
  return CUIString(out.c_str(), static_cast<int>(out.size()));
}

}  // namespace LanguageStrings
}  // namespace SkinUI
