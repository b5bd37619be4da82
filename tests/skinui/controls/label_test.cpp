// The label: its style attributes, its measure and the cache in front of it,
// its text placement compared with DrawTextW, and the GDI+ effect text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "skinui/controls/button.h"
#include "skinui/controls/label.h"
#include "skinui/controls/option.h"
#include "skinui/controls/progress.h"
#include "tests/skinui/core/test_window.h"

namespace {

using ControlsTest::SkinFolderTest;
using RenderTest::Canvas;
using SkinUI::CLabelUI;

// One row of the style table: the same attribute list is applied to a fresh label and to a fresh
// button, and each must end with its own expected DrawText flags.
struct StyleCase {
  const char* what;
  const wchar_t* attributes;
  UINT label;   // the label's style after the attributes
  UINT button;  // the same attributes on a button
};

// Read as DrawText flags, a label starts at DT_SINGLELINE | DT_VCENTER (0x24) and a button adds
// DT_CENTER (0x25). valign="center" changes nothing, top drops DT_VCENTER (0x20) and bottom swaps
// it for DT_BOTTOM (0x28). Multiline swaps DT_SINGLELINE for DT_WORDBREAK (0x14), and turning
// multiline off brings DT_SINGLELINE back but keeps DT_WORDBREAK (0x34). A later attribute
// overrides an earlier one, and DT_END_ELLIPSIS is set only for the exact lower-case true.
const StyleCase kStyleCases[] = {
    {"defaults", L"", 0x24, 0x25},
    {"center", L"align=\"center\"", 0x25, 0x25},
    {"right", L"align=\"right\"", 0x26, 0x26},
    {"center then left", L"align=\"center\" align=\"left\"", 0x24, 0x24},
    {"valign center names no known word", L"valign=\"center\"", 0x24, 0x25},
    {"top", L"valign=\"top\"", 0x20, 0x21},
    {"bottom", L"valign=\"bottom\"", 0x28, 0x29},
    {"multiline", L"multiline=\"true\"", 0x14, 0x15},
    {"multiline off again keeps the word break", L"multiline=\"true\" multiline=\"false\"", 0x34, 0x35},
    {"end ellipsis", L"endellipsis=\"true\"", 0x8024, 0x8025},
    {"end ellipsis only for the exact true", L"endellipsis=\"true\" endellipsis=\"TRUE\"", 0x24, 0x25},
};

class LabelStyle : public ::testing::TestWithParam<StyleCase> {};

// Label and button are checked with separate EXPECTs, so a wrong label row still reports the
// button's result as well.
TEST_P(LabelStyle, AttributesSetTheDrawTextFlags) {
  CLabelUI label;
  label.ApplyAttributeList(GetParam().attributes);
  EXPECT_EQ(GetParam().label, label.GetTextStyle()) << GetParam().what;
  SkinUI::CButtonUI button;
  button.ApplyAttributeList(GetParam().attributes);
  // Button rows differ from label rows only in the button's own centring. The "center then left"
  // row shows that align="left" clears that centring too.
  EXPECT_EQ(GetParam().button, button.GetTextStyle()) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Table, LabelStyle, ::testing::ValuesIn(kStyleCases));

// A check box answers GetInterface for its own class and for each ancestor in the loop, but gives
// null for the unrelated Progress class.
TEST(LabelClass, InterfaceQueriesWalkUpTheClassTree) {
  SkinUI::CCheckBoxUI box;
  EXPECT_STREQ(L"CheckBox", box.GetClass());
  for (const wchar_t* name : {L"CheckBox", L"Option", L"Button", L"Label", L"Control"}) {
    EXPECT_NE(nullptr, box.GetInterface(name)) << static_cast<const void*>(name);
  }
  EXPECT_EQ(nullptr, box.GetInterface(L"Progress"));
  SkinUI::CProgressUI progress;
  // A progress bar is reachable as a Label but not as a Button.
  EXPECT_NE(nullptr, progress.GetInterface(L"Label"));
  EXPECT_EQ(nullptr, progress.GetInterface(L"Button"));
  // This height and these text flags are the progress bar's construction defaults, set without any
  // attribute.
  EXPECT_EQ(12, progress.GetFixedHeight());
  EXPECT_EQ(static_cast<UINT>(DT_CENTER | DT_SINGLELINE), progress.GetTextStyle());
}

// A name SetAttribute does not recognise is stored as a custom attribute. This includes
// misspellings and names that differ from a known one only in case. Such a name never reaches the
// real property.
TEST(LabelAttributes, UnknownNamesBecomeCustomAttributes) {
  SkinUI::CProgressUI progress;
  progress.SetAttribute(L"isstretchfore", L"false");
  SkinUI::CButtonUI button;
  button.SetAttribute(L"hotborercolor", L"#FF000000");
  button.SetAttribute(L"TextColor", L"#FF123456");  // names are case-sensitive
  EXPECT_STREQ(L"false", progress.GetCustomAttribute(L"isstretchfore"));
  EXPECT_STREQ(L"#FF000000", button.GetCustomAttribute(L"hotborercolor"));
  // A text colour of zero means it was never set: the differently cased name above did not reach
  // it.
  EXPECT_EQ(0u, button.GetTextColor());
  // The 0x-prefixed hex form is accepted here, just as the # form is in the placement tests.
  button.SetAttribute(L"textcolor", L"0xFF123456");
  EXPECT_EQ(0xFF123456u, button.GetTextColor());
}

// Lets a test change the text behind the measure's back, to see whether the
// cached measure is answered.
class ProbeLabel : public CLabelUI {
 public:
  // Writes the text_ member directly, bypassing SetText. Whatever SetText does to invalidate the
  // cached measure is therefore skipped.
  void ChangeTextSilently(const wchar_t* text) { text_ = text; }
};

// Font metrics need a window's device context: a real window's manager.
class LabelMeasure : public ::testing::Test {
 protected:
  // Attaches to the real window's manager, so the label can measure with font metrics. It returns
  // the label so that attributes can be applied in the same expression.
  ProbeLabel& Attach(ProbeLabel& label) {
    label.SetManager(&manager(), nullptr, false);
    return label;
  }
  SkinUI::CUIManager& manager() { return window_.manager(); }
  // The tmHeight of the font registered under that index is the line height the measures are
  // checked against.
  int FontHeight(int font) { return manager().GetFontInfo(font)->metrics.tmHeight; }

  SkinUITest::TestWindow window_;
};

// With a 16-pixel Tahoma as font 1, a single line measures tmHeight + 8. The padding 1,3,2,5 adds
// top 3 + bottom 5 = 8 to the height and left 1 + right 2 = 3 to the width.
TEST_F(LabelMeasure, SingleLineHeightIsPaddingPlusFontHeightPlusEight) {
  manager().AddFont(1, L"Tahoma", 16, false, false, false);
  ProbeLabel plain, padded;
  Attach(plain).ApplyAttributeList(L"font=\"1\" text=\"x\"");
  Attach(padded).ApplyAttributeList(L"font=\"1\" text=\"x\" textpadding=\"1,3,2,5\"");
  // Asserted first, so the equalities below compare against a real metric rather than zero.
  ASSERT_GT(FontHeight(1), 0);
  EXPECT_EQ(FontHeight(1) + 8, plain.EstimateSize({400, 400}).cy);
  EXPECT_EQ(FontHeight(1) + 8 + 8, padded.EstimateSize({400, 400}).cy);
  // The width is the text's plus the side paddings.
  EXPECT_EQ(plain.EstimateSize({400, 400}).cx + 3, padded.EstimateSize({400, 400}).cx);
}

// A fixed width and height are answered unchanged, whatever the text and the available size.
TEST_F(LabelMeasure, FixedSizeIsAnsweredAsItIs) {
  ProbeLabel label;
  Attach(label).ApplyAttributeList(L"text=\"a long text here\" width=\"30\" height=\"7\"");
  EXPECT_EQ(30, label.EstimateSize({400, 400}).cx);
  EXPECT_EQ(7, label.EstimateSize({400, 400}).cy);
}

// The cached width survives a change made behind SetText's back. It also survives a smaller
// available size, because a single line ignores that. Only a SetText call measures again.
TEST_F(LabelMeasure, SingleLineMeasureIsCachedUntilTheTextChanges) {
  ProbeLabel label;
  Attach(label).SetText(L"ab");
  const int shortWidth = label.EstimateSize({400, 400}).cx;
  label.ChangeTextSilently(L"a much longer text than before");
  EXPECT_EQ(shortWidth, label.EstimateSize({400, 400}).cx);
  EXPECT_EQ(shortWidth, label.EstimateSize({100, 50}).cx) << "single lines ignore the available size";
  label.SetText(L"a much longer text than before");
  EXPECT_GT(label.EstimateSize({400, 400}).cx, shortWidth);
}

// Changing the font or the textpadding through SetAttribute measures again. A 30-pixel font makes
// the line taller, and a top padding of 10 adds exactly 10 to the height.
TEST_F(LabelMeasure, FontAndPaddingChangesMeasureAgain) {
  manager().AddFont(1, L"Tahoma", 30, false, false, false);
  ProbeLabel label;
  Attach(label).SetText(L"ab");
  const SkinUI::CUISize before = label.EstimateSize({400, 400});
  label.SetAttribute(L"font", L"1");
  EXPECT_GT(label.EstimateSize({400, 400}).cy, before.cy);
  const int height = label.EstimateSize({400, 400}).cy;
  label.SetAttribute(L"textpadding", L"0,10,0,0");
  EXPECT_EQ(height + 10, label.EstimateSize({400, 400}).cy);
}

// A multi-line label's width is the available width, not the text's width. Its height follows the
// number of wrapped lines, so a 60-pixel width gives more lines than a 600-pixel width.
TEST_F(LabelMeasure, MultiLineFollowsTheAvailableWidth) {
  ProbeLabel label;
  Attach(label).ApplyAttributeList(L"multiline=\"true\" text=\"one two three four five six seven eight\"");
  const SkinUI::CUISize wide = label.EstimateSize({600, 400});
  EXPECT_EQ(600, wide.cx);
  const SkinUI::CUISize narrow = label.EstimateSize({60, 400});
  EXPECT_EQ(60, narrow.cx);
  EXPECT_GT(narrow.cy, wide.cy) << "a narrow label breaks into more lines";
  // Same available size: the cached measure stands.
  label.ChangeTextSilently(L"x");
  // Asked again with the same {60, 400}, the label answers the earlier height even though its text
  // is now a single character.
  EXPECT_EQ(narrow.cy, label.EstimateSize({60, 400}).cy);
}

// With no manager the text adds nothing to the measure. The height is only the fixed 8 seen in the
// single-line test, and the width is 0.
TEST_F(LabelMeasure, WithoutManagerOrTextTheMeasureIsPaddingOnly) {
  CLabelUI orphan;
  orphan.SetText(L"text");
  EXPECT_EQ(8, orphan.EstimateSize({100, 100}).cy);
  EXPECT_EQ(0, orphan.EstimateSize({100, 100}).cx);
}

// ---- Text placement against DrawTextW --------------------------------------

struct PlaceCase {
  const char* what;
  const wchar_t* attributes;
  RECT textRect;  // where DrawTextW must draw, in the 200 x 40 item at (0, 0)
  // These are the flags for the reference DrawTextW call. DT_NOPREFIX is always added to them.
  UINT format;
};

// Each row pairs label attributes with the rectangle and flags that make DrawTextW draw
// identically. For example, textpadding 12,4,30,2 shrinks the 200 x 40 item to {12, 4, 200 - 30,
// 40 - 2} = {12, 4, 170, 38}.
const PlaceCase kPlaceCases[] = {
    {"default: left, centred vertically", L"", {0, 0, 200, 40}, DT_SINGLELINE | DT_VCENTER},
    {"center", L"align=\"center\"", {0, 0, 200, 40}, DT_SINGLELINE | DT_VCENTER | DT_CENTER},
    {"right", L"align=\"right\"", {0, 0, 200, 40}, DT_SINGLELINE | DT_VCENTER | DT_RIGHT},
    {"valign center keeps the vertical centring", L"valign=\"center\"", {0, 0, 200, 40}, DT_SINGLELINE | DT_VCENTER},
    {"top", L"valign=\"top\"", {0, 0, 200, 40}, DT_SINGLELINE},
    {"bottom", L"valign=\"bottom\"", {0, 0, 200, 40}, DT_SINGLELINE | DT_BOTTOM},
    {"padding moves the text rectangle", L"textpadding=\"12,4,30,2\" align=\"right\"", {12, 4, 170, 38},
     DT_SINGLELINE | DT_VCENTER | DT_RIGHT},
};

// Derives from SkinFolderTest for Paint and its manager, and from WithParamInterface for the
// table. The TEST_F cases below reuse the same fixture without parameters.
class LabelPlacement : public SkinFolderTest, public ::testing::WithParamInterface<PlaceCase> {};

// The label is painted into one canvas and the same text is drawn with DrawTextW into another. The
// two must then match pixel for pixel.
TEST_P(LabelPlacement, DrawsWhereDrawTextWDraws) {
  Canvas drawn(200, 40, ControlsTest::kWhite), reference(200, 40, ControlsTest::kWhite);
  CLabelUI label;
  label.ApplyAttributeList(GetParam().attributes);
  label.SetAttribute(L"textcolor", L"#FF000000");
  // The ampersand checks that the label draws without prefix processing, matching DT_NOPREFIX in
  // the reference.
  label.SetText(L"Install now & later");
  Paint(label, drawn, {0, 0, 200, 40});
  {
    // GetFont(-1) must give the same font that a label with no font attribute draws with, or every
    // row differs.
    Utils::ScopedSelect font(reference.DC(), manager_.GetFont(-1));
    SetBkMode(reference.DC(), TRANSPARENT);
    RECT rc = GetParam().textRect;
    DrawTextW(reference.DC(), L"Install now & later", -1, &rc, GetParam().format | DT_NOPREFIX);
  }
  EXPECT_EQ(0, drawn.CountDifferences(reference)) << GetParam().what;
  // Some non-white pixels are also required, so two blank canvases cannot pass the comparison.
  EXPECT_GT(drawn.CountOther({0, 0, 200, 40}, ControlsTest::kWhite), 0) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Table, LabelPlacement, ::testing::ValuesIn(kPlaceCases));

// The label centres the wrapped block vertically by itself. The reference reproduces this by
// measuring the block first and offsetting the top of the rectangle.
TEST_F(LabelPlacement, MultiLineTextIsCentredByTheLabel) {
  const wchar_t* text = L"first line\nsecond line";
  Canvas drawn(200, 60, ControlsTest::kWhite), reference(200, 60, ControlsTest::kWhite);
  CLabelUI label;
  label.ApplyAttributeList(L"multiline=\"true\" textcolor=\"#FF000000\"");
  label.SetText(text);
  Paint(label, drawn, {0, 0, 200, 60});
  {
    Utils::ScopedSelect font(reference.DC(), manager_.GetFont(-1));
    SetBkMode(reference.DC(), TRANSPARENT);
    RECT measure = {0, 0, 200, 9999};
    // DT_CALCRECT only measures. The 9999 bottom leaves room for every line, and measure comes
    // back holding the wrapped block's height.
    DrawTextW(reference.DC(), text, -1, &measure, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    const int height = measure.bottom - measure.top;
    ASSERT_LT(height, 60);
    // The top is (60 - height) / 2 with integer division. For example, a 32-pixel block starts at
    // row 14.
    RECT rc = {0, (60 - height) / 2, 200, 60};
    DrawTextW(reference.DC(), text, -1, &rc, DT_WORDBREAK | DT_NOPREFIX);
  }
  EXPECT_EQ(0, drawn.CountDifferences(reference));
  // Nothing in the top rows: DrawTextW alone would have started at 0.
  EXPECT_EQ(0, drawn.CountOther({0, 0, 200, 3}, ControlsTest::kWhite));
}

// A disabled label paints with disabledtextcolor instead of textcolor: red pixels appear and no
// pure blue ones do.
TEST_F(LabelPlacement, DisabledLabelUsesTheDisabledColour) {
  Canvas canvas(120, 30, ControlsTest::kWhite);
  CLabelUI label;
  label.ApplyAttributeList(L"text=\"WWWW\" textcolor=\"#FF0000FF\" disabledtextcolor=\"#FFFF0000\" enabled=\"false\"");
  // Font 1 is named before the manager has it. The test relies on the font being looked up only
  // when Paint runs, after the AddFont call below.
  label.SetAttribute(L"font", L"1");
  manager_.AddFont(1, L"Tahoma", 24, true, false, false);
  Paint(label, canvas, {0, 0, 120, 30});
  EXPECT_GT(canvas.CountOther({0, 0, 120, 30}, ControlsTest::kWhite), 0);
  int red = 0, blue = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 120; ++x) {
      // Alpha is masked off, so only each pixel's RGB is compared with the pure colours.
      const DWORD c = ControlsTest::Rgb(canvas.At(x, y));
      red += c == 0xFF0000;
      blue += c == 0x0000FF;
    }
  }
  EXPECT_GT(red, 0);
  EXPECT_EQ(0, blue);
}

// A label with no text colour of its own reads 0 until it is first painted. It then takes the
// manager's default text colour and disabled colour and keeps them.
TEST_F(LabelPlacement, DefaultColoursComeFromTheManagerAndStay) {
  manager_.SetDefaultFontColor(0xFF112233);
  CLabelUI label;
  label.SetText(L"x");
  EXPECT_EQ(0u, label.GetTextColor());
  Canvas canvas(40, 20, ControlsTest::kWhite);
  Paint(label, canvas, {0, 0, 40, 20});
  EXPECT_EQ(0xFF112233u, label.GetTextColor());
  EXPECT_EQ(manager_.GetDefaultDisabledColor(), label.GetDisabledTextColor());
}

// Face names are kept to the 31 characters GDI takes. A {f} tag with a longer
// face must find the font its first paint made, not make one per paint.
TEST_F(LabelPlacement, MarkupFontWithALongFaceIsMadeOnce) {
  // A label with showhtml set draws its {f} tags, here two tags that share one long face name.
  CLabelUI label;
  label.ApplyAttributeList(L"showhtml=\"true\" textcolor=\"#FF000000\"");
  label.SetText(L"{f ParlomindSansSerifCondensedDisplay 14}long{/f} {f ParlomindSansSerifCondensedDisplay 14 bold}bold{/f}");
  Canvas canvas(200, 30, ControlsTest::kWhite);
  Paint(label, canvas, {0, 0, 200, 30});
  EXPECT_GT(canvas.CountOther({0, 0, 200, 30}, ControlsTest::kWhite), 0);
  // This is the process's GDI object count after the first paint. A thousand more paints must
  // leave it unchanged, so each paint has to find the fonts it made earlier.
  const DWORD before = TestSupport::GdiObjects();
  for (int i = 0; i < 1000; ++i) label.DoPaint(canvas.DC(), SkinUI::CUIRect(0, 0, 200, 30), nullptr);
  EXPECT_EQ(before, TestSupport::GdiObjects());
}

// ---- The GDI+ effect text ---------------------------------------------------

// GDI+ is loaded on first use: only a label whose effect is turned on starts
// it, so a skin without effect text never maps gdiplus.dll.
TEST(LabelEffect, OnlyAnEffectStartsGdiplus) {
  // Each case builds a fresh label from attributes and checks whether GDI+ is running for it.
  // Stroke and shadow alone, or enabledeffect set to false, do not start it.
  const struct {
    const wchar_t* attributes;
    bool running;
  } cases[] = {
      {L"", false},
      {L"text=\"Plain\" showhtml=\"true\"", false},
      {L"enabledeffect=\"false\" enabledstroke=\"true\" enabledshadow=\"true\"", false},
      {L"enabledeffect=\"true\"", true},
  };
  for (const auto& c : cases) {
    CLabelUI label;
    label.ApplyAttributeList(c.attributes);
    EXPECT_EQ(c.running, label.IsGdiplusRunning()) << c.attributes;
  }
  // SetTextEffect with enabled set starts GDI+, just as the attribute does.
  CLabelUI label;
  SkinUI::TextEffectSettings settings;
  settings.enabled = true;
  label.SetTextEffect(settings);
  EXPECT_TRUE(label.IsGdiplusRunning()) << "SetTextEffect";
}

// The effect attributes land in TextEffectSettings. shadowoffset is read as a distance and an
// angle, so 10 at 90 degrees gives X ≈ 0 and Y ≈ 10.
TEST(LabelEffect, EffectAttributesAreStored) {
  CLabelUI label;
  label.ApplyAttributeList(
      L"enabledeffect=\"true\" enabledstroke=\"true\" enabledshadow=\"true\" enabledluminous=\"true\" "
      L"luminousfuzzy=\"2.5\" gradientlength=\"12\" gradientangle=\"45\" shadowoffset=\"10,90\" "
      L"textcolor1=\"#FF00FF00\" textshadowcolora=\"#FF111111\" textshadowcolorb=\"#FF222222\" strokecolor=\"#FF333333\"");
  const SkinUI::TextEffectSettings& e = label.GetTextEffect();
  EXPECT_TRUE(e.enabled && e.stroke && e.shadow && e.luminous);
  EXPECT_FLOAT_EQ(2.5f, e.luminousFuzzy);
  EXPECT_EQ(12, e.gradientLength);
  EXPECT_EQ(45, e.gradientAngle);
  EXPECT_NEAR(0.0, e.shadowOffsetX, 1e-4);
  EXPECT_NEAR(10.0, e.shadowOffsetY, 1e-4);
  EXPECT_EQ(0xFF00FF00u, e.gradientEndColor);
  EXPECT_EQ(0xFF111111u, e.shadowColorA);
  EXPECT_EQ(0xFF222222u, e.shadowColorB);
  EXPECT_EQ(0xFF333333u, e.strokeColor);

  // Out-of-range values leave what was there.
  label.ApplyAttributeList(L"luminousfuzzy=\"0.00001\" shadowoffset=\"5,181\"");
  // 0.00001 is rejected as a fuzziness and 181 as an angle. Both fields therefore keep the values
  // set above.
  EXPECT_FLOAT_EQ(2.5f, label.GetTextEffect().luminousFuzzy);
  EXPECT_NEAR(10.0, label.GetTextEffect().shadowOffsetY, 1e-4);
  // -180 is within range: a distance of 4 at -180 degrees gives X ≈ -4.
  label.SetAttribute(L"shadowoffset", L"4,-180");
  EXPECT_NEAR(-4.0, label.GetTextEffect().shadowOffsetX, 1e-4);
}

// Parameterised over extra attribute lists, each applied on top of a centred, enabled effect
// label.
class LabelEffectPaint : public SkinFolderTest, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(LabelEffectPaint, DrawsInsideTheLabelWithoutLeaking) {
  CLabelUI label;
  label.ApplyAttributeList(L"enabledeffect=\"true\" text=\"Effect\" textcolor=\"#FF000080\" align=\"center\"");
  label.ApplyAttributeList(GetParam());
  manager_.AddFont(1, L"Tahoma", 22, true, false, false);
  label.SetAttribute(L"font", L"1");
  Canvas canvas(160, 60, ControlsTest::kWhite);
  // The label sits at {20, 10, 140, 50} inside a 160 x 60 canvas. Any drawing outside it shows up
  // in the white bands above and below.
  Paint(label, canvas, {20, 10, 140, 50});
  // More than 20 non-white pixels inside the label means the effect text was drawn.
  EXPECT_GT(canvas.CountOther({20, 10, 140, 50}, ControlsTest::kWhite), 20);
  EXPECT_EQ(0, canvas.CountOther({0, 0, 160, 10}, ControlsTest::kWhite)) << "drawn above the label";
  EXPECT_EQ(0, canvas.CountOther({0, 50, 160, 60}, ControlsTest::kWhite)) << "drawn below the label";

  const DWORD before = TestSupport::GdiObjects();
  for (int i = 0; i < 30; ++i) label.DoPaint(canvas.DC(), SkinUI::CUIRect(0, 0, 160, 60), nullptr);
  // After thirty more paints, at most two extra GDI objects may remain. Objects made on every
  // paint would therefore show up as growth.
  EXPECT_LE(TestSupport::GdiObjects(), before + 2);
}

INSTANTIATE_TEST_SUITE_P(Effects, LabelEffectPaint,
                         ::testing::Values(L"", L"textcolor1=\"#FFFF0000\" gradientangle=\"90\"",
                                           L"enabledstroke=\"true\" strokecolor=\"#FF00FF00\"",
                                           L"enabledshadow=\"true\" shadowoffset=\"3,45\"",
                                           L"enabledluminous=\"true\" luminousfuzzy=\"4\"",
                                           L"multiline=\"true\" valign=\"bottom\""));

// Destroying some effect labels must not stop GDI+ for the others. A label made afterwards still
// finds it running.
TEST(LabelEffect, SessionsStartAndEndInPairs) {
  // Many labels, each with a session, created and destroyed in any order.
  std::vector<std::unique_ptr<CLabelUI>> labels;
  for (int i = 0; i < 20; ++i) {
    labels.push_back(std::make_unique<CLabelUI>());
    labels.back()->SetAttribute(L"enabledeffect", L"true");
  }
  for (auto& label : labels) EXPECT_TRUE(label->IsGdiplusRunning());
  // Destroys the ten oldest labels while the ten newer ones are still alive.
  labels.erase(labels.begin(), labels.begin() + 10);
  CLabelUI late;
  late.SetAttribute(L"enabledeffect", L"true");
  EXPECT_TRUE(late.IsGdiplusRunning());
}

}  // namespace
