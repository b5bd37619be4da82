#pragma once
// How skin attribute texts become numbers, the C runtime's way: integers and
// lists by decimal conversion, colours by hexadecimal conversion, booleans by
// the exact text "true". Malformed numbers give what the conversions give
// (usually 0).
#include <windows.h>

namespace SkinUI {

// wcstol on the whole text.
int AttributeInt(const wchar_t* value);

// Reads up to `count` integers; each next one starts one character after the
// previous one ended, so any single separator works. Past the end of the
// text the remaining values are 0.
void AttributeIntList(const wchar_t* value, int* out, int count);
void AttributeDoubleList(const wchar_t* value, double* out, int count);
RECT AttributeRect(const wchar_t* value);
SIZE AttributeSize(const wchar_t* value);

// Hexadecimal ARGB after an optional "#" ("0x" is accepted by the
// conversion). With skipBlanks, whitespace before the "#" is skipped too;
// without it a blank before "#" gives 0.
DWORD AttributeColor(const wchar_t* value, bool skipBlanks);

bool AttributeIsTrue(const wchar_t* value);
bool AttributeIs(const wchar_t* value, const wchar_t* text);  // exact, case-sensitive

}  // namespace SkinUI
