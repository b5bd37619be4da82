/*
 * Turns an image attribute string into an ImageAttribute: ParseImageAttribute walks the text as
 * key='value' pairs, and Apply stores each non-empty value in the field its key picks, ignoring
 * unknown keys. The name starts as the whole text, so a bare name with no pairs keeps it. Pairs
 * are applied in order, so a later key overwrites an earlier one that sets the same field.
 */
#include "skinui/render/image_attribute.h"

#include <cwchar>

#include "skinui/base/attribute_values.h"
#include "skinui/render/renderer.h"

namespace SkinUI {
namespace {

// Control characters and space (1 to 32) count as blank but the terminator does not, so SkipBlanks
// always stops at '\0'.
bool IsBlank(wchar_t c) { return c > 0 && c <= 32; }

const wchar_t* SkipBlanks(const wchar_t* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

void Apply(const CUIString& key, const CUIString& value, ImageAttribute& out) {
  if (key == L"file") {
    out.name = value;
  } else if (key == L"res") {
    out.name = value;
    out.typed = true;
  } else if (key == L"restype") {
    out.resourceType = value;
  } else if (key == L"color") {
    // A colour takes its value as the name and fixes the type to the renderer's colour type,
    // unless a later restype replaces it.
    out.name = value;
    out.resourceType = CRenderer::kColorType;
    out.typed = true;
  } else if (key == L"dest") {
    out.dest = AttributeRect(value);
  } else if (key == L"source") {
    out.source = AttributeRect(value);
  } else if (key == L"corner" || key == L"scale9") {
    out.corners = AttributeRect(value);
  } else if (key == L"mask") {
    out.mask = AttributeColor(value, false);
  } else if (key == L"fade") {
    // Out of range values are held at the nearest end rather than wrapped
    // round a byte (300 would otherwise draw at 44).
    const long fade = wcstol(value, nullptr, 10);
    out.fade = static_cast<BYTE>(fade < 0 ? 0 : fade > 255 ? 255 : fade);
  } else if (key == L"hole") {
    out.hole = AttributeIsTrue(value);
  } else if (key == L"xtiled") {
    out.tiledX = AttributeIsTrue(value);
  } else if (key == L"ytiled") {
    out.tiledY = AttributeIsTrue(value);
  } else if (key == L"hsl") {
    out.useHsl = AttributeIsTrue(value);
  }
}

}  // namespace

ImageAttribute ParseImageAttribute(const wchar_t* text) {
  ImageAttribute out;
  out.name = text;
  const wchar_t* p = text ? text : L"";
  for (;;) {
    p = SkipBlanks(p);
    const wchar_t* keyStart = p;
    while (*p != L'\0' && *p != L'=' && !IsBlank(*p)) ++p;
    const CUIString key(keyStart, static_cast<int>(p - keyStart));
    p = SkipBlanks(p);
    // A bare name such as "res\a.png" has no '=' and stops here, leaving the name as the whole
    // text.
    if (*p != L'=') break;
    p = SkipBlanks(p + 1);
    if (*p != L'\'') break;
    const wchar_t* valueStart = ++p;
    while (*p != L'\0' && *p != L'\'') ++p;
    if (*p != L'\'') break;
    const CUIString value(valueStart, static_cast<int>(p - valueStart));
    // An empty value such as fade='' is passed over, so the field keeps its default.
    if (!value.IsEmpty()) Apply(key, value, out);
    ++p;
    // Only a plain space may follow the closing apostrophe; the end of the text, a tab or any
    // other character ends the loop.
    if (*p != L' ') break;
    ++p;
  }
  return out;
}

}  // namespace SkinUI
