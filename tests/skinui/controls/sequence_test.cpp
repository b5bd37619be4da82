// Frame sequences without a window: the four frame orders, the short
// round trip, the attribute tests and the pattern check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls_fixture.h"
#include "skinui/controls/sequence.h"

namespace {

using SkinUI::FrameSequence;

// The frames one sequence shows over `ticks` ticks; -1 marks the tick that
// stopped it.
std::vector<int> Play(FrameSequence& sequence, int ticks) {
  // Each tick calls NextFrame once. With the pattern "%d" a frame's name is just its number, so
  // _wtoi reads the number back. A false return without stop is a tick that showed nothing and
  // adds nothing. A false return with stop records -1 and ends the run, so the result can be
  // shorter than ticks.
  std::vector<int> shown;
  for (int i = 0; i < ticks; ++i) {
    SkinUI::CUIString name;
    bool stop = false;
    if (sequence.NextFrame(name, stop)) {
      shown.push_back(_wtoi(name.GetData()));
    } else if (stop) {
      shown.push_back(-1);
      break;
    }
  }
  return shown;
}

// One row of the frame-order table: the flags and frame count to set on a fresh sequence, how many
// ticks to play, and the exact Play output expected.
struct OrderCase {
  const char* what;
  bool roundTrip;
  bool loop;
  int count;
  int ticks;
  std::vector<int> frames;
};

// A round trip climbs from 0 to count-1 and comes back down only to 1 before turning. With four
// frames the cycle is therefore six ticks long: 0,1,2,3,2,1. A non-looping round trip stops after
// frame 1, not frame 0. With counts 0 and 1 the sequence keeps showing frame 0.
const OrderCase kOrderCases[] = {
    {"forward, looping", false, true, 4, 10, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1}},
    {"forward once: stops on the last", false, false, 4, 10, {0, 1, 2, 3, -1}},
    {"round trip, looping", true, true, 4, 12, {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1}},
    {"round trip once: stops on frame 1", true, false, 4, 10, {0, 1, 2, 3, 2, 1, -1}},
    {"round trip of two", true, true, 2, 6, {0, 1, 0, 1, 0, 1}},
    {"round trip of one plays forward", true, true, 1, 4, {0, 0, 0, 0}},
    {"round trip of none never goes below 0", true, true, 0, 4, {0, 0, 0, 0}},
    {"round trip of one, once", true, false, 1, 4, {0, -1}},
};

class SequenceOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SequenceOrder, FramesShown) {
  FrameSequence sequence;
  // The bare integer pattern makes each frame's name its own number, which Play turns back into
  // the number.
  sequence.pattern = L"%d";
  sequence.roundTrip = GetParam().roundTrip;
  sequence.loop = GetParam().loop;
  sequence.frameCount = GetParam().count;
  // The case's text is streamed into the failure message, so a failing row names itself.
  EXPECT_EQ(GetParam().frames, Play(sequence, GetParam().ticks)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Table, SequenceOrder, ::testing::ValuesIn(kOrderCases));

TEST(SequenceFrames, PatternFormatsTheFrameNumber) {
  FrameSequence sequence;
  sequence.pattern = L"res\\mainWnd\\installBtnAnimate\\%.3d.png";
  sequence.frameCount = 30;
  SkinUI::CUIString name;
  bool stop = false;
  ASSERT_TRUE(sequence.NextFrame(name, stop));
  EXPECT_STREQ(L"res\\mainWnd\\installBtnAnimate\\000.png", name.GetData());
  // Twenty-nine more ticks reach the last frame, 029. This sequence keeps its default flags, so
  // the thirtieth tick wraps back to frame 000.
  for (int i = 0; i < 29; ++i) sequence.NextFrame(name, stop);
  EXPECT_STREQ(L"res\\mainWnd\\installBtnAnimate\\029.png", name.GetData());
  sequence.NextFrame(name, stop);
  EXPECT_STREQ(L"res\\mainWnd\\installBtnAnimate\\000.png", name.GetData()) << "frame 030 is never shown";
}

// A pattern passes only with exactly one integer conversion, which may have flags, a width, a
// precision or literal %% beside it. Empty or plain text is refused. So are a string or %n
// conversion, two conversions, a star width, a long long length, a lone % and an unfinished
// precision.
TEST(SequenceFrames, UnusablePatternsAreNoOps) {
  struct Case {
    const wchar_t* pattern;
    bool safe;
  } cases[] = {
      {L"%d", true},          {L"a%%b%05d.png", true}, {L"%-3x", true},      {L"", false},
      {L"plain.png", false},  {L"%s.png", false},      {L"%d%d", false},     {L"%n", false},
      {L"%*d", false},        {L"%lld", false},        {L"%", false},        {L"%.3", false},
  };
  for (const Case& c : cases) {
    // The failure message names the case by the pattern's address.
    EXPECT_EQ(c.safe, SkinUI::IsFramePatternSafe(c.pattern)) << static_cast<const void*>(c.pattern);
    FrameSequence sequence;
    sequence.pattern = c.pattern;
    sequence.frameCount = 3;
    SkinUI::CUIString name;
    // stop starts true, so the next check shows that NextFrame clears it even when it refuses the
    // pattern and returns false.
    bool stop = true;
    EXPECT_EQ(c.safe, sequence.NextFrame(name, stop));
    EXPECT_FALSE(stop);
  }
}

TEST(SequenceFrames, LongPatternIsCutToTheBuffer) {
  FrameSequence sequence;
  // Four hundred letters plus the number would make at least 401 characters. The test expects the
  // name to be cut, not refused.
  sequence.pattern = (std::wstring(400, L'a') + L"%d").c_str();
  sequence.frameCount = 2;
  SkinUI::CUIString name;
  bool stop = false;
  ASSERT_TRUE(sequence.NextFrame(name, stop));
  // The formatted name is truncated to 259 characters, and NextFrame still reports a frame.
  EXPECT_EQ(259, name.GetLength());
}

struct FlagCase {
  const wchar_t* value;
  bool expected;
};

class SequenceFlags : public ::testing::TestWithParam<FlagCase> {};

// Only the exact lower-case "false" turns a flag off.
TEST_P(SequenceFlags, AnythingButFalseIsTrue) {
  // The attribute names are matched in any case, but the value is compared exactly: only
  // lower-case "false" clears a flag, while "False", "0", "" and "true" all set it.
  for (const wchar_t* name : {L"sequenceloop", L"AutoStart", L"SEQUENCEROUND"}) {
    SkinUI::CSequenceLabelUI label;
    label.SetAttribute(name, GetParam().value);
    const FrameSequence& s = label.GetSequence();
    // The first letter tells which field this name set: 's' for sequenceloop, 'A' for AutoStart,
    // otherwise SEQUENCEROUND.
    const bool value = name[0] == L's' ? s.loop : name[0] == L'A' ? s.autoStart : s.roundTrip;
    EXPECT_EQ(GetParam().expected, value) << static_cast<const void*>(name);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SequenceFlags,
                         ::testing::Values(FlagCase{L"false", false}, FlagCase{L"False", true}, FlagCase{L"0", true},
                                           FlagCase{L"", true}, FlagCase{L"true", true}));

TEST(SequenceAttributes, NamesAndDefaults) {
  SkinUI::CSequenceLabelUI label;
  SkinUI::CSequenceButtonUI button;
  // A label starts without a round trip and with a span of 30. A button starts with a round trip
  // and a span of 60.
  EXPECT_FALSE(label.GetSequence().roundTrip);
  EXPECT_EQ(30, label.GetSequenceSpan());
  EXPECT_TRUE(button.GetSequence().roundTrip);
  EXPECT_EQ(60, button.GetSequenceSpan());
  EXPECT_STREQ(L"SequenceLabel", label.GetClass());
  EXPECT_NE(nullptr, label.GetInterface(L"Label"));
  EXPECT_NE(nullptr, button.GetInterface(L"Button"));
  // The label answers to the Label interface but not to SequenceButton.
  EXPECT_EQ(nullptr, label.GetInterface(L"SequenceButton"));

  // Count and span are matched in any case, unlike the image's name checked below.
  label.ApplyAttributeList(L"sequencebkimage=\"a%d.png\" SequenceCount=\"30\" sequenceSPAN=\"60\"");
  EXPECT_STREQ(L"a%d.png", label.GetSequenceImage().GetData());
  EXPECT_EQ(30, label.GetSequenceCount());
  EXPECT_EQ(60, label.GetSequenceSpan());
  // The pattern's name is case-sensitive: another spelling is custom.
  label.SetAttribute(L"SequenceBkImage", L"b%d.png");
  EXPECT_STREQ(L"a%d.png", label.GetSequenceImage().GetData());
  EXPECT_STREQ(L"b%d.png", label.GetCustomAttribute(L"SequenceBkImage"));
  // The label's own attributes still work.
  label.SetAttribute(L"align", L"center");
  // align="center" still reaches the label's text style after the sequence attributes are handled.
  EXPECT_TRUE(label.GetTextStyle() & DT_CENTER);
}

TEST(SequenceEvents, OnlyTimer2100MovesTheAnimation) {
  SkinUI::CSequenceLabelUI label;
  label.ApplyAttributeList(L"sequencebkimage=\"f%d.png\" sequencecount=\"3\"");
  // A timer event with any id other than the sequence's leaves the background empty.
  ControlsTest::Send(label, SkinUI::kEventTimer, 0, 0, 11);
  EXPECT_TRUE(label.GetBkImage().IsEmpty());
  // Each tick of the sequence's timer sets the background to the next formatted frame, starting
  // with f0.png.
  ControlsTest::Send(label, SkinUI::kEventTimer, 0, 0, FrameSequence::kTimer);
  EXPECT_STREQ(L"f0.png", label.GetBkImage().GetData());
  ControlsTest::Send(label, SkinUI::kEventTimer, 0, 0, FrameSequence::kTimer);
  EXPECT_STREQ(L"f1.png", label.GetBkImage().GetData());

  SkinUI::CSequenceButtonUI button;
  button.ApplyAttributeList(L"sequencebkimage=\"b%d.png\" sequencecount=\"3\" fadedelta=\"50\"");
  // The button's fade timer is handled by the base button and must not advance the frames.
  ControlsTest::Send(button, SkinUI::kEventTimer, 0, 0, SkinUI::CButtonUI::kFadeTimer);
  EXPECT_TRUE(button.GetBkImage().IsEmpty()) << "the fade timer is not a frame tick";
  ControlsTest::Send(button, SkinUI::kEventTimer, 0, 0, FrameSequence::kTimer);
  EXPECT_STREQ(L"b0.png", button.GetBkImage().GetData());
}

}  // namespace

namespace {

using namespace ControlsTest;

// The frames are background images like any other: at twice the DPI the
// label shows each frame's 2x picture.
class SequenceAtDpi : public SkinFolderTest {};

// At 192 DPI the 8x8 images in the @2x folder are drawn. Frame 0 there is blue and frame 1 green,
// while both base frames are red, so the colour shows which set and which frame was painted.
TEST_F(SequenceAtDpi, FramesComeFromTheSetOfTheWindowsDpi) {
  ::CreateDirectoryW((folder_.Path() + L"@2x").c_str(), nullptr);
  WriteSolid(L"f0.png", 4, 4, kRed);
  WriteSolid(L"f1.png", 4, 4, kRed);
  WriteSolid(L"@2x\\f0.png", 8, 8, kBlue);
  WriteSolid(L"@2x\\f1.png", 8, 8, kGreen);
  manager_.SetDpi(192);
  SkinUI::CSequenceLabelUI label;
  label.SetManager(&manager_, nullptr, false);
  label.ApplyAttributeList(L"sequencebkimage=\"f%d.png\" sequencecount=\"2\"");
  const DWORD wanted[] = {kBlue, kGreen};
  for (DWORD colour : wanted) {
    Send(label, SkinUI::kEventTimer, 0, 0, 2100);  // the animation's timer
    RenderTest::Canvas canvas(8, 8, kWhite);
    Paint(label, canvas, {0, 0, 8, 8});
    // No pixel of the 8x8 area may differ from the colour this tick's frame should show.
    EXPECT_EQ(0, canvas.CountOther({0, 0, 8, 8}, colour));
  }
}

}  // namespace
