// The control's attribute table and the name="value" list reader.
#include <wchar.h>

#include "skinui/base/attribute_values.h"
#include "skinui/core/control.h"
#include "skinui/base/saturating.h"

namespace SkinUI {

// Null names are ignored and a null value is read as an empty string; the chain matches the name
// against each known attribute in turn, and any name it does not know is kept through
// AddCustomAttribute instead of being dropped.
void CControlUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return;
  if (!value) value = L"";
  if (AttributeIs(name, L"pos")) {
    // The rect sets the position from its left and top and the size from the differences: left 10,
    // top 20, right 110, bottom 70 gives the point (10,20), width 100 and height 50.
    RECT rc = AttributeRect(value);
    SetFixedXY(SIZE{rc.left, rc.top});
    SetFixedWidth(SatSub(rc.right, rc.left));
    SetFixedHeight(SatSub(rc.bottom, rc.top));
  } else if (AttributeIs(name, L"padding")) {
    SetPadding(AttributeRect(value));
  } else if (AttributeIs(name, L"bkcolor") || AttributeIs(name, L"bkcolor1")) {
    // "bkcolor" and "bkcolor1" set the same first background colour.
    SetBkColor(AttributeColor(value, true));
  } else if (AttributeIs(name, L"bkcolor2")) {
    SetBkColor2(AttributeColor(value, true));
  } else if (AttributeIs(name, L"bkcolor3")) {
    SetBkColor3(AttributeColor(value, true));
  } else if (AttributeIs(name, L"bordercolor")) {
    SetBorderColor(AttributeColor(value, false));
  } else if (AttributeIs(name, L"focusbordercolor")) {
    SetFocusBorderColor(AttributeColor(value, false));
  } else if (AttributeIs(name, L"colorhsl")) {
    SetColorHsl(AttributeIsTrue(value));
  } else if (AttributeIs(name, L"bordersize")) {
    // A comma makes it a list of the four sides.
    if (wcschr(value, L',')) {
      SetBorderSize(AttributeRect(value));
    } else {
      SetBorderSize(AttributeInt(value));
    }
  } else if (AttributeIs(name, L"borderstyle")) {
    SetBorderStyle(AttributeInt(value));
  } else if (AttributeIs(name, L"borderround")) {
    SetBorderRound(AttributeSize(value));
  } else if (AttributeIs(name, L"bkimage")) {
    SetBkImage(value);
  } else if (AttributeIs(name, L"width")) {
    SetFixedWidth(AttributeInt(value));
  } else if (AttributeIs(name, L"height")) {
    SetFixedHeight(AttributeInt(value));
  } else if (AttributeIs(name, L"minwidth")) {
    SetMinWidth(AttributeInt(value));
  } else if (AttributeIs(name, L"minheight")) {
    SetMinHeight(AttributeInt(value));
  } else if (AttributeIs(name, L"maxwidth")) {
    SetMaxWidth(AttributeInt(value));
  } else if (AttributeIs(name, L"maxheight")) {
    SetMaxHeight(AttributeInt(value));
  } else if (AttributeIs(name, L"name")) {
    SetName(value);
  } else if (AttributeIs(name, L"text")) {
    SetText(value);
  } else if (AttributeIs(name, L"tooltip")) {
    SetToolTip(value);
  } else if (AttributeIs(name, L"userdata")) {
    SetUserData(value);
  } else if (AttributeIs(name, L"tag")) {
    // Going through LONG_PTR sign-extends the int first, so -1 becomes a tag with every bit set
    // rather than only the low 32.
    SetTag(static_cast<UINT_PTR>(static_cast<LONG_PTR>(AttributeInt(value))));
  } else if (AttributeIs(name, L"enabled")) {
    SetEnabled(AttributeIsTrue(value));
  } else if (AttributeIs(name, L"mouse")) {
    SetMouseEnabled(AttributeIsTrue(value));
  } else if (AttributeIs(name, L"keyboard")) {
    SetKeyboardEnabled(AttributeIsTrue(value));
  } else if (AttributeIs(name, L"visible")) {
    SetVisible(AttributeIsTrue(value));
  } else if (AttributeIs(name, L"float")) {
    // Four numbers are the float percents; anything else is the flag.
    if (wcschr(value, L',')) {
      // Zero-filled so that a list with fewer than four numbers leaves the rest at 0.
      double v[4] = {};
      AttributeDoubleList(value, v, 4);
      SetFloatPercent(FloatPercent{v[0], v[1], v[2], v[3]});
      // Giving percents also turns floating on, whatever the flag was.
      SetFloat(true);
    } else {
      SetFloat(AttributeIsTrue(value));
    }
  } else if (AttributeIs(name, L"shortcut")) {
    // Only the first character counts; an empty value gives the terminating zero.
    SetShortcut(value[0]);
  } else if (AttributeIs(name, L"menu")) {
    SetContextMenuUsed(AttributeIsTrue(value));
  } else if (AttributeIs(name, L"virtualwnd")) {
    SetVirtualWnd(value);
  } else {
    AddCustomAttribute(name, value);
  }
}

// Reads items of the form name="value" and passes each to SetAttribute as it is read. It stops
// silently at the first malformed item, and the items before it stay applied.
void CControlUI::ApplyAttributeList(const wchar_t* list) {
  if (!list) return;
  const wchar_t* p = list;
  while (*p) {
    const wchar_t* nameStart = p;
    while (*p && *p != L'=') ++p;
    // The name is built before the '=' check, so a list that begins with '=' yields an empty name.
    CUIString name(nameStart, static_cast<int>(p - nameStart));
    // The quote must follow '=' directly: a space around '=' or an unquoted value ends the list.
    if (*p != L'=' || p[1] != L'"') return;
    p += 2;
    const wchar_t* valueStart = p;
    while (*p && *p != L'"') ++p;
    // A value has no escape, so it cannot contain a double quote; an unclosed quote drops that
    // item.
    if (*p != L'"') return;
    CUIString value(valueStart, static_cast<int>(p - valueStart));
    SetAttribute(name, value);
    ++p;
    // Items are separated by exactly one space; anything else ends the list.
    if (*p != L' ' || p[1] == L' ') return;
    ++p;
  }
}

}  // namespace SkinUI
