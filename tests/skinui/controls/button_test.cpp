// The button: presses and releases, keys, hover, the state images and
// colours on pixels, the five-state strip and the hot fade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls_fixture.h"
#include "skinui/controls/button.h"

namespace {

using namespace ControlsTest;
using RenderTest::Canvas;
using SkinUI::CButtonUI;

// Writes five solid 4 x 4 images in distinct colours, so that the centre pixel after painting
// shows which state image was drawn. Notifications go into log_.
class ButtonTest : public SkinFolderTest {
 protected:
  ButtonTest() {
    manager_.AddNotifier(&log_);
    WriteSolid(L"normal.png", 4, 4, kRed);
    WriteSolid(L"hot.png", 4, 4, kGreen);
    WriteSolid(L"pushed.png", 4, 4, kBlue);
    WriteSolid(L"disabled.png", 4, 4, kGray);
    WriteSolid(L"focused.png", 4, 4, kYellow);
  }
  // Removes the log from the manager so that the manager keeps no pointer to it once the fixture
  // is destroyed.
  ~ButtonTest() override { manager_.RemoveNotifier(&log_); }

  // A 20 x 20 button at the origin, with the manager.
  void Place(CButtonUI& button, const wchar_t* attributes) {
    button.SetManager(&manager_, nullptr, false);
    button.ApplyAttributeList(attributes);
    button.SetPos({0, 0, 20, 20}, false);
  }
  // Paints the button onto a white 20 x 20 canvas and returns the RGB value of the centre pixel
  // (10, 10).
  DWORD CentreAfterPaint(CButtonUI& button) {
    Canvas canvas(20, 20, kWhite);
    Paint(button, canvas, {0, 0, 20, 20});
    return Rgb(canvas.At(10, 10));
  }
  // Counts the logged notifications of the given type.
  int Count(const wchar_t* type) const {
    int n = 0;
    for (const auto& t : log_.types) n += t == type;
    return n;
  }

  NotifyLog log_;
};

// One event sent to the button: its kind and the point where it happens.
struct Step {
  int kind;
  int x;
  int y;
};

struct PressCase {
  const char* what;
  std::vector<Step> steps;
  int clicks;
  bool pushedAtEnd;
};

// Points with x = 40 lie outside the 20-wide button. The cases show that a click needs a press
// inside and a release inside, with any excursion outside ended before the release.
const PressCase kPressCases[] = {
    {"down and up inside", {{SkinUI::kEventButtonDown, 5, 5}, {SkinUI::kEventButtonUp, 6, 6}}, 1, false},
    {"double click counts as a press", {{SkinUI::kEventDblClick, 5, 5}, {SkinUI::kEventButtonUp, 6, 6}}, 1, false},
    {"down inside, out, up outside",
     {{SkinUI::kEventButtonDown, 5, 5}, {SkinUI::kEventMouseMove, 40, 5}, {SkinUI::kEventButtonUp, 40, 5}}, 0, false},
    {"out and back in before the release",
     {{SkinUI::kEventButtonDown, 5, 5}, {SkinUI::kEventMouseMove, 40, 5}, {SkinUI::kEventMouseMove, 5, 5},
      {SkinUI::kEventButtonUp, 5, 5}},
     1, false},
    {"pushed look leaves with the mouse", {{SkinUI::kEventButtonDown, 5, 5}, {SkinUI::kEventMouseMove, 40, 5}}, 0, false},
    {"pushed while inside", {{SkinUI::kEventButtonDown, 5, 5}, {SkinUI::kEventMouseMove, 7, 5}}, 0, true},
    {"down outside, up inside", {{SkinUI::kEventButtonDown, 40, 5}, {SkinUI::kEventButtonUp, 5, 5}}, 0, false},
    {"release without a press", {{SkinUI::kEventButtonUp, 5, 5}}, 0, false},
};

class ButtonPress : public ButtonTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(ButtonPress, ClickOnlyForAPressAndReleaseInside) {
  CButtonUI button;
  Place(button, L"");
  for (const Step& step : GetParam().steps) Send(button, step.kind, step.x, step.y);
  EXPECT_EQ(GetParam().clicks, Count(L"click")) << GetParam().what;
  // Only the button's pushed bit is compared, so hot or focused bits left by the steps do not
  // matter.
  EXPECT_EQ(GetParam().pushedAtEnd, (button.GetButtonState() & SkinUI::kStatePushed) != 0) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Table, ButtonPress, ::testing::ValuesIn(kPressCases));

struct KeyCase {
  const char* what;
  const wchar_t* attributes;
  wchar_t key;
  int clicks;
};

const KeyCase kKeyCases[] = {
    {"space", L"", VK_SPACE, 1},
    {"return", L"", VK_RETURN, 1},
    {"another key", L"", L'A', 0},
    {"keyboard off", L"keyboard=\"false\"", VK_SPACE, 0},
    {"disabled", L"enabled=\"false\"", VK_RETURN, 0},
    {"hidden: activation refuses", L"visible=\"false\"", VK_SPACE, 0},
};

class ButtonKey : public ButtonTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ButtonKey, SpaceAndReturnActivate) {
  CButtonUI button;
  Place(button, GetParam().attributes);
  // The key code is sent in both key parameters of the event.
  Send(button, SkinUI::kEventKeyDown, 0, 0, GetParam().key, GetParam().key);
  EXPECT_EQ(GetParam().clicks, Count(L"click")) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Table, ButtonKey, ::testing::ValuesIn(kKeyCases));

TEST_F(ButtonTest, ControlFlagsFollowEnabledAndKeyboard) {
  CButtonUI button;
  // A new button reports flags 3. Turning the keyboard off gives 2, and disabling the button as
  // well gives 0.
  EXPECT_EQ(3u, button.GetControlFlags());
  button.SetKeyboardEnabled(false);
  EXPECT_EQ(2u, button.GetControlFlags());
  button.SetEnabled(false);
  EXPECT_EQ(0u, button.GetControlFlags());
}

TEST_F(ButtonTest, HoverSendsEnterAndLeaveOnce) {
  CButtonUI button;
  Place(button, L"");
  Send(button, SkinUI::kEventMouseEnter, 5, 5);
  Send(button, SkinUI::kEventMouseEnter, 6, 6);
  EXPECT_EQ(1, Count(L"mouseenter"));
  // A leave while the point is still inside is not a leave yet.
  Send(button, SkinUI::kEventMouseLeave, 5, 5);
  EXPECT_EQ(0, Count(L"mouseleave"));
  EXPECT_TRUE(button.GetButtonState() & SkinUI::kStateHot);
  // The second leave outside finds the button already not hot, so only one leave notification is
  // sent.
  Send(button, SkinUI::kEventMouseLeave, 50, 5);
  Send(button, SkinUI::kEventMouseLeave, 50, 5);
  EXPECT_EQ(1, Count(L"mouseleave"));
  EXPECT_FALSE(button.GetButtonState() & SkinUI::kStateHot);
}

TEST_F(ButtonTest, MouseDisabledButtonPassesMouseEventsOn) {
  CButtonUI button;
  // With mouse="false" the button takes no state from mouse events and sends no notifications.
  Place(button, L"mouse=\"false\"");
  Send(button, SkinUI::kEventButtonDown, 5, 5);
  Send(button, SkinUI::kEventButtonUp, 5, 5);
  Send(button, SkinUI::kEventMouseEnter, 5, 5);
  EXPECT_EQ(0u, button.GetButtonState());
  EXPECT_TRUE(log_.types.empty());
}

TEST_F(ButtonTest, ContextMenuOnlyWhenAskedFor) {
  CButtonUI button;
  Place(button, L"");
  Send(button, SkinUI::kEventContextMenu, 5, 5);
  EXPECT_EQ(0, Count(L"menu"));
  // The menu notification is sent only once the menu attribute is true.
  button.SetAttribute(L"menu", L"true");
  Send(button, SkinUI::kEventContextMenu, 5, 5);
  EXPECT_EQ(1, Count(L"menu"));
}

// ---- State images on pixels -------------------------------------------------

struct LookCase {
  const char* what;
  const wchar_t* attributes;
  std::vector<Step> steps;
  DWORD centre;
};

const wchar_t* const kAllImages =
    L"normalimage=\"normal.png\" hotimage=\"hot.png\" pushedimage=\"pushed.png\" disabledimage=\"disabled.png\" "
    L"focusedimage=\"focused.png\"";

// Each case gives the expected RGB value of the centre pixel after its steps. A missing state
// image or image file falls back to the normal image, and a state colour is covered by an opaque
// state image.
const LookCase kLookCases[] = {
    {"normal", kAllImages, {}, 0xFF0000},
    {"hot", kAllImages, {{SkinUI::kEventMouseEnter, 5, 5}}, 0x00FF00},
    {"pushed", kAllImages, {{SkinUI::kEventMouseEnter, 5, 5}, {SkinUI::kEventButtonDown, 5, 5}}, 0x0000FF},
    {"pushed, then outside: hot again", kAllImages,
     {{SkinUI::kEventMouseEnter, 5, 5}, {SkinUI::kEventButtonDown, 5, 5}, {SkinUI::kEventMouseMove, 40, 5}}, 0x00FF00},
    {"focused", kAllImages, {{SkinUI::kEventSetFocus}}, 0xFFFF00},
    {"hot without a hot image shows the normal one", L"normalimage=\"normal.png\"", {{SkinUI::kEventMouseEnter, 5, 5}},
     0xFF0000},
    {"pushed without a pushed image shows the normal one", L"normalimage=\"normal.png\"",
     {{SkinUI::kEventButtonDown, 5, 5}}, 0xFF0000},
    {"missing hot image file", L"normalimage=\"normal.png\" hotimage=\"absent.png\"", {{SkinUI::kEventMouseEnter, 5, 5}},
     0xFF0000},
    {"hot colour under a translucent-free image is covered", L"hotbkcolor=\"#FF00FFFF\" hotimage=\"hot.png\"",
     {{SkinUI::kEventMouseEnter, 5, 5}}, 0x00FF00},
    {"hot colour alone", L"hotbkcolor=\"#FF00FFFF\"", {{SkinUI::kEventMouseEnter, 5, 5}}, 0x00FFFF},
    {"pushed colour", L"pushedbkcolor=\"#FF008080\"", {{SkinUI::kEventButtonDown, 5, 5}}, 0x008080},
    {"background image and hot image: not hot", L"bkimage=\"disabled.png\" hotimage=\"hot.png\"", {}, 0x808080},
    {"background image and hot image: hot", L"bkimage=\"disabled.png\" hotimage=\"hot.png\"",
     {{SkinUI::kEventMouseEnter, 5, 5}}, 0x00FF00},
    {"fore image over the state image", L"normalimage=\"normal.png\" foreimage=\"focused.png\"", {}, 0xFFFF00},
    {"hot fore image instead of the fore image",
     L"normalimage=\"normal.png\" foreimage=\"focused.png\" hotforeimage=\"pushed.png\"",
     {{SkinUI::kEventMouseEnter, 5, 5}}, 0x0000FF},
    {"hot fore image that cannot be had: fore image",
     L"normalimage=\"normal.png\" foreimage=\"focused.png\" hotforeimage=\"absent.png\"",
     {{SkinUI::kEventMouseEnter, 5, 5}}, 0xFFFF00},
};

class ButtonLook : public ButtonTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(ButtonLook, StateImagePixels) {
  CButtonUI button;
  Place(button, GetParam().attributes);
  for (const Step& step : GetParam().steps) Send(button, step.kind, step.x, step.y);
  EXPECT_EQ(GetParam().centre, CentreAfterPaint(button)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Table, ButtonLook, ::testing::ValuesIn(kLookCases));

TEST_F(ButtonTest, DisablingClearsHotAndPushedAndShowsTheDisabledLook) {
  CButtonUI button;
  Place(button, kAllImages);
  Send(button, SkinUI::kEventMouseEnter, 5, 5);
  Send(button, SkinUI::kEventButtonDown, 5, 5);
  ASSERT_NE(0u, button.GetButtonState());
  // Disabling clears the hot and pushed bits that the two events above set, and the painted look
  // switches to the disabled image.
  button.SetEnabled(false);
  EXPECT_EQ(0u, button.GetButtonState());
  EXPECT_EQ(0x808080u, CentreAfterPaint(button));
  // No disabled image: the normal one.
  CButtonUI plain;
  Place(plain, L"normalimage=\"normal.png\" enabled=\"false\"");
  EXPECT_EQ(0xFF0000u, CentreAfterPaint(plain));
  // A click cannot come from a disabled button.
  Send(button, SkinUI::kEventButtonDown, 5, 5);
  Send(button, SkinUI::kEventButtonUp, 5, 5);
  EXPECT_EQ(0, Count(L"click"));
}

// Colours of the text pixels that are exactly one of the given colours.
std::vector<int> CountColours(const Canvas& canvas, const std::vector<DWORD>& colours) {
  std::vector<int> counts(colours.size());
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      // Compares RGB values only, so the alpha of the canvas and of the colours is ignored.
      for (size_t i = 0; i < colours.size(); ++i) counts[i] += Rgb(canvas.At(x, y)) == Rgb(colours[i]);
    }
  }
  return counts;
}

TEST_F(ButtonTest, TextColourFollowsTheStateUntilDisabled) {
  // A 24-point bold Tahoma face, so that "WWW" covers many pixels on the 80 x 30 canvas.
  manager_.AddFont(1, L"Tahoma", 24, true, false, false);
  CButtonUI button;
  button.SetManager(&manager_, nullptr, false);
  button.ApplyAttributeList(
      L"font=\"1\" text=\"WWW\" textcolor=\"#FF000000\" hottextcolor=\"#FFFF0000\" pushedtextcolor=\"#FF0000FF\" "
      L"disabledtextcolor=\"#FF00FF00\"");
  // The indices follow the states: 0 normal (black), 1 hot (red), 2 pushed (blue), 3 disabled
  // (green).
  const std::vector<DWORD> colours = {0xFF000000, kRed, kBlue, kGreen};
  auto paint = [&] {
    Canvas canvas(80, 30, kWhite);
    Paint(button, canvas, {0, 0, 80, 30});
    return CountColours(canvas, colours);
  };
  std::vector<int> counts = paint();
  EXPECT_GT(counts[0], 0);
  Send(button, SkinUI::kEventMouseEnter, 5, 5);
  counts = paint();
  EXPECT_GT(counts[1], 0);
  EXPECT_EQ(0, counts[0]);
  Send(button, SkinUI::kEventButtonDown, 5, 5);
  counts = paint();
  EXPECT_GT(counts[2], 0);
  EXPECT_EQ(0, counts[1]);
  button.SetEnabled(false);
  counts = paint();
  EXPECT_GT(counts[3], 0);
  // Disabled text must use only the disabled colour, with none of the hot or pushed colour left
  // over.
  EXPECT_EQ(0, counts[1] + counts[2]);
}

// ---- Five-state strip -------------------------------------------------------

TEST_F(ButtonTest, FiveStatusStripCutsOneFramePerState) {
  // Frames in the strip's order: normal, pushed, hot, focused, disabled.
  WriteStrip(L"strip.png", 4, 8, {kRed, kBlue, kGreen, kYellow, kGray});
  CButtonUI button;
  button.SetManager(&manager_, nullptr, false);
  button.ApplyAttributeList(L"float=\"true\" fivestatusimage=\"strip.png\"");
  // Without a size of its own, a floating button takes one frame of the strip: 4 x 8 pixels.
  EXPECT_EQ(4, button.GetFixedWidth()) << "a floating button without size takes one frame's";
  EXPECT_EQ(8, button.GetFixedHeight());
  button.SetPos({0, 0, 20, 20}, false);
  EXPECT_EQ(0xFF0000u, CentreAfterPaint(button));
  Send(button, SkinUI::kEventMouseEnter, 5, 5);
  EXPECT_EQ(0x00FF00u, CentreAfterPaint(button));
  Send(button, SkinUI::kEventButtonDown, 5, 5);
  EXPECT_EQ(0x0000FFu, CentreAfterPaint(button));
  Send(button, SkinUI::kEventButtonUp, 5, 5);
  // Releasing first, so that disabling starts from a button that is no longer pushed.
  button.SetEnabled(false);
  EXPECT_EQ(0x808080u, CentreAfterPaint(button));

  CButtonUI sized;
  sized.SetManager(&manager_, nullptr, false);
  sized.ApplyAttributeList(L"width=\"30\" fivestatusimage=\"strip.png\"");
  EXPECT_EQ(30, sized.GetFixedWidth()) << "a size of its own stays";
  // A button with a width of its own keeps it, and its height stays 0.
  EXPECT_EQ(0, sized.GetFixedHeight());
}

TEST_F(ButtonTest, FloatingButtonAtTwiceTheDpiTakesItsSizeInSkinPixels) {
  WriteStrip(L"strip.png", 4, 8, {kRed, kBlue, kGreen, kYellow, kGray});
  ::CreateDirectoryW((folder_.Path() + L"@2x").c_str(), nullptr);
  WriteStrip(L"@2x\\strip.png", 8, 16, {kRed, kBlue, kGreen, kYellow, kGray});
  // At 192 DPI, images are taken from the "@2x" folder that was just written.
  manager_.SetDpi(192);
  CButtonUI button;
  button.SetManager(&manager_, nullptr, false);
  button.ApplyAttributeList(L"float=\"true\" fivestatusimage=\"strip.png\"");
  // One frame of the picture is 4 x 8 skin pixels, 8 x 16 on this screen;
  // taken from the 2x bitmap, it would be scaled twice to 16 x 32.
  EXPECT_EQ(8, button.GetFixedWidth());
  EXPECT_EQ(16, button.GetFixedHeight());
  button.SetPos({0, 0, 20, 20}, false);
  EXPECT_EQ(0xFF0000u, CentreAfterPaint(button));
  Send(button, SkinUI::kEventMouseEnter, 5, 5);
  EXPECT_EQ(0x00FF00u, CentreAfterPaint(button));
}

// ---- Hot fade ---------------------------------------------------------------

TEST_F(ButtonTest, FadeStepsTowardsTheHotImageAndBack) {
  CButtonUI button;
  // With fadedelta 100, each fade step lowers the alpha from 255: 155, 55, then 0, where it stays.
  // After the leave it rises again: 100, 200, then 255, where it stays.
  Place(button, L"normalimage=\"normal.png\" hotimage=\"hot.png\" fadedelta=\"100\"");
  Send(button, SkinUI::kEventMouseEnter, 5, 5);
  std::vector<int> alphas;
  for (int i = 0; i < 4; ++i) {
    Send(button, SkinUI::kEventTimer, 0, 0, CButtonUI::kFadeTimer);
    alphas.push_back(button.GetFadeAlpha());
  }
  EXPECT_EQ((std::vector<int>{155, 55, 0, 0}), alphas);
  EXPECT_EQ(0x00FF00u, CentreAfterPaint(button)) << "fully faded: the hot image alone";
  Send(button, SkinUI::kEventMouseLeave, 50, 5);
  alphas.clear();
  for (int i = 0; i < 4; ++i) {
    Send(button, SkinUI::kEventTimer, 0, 0, CButtonUI::kFadeTimer);
    alphas.push_back(button.GetFadeAlpha());
  }
  EXPECT_EQ((std::vector<int>{100, 200, 255, 255}), alphas);
  EXPECT_EQ(0xFF0000u, CentreAfterPaint(button));
  // Other timer keys are not fade steps.
  Send(button, SkinUI::kEventMouseEnter, 5, 5);
  // Timer key 12 is not the fade timer, so the alpha stays at 255 even though the button is hot
  // again.
  Send(button, SkinUI::kEventTimer, 0, 0, 12);
  EXPECT_EQ(255, button.GetFadeAlpha());
}

TEST_F(ButtonTest, HalfwayFadeBlendsBothImages) {
  CButtonUI button;
  // With fadedelta 128, one step gives 255 - 128 = 127, near the middle of the fade.
  Place(button, L"normalimage=\"normal.png\" hotimage=\"hot.png\" fadedelta=\"128\"");
  Send(button, SkinUI::kEventMouseEnter, 5, 5);
  Send(button, SkinUI::kEventTimer, 0, 0, CButtonUI::kFadeTimer);
  ASSERT_EQ(127, button.GetFadeAlpha());
  const DWORD centre = CentreAfterPaint(button);
  // Both the red and the green channel of the centre must be clearly above zero, so the pixel is a
  // blend of the two images.
  EXPECT_GT((centre >> 16) & 0xFF, 0x40u) << std::hex << centre;
  EXPECT_GT((centre >> 8) & 0xFF, 0x40u) << std::hex << centre;
}

}  // namespace
