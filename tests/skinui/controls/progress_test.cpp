// The progress bar: value limits, the filled part's rectangle for a value,
// and what it paints.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "skinui/controls/progress.h"

namespace {

using namespace ControlsTest;
using RenderTest::Canvas;
using SkinUI::CProgressUI;

// Every progress test gets a solid blue 4 x 4 foreground image.
class ProgressTest : public SkinFolderTest {
 protected:
  ProgressTest() { WriteSolid(L"fore.png", 4, 4, kBlue); }
};

// One case: the bar's size, its attributes and the foreground destination expected after painting.
struct DestCase {
  const char* what;
  const wchar_t* attributes;
  int width;
  int height;
  RECT dest;
};

// The fill is (value - min) * length / (max - min), rounded down. For example, 1 of 0..3 over 100
// gives 33, and 0 of -100..100 over 200 gives 100. Values outside the range fill as the nearest
// end. A vertical bar fills from the bottom, so 25 over 200 starts at row 150. hor is horizontal
// only for the exact lower-case true. In the last row, 1500000000 * 4000 does not fit in an int.
const DestCase kDestCases[] = {
    {"half of 520", L"value=\"50\"", 520, 12, {0, 0, 260, 12}},
    {"rounded down", L"value=\"1\" max=\"3\"", 100, 12, {0, 0, 33, 12}},
    {"full", L"value=\"100\"", 520, 12, {0, 0, 520, 12}},
    {"above the maximum is the maximum", L"value=\"150\"", 520, 12, {0, 0, 520, 12}},
    {"below the minimum is the minimum", L"min=\"10\" value=\"-5\"", 100, 12, {0, 0, 0, 12}},
    {"offset range", L"min=\"-100\" max=\"100\" value=\"0\"", 200, 12, {0, 0, 100, 12}},
    {"vertical grows upwards", L"hor=\"false\" value=\"25\"", 12, 200, {0, 150, 12, 200}},
    {"vertical, any word but true", L"hor=\"TRUE\" value=\"75\"", 12, 200, {0, 50, 12, 200}},
    {"wide bar and a huge range do not wrap", L"max=\"2000000000\" value=\"1500000000\"", 4000, 12, {0, 0, 3000, 12}},
};

class ProgressDest : public ProgressTest, public ::testing::WithParamInterface<DestCase> {};

TEST_P(ProgressDest, FilledPartFollowsTheValue) {
  CProgressUI bar;
  bar.ApplyAttributeList(L"foreimage=\"fore.png\"");
  bar.ApplyAttributeList(GetParam().attributes);
  Canvas canvas(GetParam().width, GetParam().height, kWhite);
  Paint(bar, canvas, {0, 0, GetParam().width, GetParam().height});
  const RECT& want = GetParam().dest;
  const SkinUI::CUIRect& got = bar.GetForeDest();
  // The fields are compared one by one so that a failure prints the rectangle actually produced.
  EXPECT_TRUE(got.left == want.left && got.top == want.top && got.right == want.right && got.bottom == want.bottom)
      << GetParam().what << ": " << got.left << "," << got.top << "," << got.right << "," << got.bottom;
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressDest, ::testing::ValuesIn(kDestCases));

// At 50 the left half is all foreground blue and the right half is untouched white. At the minimum
// no foreground is drawn at all.
TEST_F(ProgressTest, PaintsTheLeftPartOnly) {
  CProgressUI bar;
  bar.ApplyAttributeList(L"foreimage=\"fore.png\"");
  bar.SetValue(50);
  Canvas canvas(520, 12, kWhite);
  Paint(bar, canvas, {0, 0, 520, 12});
  EXPECT_EQ(0, canvas.CountOther({0, 0, 260, 12}, kBlue));
  EXPECT_EQ(0, canvas.CountOther({260, 0, 520, 12}, kWhite));

  bar.SetValue(0);
  Canvas empty(520, 12, kWhite);
  Paint(bar, empty, {0, 0, 520, 12});
  EXPECT_EQ(0, empty.CountOther({0, 0, 520, 12}, kWhite)) << "the minimum draws no foreground";
}

// At 192 DPI the foreground comes from the @2x subfolder. The fill is still half of the 520-pixel
// bar.
TEST_F(ProgressTest, AtTwiceTheDpiTheFilledPartStillFollowsTheValue) {
  ::CreateDirectoryW((folder_.Path() + L"@2x").c_str(), nullptr);
  WriteSolid(L"@2x\\fore.png", 8, 8, kBlue);
  manager_.SetDpi(192);
  CProgressUI bar;
  bar.ApplyAttributeList(L"foreimage=\"fore.png\"");
  bar.SetValue(50);
  Canvas canvas(520, 24, kWhite);
  Paint(bar, canvas, {0, 0, 520, 24});
  EXPECT_EQ(0, canvas.CountOther({0, 0, 260, 24}, kBlue));
  EXPECT_EQ(0, canvas.CountOther({260, 0, 520, 24}, kWhite)) << "the filled part is in the window's pixels";
}

// SetValue clamps to the range, 0..100 by default, while attributes store values as given. When
// painting, an empty range min == max is widened by raising max to min + 1, and that change stays.
TEST_F(ProgressTest, SetValueClampsAndPaintRepairsAnEmptyRange) {
  CProgressUI bar;
  bar.SetValue(150);
  EXPECT_EQ(100, bar.GetValue());
  bar.SetValue(-3);
  EXPECT_EQ(0, bar.GetValue());
  // Attributes do not clamp; the paint corrects the range and keeps it.
  bar.ApplyAttributeList(L"min=\"10\" max=\"10\"");
  EXPECT_EQ(10, bar.GetMaxValue());
  Canvas canvas(50, 12, kWhite);
  Paint(bar, canvas, {0, 0, 50, 12});
  EXPECT_EQ(11, bar.GetMaxValue());
  EXPECT_EQ(10, bar.GetValue());
  // The extreme minimum still leaves a range of one.
  bar.ApplyAttributeList(L"min=\"2147483647\" max=\"5\"");
  Paint(bar, canvas, {0, 0, 50, 12});
  EXPECT_LT(bar.GetMinValue(), bar.GetMaxValue());
}

// The background image is the track. At 25 of 100 on a 100-wide bar, x = 10 lies in the blue fill
// and x = 60 shows the gray track.
TEST_F(ProgressTest, BackgroundIsTheTrack) {
  WriteSolid(L"track.png", 4, 4, kGray);
  CProgressUI bar;
  bar.ApplyAttributeList(L"bkimage=\"track.png\" foreimage=\"fore.png\" value=\"25\"");
  Canvas canvas(100, 12, kWhite);
  Paint(bar, canvas, {0, 0, 100, 12});
  EXPECT_EQ(0x0000FFu, Rgb(canvas.At(10, 6)));
  EXPECT_EQ(0x808080u, Rgb(canvas.At(60, 6)));
}

}  // namespace
