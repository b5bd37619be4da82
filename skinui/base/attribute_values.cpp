/*
 * Converts attribute texts with wcstol, wcstod and wcstoul. The list readers move one cursor
 * through the text, and rectangles and sizes are read as four- and two-item integer lists.
 */
#include "skinui/base/attribute_values.h"

#include <stdlib.h>
#include <wchar.h>

namespace SkinUI {

namespace {

// The next value starts one character after the previous one ended, but
// never beyond the terminator: a short list must not read past its text.
const wchar_t* NextStart(wchar_t* end) { return *end ? end + 1 : end; }

}  // namespace

int AttributeInt(const wchar_t* value) { return value ? static_cast<int>(wcstol(value, nullptr, 10)) : 0; }

void AttributeIntList(const wchar_t* value, int* out, int count) {
  // A null text is read as empty, so every value becomes 0.
  const wchar_t* p = value ? value : L"";
  for (int i = 0; i < count; ++i) {
    wchar_t* end = nullptr;
    out[i] = static_cast<int>(wcstol(p, &end, 10));
    // Example: "1,2" read as three values gives 1 and 2; the cursor then rests on the terminator,
    // and the third value is 0.
    p = NextStart(end);
  }
}

void AttributeDoubleList(const wchar_t* value, double* out, int count) {
  const wchar_t* p = value ? value : L"";
  for (int i = 0; i < count; ++i) {
    wchar_t* end = nullptr;
    out[i] = wcstod(p, &end);
    p = NextStart(end);
  }
}

RECT AttributeRect(const wchar_t* value) {
  int v[4] = {};
  AttributeIntList(value, v, 4);
  return RECT{v[0], v[1], v[2], v[3]};
}

SIZE AttributeSize(const wchar_t* value) {
  int v[2] = {};
  AttributeIntList(value, v, 2);
  return SIZE{v[0], v[1]};
}

DWORD AttributeColor(const wchar_t* value, bool skipBlanks) {
  if (!value) return 0;
  if (skipBlanks) {
    while (*value > 0 && *value <= L' ') ++value;
  }
  // Example: "#FF0000" is read from "FF0000" and gives 0xFF0000.
  if (*value == L'#') ++value;
  return static_cast<DWORD>(wcstoul(value, nullptr, 16));
}

bool AttributeIsTrue(const wchar_t* value) { return AttributeIs(value, L"true"); }

bool AttributeIs(const wchar_t* value, const wchar_t* text) { return value && wcscmp(value, text) == 0; }

}  // namespace SkinUI
