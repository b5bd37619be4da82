// A control's attribute table and the attribute list reader, without a
// window: what each skin text turns into.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "skinui/core/control.h"

using namespace SkinUI;

namespace {

// One row of the attribute table: a label that also becomes the generated test's name, the skin
// text to apply, and the expectations run on the control afterwards.
struct AttributeCase {
  const char* what;
  // The same row text is parsed as a whole attribute list by ApplyAttributeList, so it may hold
  // several name="value" pairs separated by single spaces.
  const wchar_t* list;  // applied to a fresh control
  std::function<void(CControlUI&)> check;
};

// Each row of kCases becomes its own test instance through the INSTANTIATE_TEST_SUITE_P call
// below, so one failing row does not hide the others.
class ControlAttribute : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(ControlAttribute, Applies) {
  CControlUI control;
  // Every case starts from a default-constructed control, so any getter the list does not touch
  // reports the defaults checked in the "default limits" row.
  control.ApplyAttributeList(GetParam().list);
  GetParam().check(control);
}

// Parameter names may hold only letters, digits and underscores, so every other character of the
// label becomes '_'; "bkcolor with 0x" turns into "bkcolor_with_0x".
std::string Name(const ::testing::TestParamInfo<AttributeCase>& info) {
  std::string name;
  // The cast to unsigned char keeps isalnum defined for bytes above 127.
  for (const char* p = info.param.what; *p; ++p) name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

// Rows run independently; the order here only affects the order of the generated tests.
const AttributeCase kCases[] = {
    {"bkcolor with hash", L"bkcolor=\"#FFF5F5F5\"",
     [](CControlUI& c) { EXPECT_EQ(0xFFF5F5F5u, c.GetBkColor()); }},
    {"bkcolor with 0x", L"bkcolor=\"0xFFF5FAFE\"",
     [](CControlUI& c) { EXPECT_EQ(0xFFF5FAFEu, c.GetBkColor()); }},
    {"bkcolor with blanks before the hash", L"bkcolor=\"  #FF102030\"",
     [](CControlUI& c) { EXPECT_EQ(0xFF102030u, c.GetBkColor()); }},
    {"bkcolor1 2 3", L"bkcolor1=\"#FF000001\" bkcolor2=\" #FF000002\" bkcolor3=\"0xFF000003\"",
     [](CControlUI& c) {
       // The plain bkcolor attribute fills the first background colour; bkcolor2 and bkcolor3 have
       // their own getters, and bkcolor2 accepts a blank before the hash just as bkcolor does.
       EXPECT_EQ(0xFF000001u, c.GetBkColor());
       EXPECT_EQ(0xFF000002u, c.GetBkColor2());
       EXPECT_EQ(0xFF000003u, c.GetBkColor3());
     }},
    {"bordercolor with hash and 0x", L"bordercolor=\"#FF0000FF\" focusbordercolor=\"0xFF00FF00\"",
     [](CControlUI& c) {
       EXPECT_EQ(0xFF0000FFu, c.GetBorderColor());
       EXPECT_EQ(0xFF00FF00u, c.GetFocusBorderColor());
     }},
    {"bordercolor with a blank before the hash is 0", L"bordercolor=\" #FF0000FF\" focusbordercolor=\" #FF0000FF\"",
     [](CControlUI& c) {
       // The border colours differ from the background colours here: a blank before the hash
       // leaves them at 0 instead of being skipped.
       EXPECT_EQ(0u, c.GetBorderColor());
       EXPECT_EQ(0u, c.GetFocusBorderColor());
     }},
    {"malformed colour is 0", L"bkcolor=\"#zz\"", [](CControlUI& c) { EXPECT_EQ(0u, c.GetBkColor()); }},
    {"negative width leaves it unchanged", L"width=\"7\" width=\"-5\" height=\"3\" height=\"-1\"",
     [](CControlUI& c) {
       // A known attribute given twice is applied twice; the second width, -5, is rejected, so 7
       // stays. Height follows the same rule: 3, then -1 is ignored.
       EXPECT_EQ(7, c.GetFixedWidth());
       EXPECT_EQ(3, c.GetFixedHeight());
     }},
    {"maximum below minimum reports the minimum", L"minwidth=\"50\" maxwidth=\"20\" minheight=\"5\" maxheight=\"4\"",
     [](CControlUI& c) {
       // With maxwidth 20 below minwidth 50, the maximum getter reports 50, and the stored minimum
       // is unchanged.
       EXPECT_EQ(50, c.GetMaxWidth());
       EXPECT_EQ(5, c.GetMaxHeight());
       EXPECT_EQ(50, c.GetMinWidth());
     }},
    {"default limits", L"", [](CControlUI& c) {
       // These are the values of a control that no attribute has touched.
       EXPECT_EQ(9999, c.GetMaxWidth());
       EXPECT_EQ(0, c.GetMinHeight());
       EXPECT_EQ(300, c.GetToolTipWidth());
       EXPECT_TRUE(c.IsVisible());
       EXPECT_TRUE(c.IsMouseEnabled());
       EXPECT_FALSE(c.IsFloat());
     }},
    {"pos with zero height", L"pos=\"0,0,10,0\"", [](CControlUI& c) {
       // pos reads left, top, right, bottom: width = 10 - 0 = 10 and height = 0 - 0 = 0, which is
       // accepted because it is not negative.
       EXPECT_EQ(10, c.GetFixedWidth());
       EXPECT_EQ(0, c.GetFixedHeight());
       EXPECT_EQ(0, c.GetFixedXY().cx);
     }},
    {"pos with any single separator", L"pos=\"1 2;5x9\"", [](CControlUI& c) {
       // Any single character between numbers separates them: x 1, y 2, width 5 - 1 = 4, height 9
       // - 2 = 7.
       EXPECT_EQ(1, c.GetFixedXY().cx);
       EXPECT_EQ(2, c.GetFixedXY().cy);
       EXPECT_EQ(4, c.GetFixedWidth());
       EXPECT_EQ(7, c.GetFixedHeight());
     }},
    {"short pos reads no further than its text", L"pos=\"3,4\"", [](CControlUI& c) {
       // Missing right and bottom read as 0, so width would be 0 - 3 = -3, which is rejected,
       // leaving the default 0.
       EXPECT_EQ(3, c.GetFixedXY().cx);
       EXPECT_EQ(4, c.GetFixedXY().cy);
       EXPECT_EQ(0, c.GetFixedWidth()) << "negative width ignored";
     }},
    {"padding", L"padding=\"1,2,3,4\"", [](CControlUI& c) {
       // padding takes four numbers in left, top, right, bottom order.
       RECT p = c.GetPadding();
       EXPECT_EQ(1, p.left);
       EXPECT_EQ(2, p.top);
       EXPECT_EQ(3, p.right);
       EXPECT_EQ(4, p.bottom);
     }},
    {"one border size for all sides", L"bordersize=\"2\"", [](CControlUI& c) {
       // A single number is applied to every side.
       RECT b = c.GetBorderSize();
       EXPECT_EQ(2, b.left);
       EXPECT_EQ(2, b.bottom);
     }},
    {"border size per side", L"bordersize=\"0,0,0,1\" borderround=\"3,4\" borderstyle=\"2\"", [](CControlUI& c) {
       // With four numbers each side is set separately; here only the bottom is 1.
       RECT b = c.GetBorderSize();
       EXPECT_EQ(0, b.left);
       EXPECT_EQ(0, b.right);
       EXPECT_EQ(1, b.bottom);
       // borderround's two numbers become the cx and cy of the corner size.
       EXPECT_EQ(3, c.GetBorderRound().cx);
       EXPECT_EQ(4, c.GetBorderRound().cy);
       EXPECT_EQ(2, c.GetBorderStyle());
     }},
    {"tooltip line breaks", L"tooltip=\"one<n>two<n>\"",
     [](CControlUI& c) { EXPECT_STREQ(L"one\r\ntwo\r\n", c.GetToolTip()); }},
    {"booleans are the exact text true", L"enabled=\"TRUE\" mouse=\"false\" keyboard=\"1\" menu=\"true\" colorhsl=\"true\"",
     [](CControlUI& c) {
       // Only the exact lowercase text true counts as true: "TRUE" turns enabled off and "1" turns
       // keyboard off, so any other text switches the flag off instead of leaving its default.
       EXPECT_FALSE(c.IsEnabled());
       EXPECT_FALSE(c.IsMouseEnabled());
       EXPECT_FALSE(c.IsKeyboardEnabled());
       EXPECT_TRUE(c.IsContextMenuUsed());
       EXPECT_TRUE(c.IsColorHsl());
     }},
    {"visible false", L"visible=\"false\"", [](CControlUI& c) { EXPECT_FALSE(c.IsVisible()); }},
    {"float flag", L"float=\"true\"", [](CControlUI& c) { EXPECT_TRUE(c.IsFloat()); }},
    {"float percents turn float on", L"float=\"0.5,0.25,1,0\"", [](CControlUI& c) {
       // A float value holding numbers is read as left, top, right, bottom fractions and also
       // turns float on.
       EXPECT_TRUE(c.IsFloat());
       EXPECT_DOUBLE_EQ(0.5, c.GetFloatPercent().left);
       EXPECT_DOUBLE_EQ(0.25, c.GetFloatPercent().top);
       EXPECT_DOUBLE_EQ(1, c.GetFloatPercent().right);
     }},
    {"texts", L"name=\"okBtn\" text=\"OK\" userdata=\"u\" shortcut=\"Qx\" tag=\"42\" virtualwnd=\"page\"",
     [](CControlUI& c) {
       // shortcut keeps only the first character of its text, and tag is read as an unsigned
       // number.
       EXPECT_STREQ(L"okBtn", c.GetName());
       EXPECT_STREQ(L"OK", c.GetText());
       EXPECT_STREQ(L"u", c.GetUserData());
       EXPECT_EQ(L'Q', c.GetShortcut());
       EXPECT_EQ(42u, c.GetTag());
       EXPECT_STREQ(L"page", c.GetVirtualWnd());
     }},
    {"unknown names are custom attributes, the first value stays",
     L"hotborercolor=\"#FF000000\" hotborercolor=\"#FFFFFFFF\" Width=\"5\"", [](CControlUI& c) {
       // A name the control does not know is stored as a custom attribute; a later value for the
       // same name is ignored, so the first one is kept.
       EXPECT_STREQ(L"#FF000000", c.GetCustomAttribute(L"hotborercolor"));
       // "Width" with a capital is not the width attribute, so it lands among the custom
       // attributes and the fixed width stays 0.
       EXPECT_STREQ(L"5", c.GetCustomAttribute(L"Width")) << "names are case-sensitive";
       EXPECT_EQ(0, c.GetFixedWidth());
       // A name that was never stored gives nullptr, not an empty string.
       EXPECT_EQ(nullptr, c.GetCustomAttribute(L"other"));
     }},
    {"empty custom value is not stored", L"extra=\"\"",
     [](CControlUI& c) { EXPECT_EQ(nullptr, c.GetCustomAttribute(L"extra")); }},
    {"two spaces end the list after the first item", L"width=\"5\"  height=\"6\"", [](CControlUI& c) {
       // Two spaces end parsing after the first pair: height keeps its default and the leftover
       // text is not stored as a custom attribute either.
       EXPECT_EQ(5, c.GetFixedWidth());
       EXPECT_EQ(0, c.GetFixedHeight());
       EXPECT_EQ(nullptr, c.GetCustomAttribute(L" height"));
     }},
    {"no quote after the equals sign ends the list", L"width=5 height=\"6\"",
     [](CControlUI& c) { EXPECT_EQ(0, c.GetFixedWidth()); }},
    {"unterminated value ends the list", L"width=\"5\" height=\"6",
     [](CControlUI& c) {
       // The pair before the unterminated value is already applied; the unfinished one is dropped.
       EXPECT_EQ(5, c.GetFixedWidth());
       EXPECT_EQ(0, c.GetFixedHeight());
     }},
    {"any other separator ends the list", L"width=\"5\",height=\"6\"",
     [](CControlUI& c) { EXPECT_EQ(0, c.GetFixedHeight()); }},
    {"name without value ends the list", L"width", [](CControlUI& c) { EXPECT_EQ(0, c.GetFixedWidth()); }},
};

// Name turns each row's label into the instance name shown in test output.
INSTANTIATE_TEST_SUITE_P(Table, ControlAttribute, ::testing::ValuesIn(kCases), Name);

TEST(ControlAttributes, CustomAttributesThroughTheirOwnCall) {
  CControlUI control;
  // Adding a second value under an existing key keeps the first, and an empty or null name or a
  // null value is ignored.
  control.AddCustomAttribute(L"key", L"one");
  control.AddCustomAttribute(L"key", L"two");
  control.AddCustomAttribute(L"", L"x");
  control.AddCustomAttribute(nullptr, L"x");
  control.AddCustomAttribute(L"k2", nullptr);
  EXPECT_STREQ(L"one", control.GetCustomAttribute(L"key"));
  EXPECT_EQ(nullptr, control.GetCustomAttribute(L"k2"));
  // RemoveCustomAttribute returns true for a key that was present, after which the lookup gives
  // nullptr.
  EXPECT_TRUE(control.RemoveCustomAttribute(L"key"));
  EXPECT_EQ(nullptr, control.GetCustomAttribute(L"key"));
}

TEST(ControlAttributes, NullInputsAreHarmless) {
  CControlUI control;
  // Null lists, names and values leave the control unchanged, and SetText(nullptr) stores empty
  // text rather than null.
  control.ApplyAttributeList(nullptr);
  control.SetAttribute(nullptr, L"x");
  control.SetAttribute(L"width", nullptr);
  control.SetAttribute(L"pos", nullptr);
  control.SetText(nullptr);
  EXPECT_STREQ(L"", control.GetText());
  EXPECT_EQ(0, control.GetFixedWidth());
}

TEST(ControlBasics, ClassInterfaceAndRelativePosition) {
  CControlUI control;
  // GetInterface returns the control itself for its own class name and nullptr for another class's
  // name.
  EXPECT_STREQ(L"Control", control.GetClass());
  EXPECT_EQ(&control, control.GetInterface(L"Control"));
  EXPECT_EQ(nullptr, control.GetInterface(L"Button"));
  EXPECT_EQ(0u, control.GetControlFlags());
  // Activate succeeds while enabled and fails once the control is disabled.
  EXPECT_TRUE(control.Activate());
  control.SetEnabled(false);
  EXPECT_FALSE(control.Activate());
  // CUIRect(5, 6, 3, 2) has right 3 left of left 5 and bottom 2 above top 6; SetPos raises right
  // to 5 and bottom to 6, giving an empty rectangle rather than an inverted one.
  control.SetPos(CUIRect(5, 6, 3, 2));
  EXPECT_EQ(5, control.GetPos().right) << "right never left of left";
  EXPECT_EQ(6, control.GetPos().bottom);
  EXPECT_TRUE(control.GetRelativePos().IsNull()) << "no parent";
  // Move shifts the position by the given size: x 5 + 10 = 15, y 6 + 1 = 7.
  control.Move(SIZE{10, 1});
  EXPECT_EQ(15, control.GetX());
  EXPECT_EQ(7, control.GetY());
  // A control with no fixed size estimates a width of 0 whatever space is offered.
  CUISize estimate = control.EstimateSize(SIZE{100, 100});
  EXPECT_EQ(0, estimate.cx);
}

}  // namespace
