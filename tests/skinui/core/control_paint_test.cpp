// Painting a control into a 32-bit DIB: the background, the border forms,
// the translucent fill rule, the round clip and hidden controls.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "skinui/core/layouts.h"
#include "skinui/core/ui_manager.h"
#include "tests/skinui/render/render_fixture.h"

using namespace SkinUI;

namespace {

// Colours as At returns them, with the alpha byte dropped: white canvas, background fill, and
// border line.
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kBack = 0x102030;
constexpr DWORD kLine = 0x0000FF;

// The render tests' canvas, white, read back without the alpha byte as the
// cases give their colours.
class Canvas {
 public:
  // Every pixel starts as 0xFFFFFFFF; At masks off the top byte so results compare with the
  // constants above.
  Canvas(int width, int height) : canvas_(width, height, 0xFFFFFFFF) {}
  HDC dc() const { return canvas_.DC(); }
  DWORD At(int x, int y) const { return canvas_.At(x, y) & 0xFFFFFF; }
  bool Valid() const { return canvas_.Valid(); }

 private:
  RenderTest::Canvas canvas_;
};

// Attributes are applied before SetPos, so the position given here is the one painted.
std::unique_ptr<CControlUI> Control(const wchar_t* attributes, RECT pos) {
  auto control = std::make_unique<CControlUI>();
  control->ApplyAttributeList(attributes);
  control->SetPos(pos);
  return control;
}

struct Pixel {
  int x;
  int y;
  DWORD rgb;
};

// One paint case: a label for failure messages, the control's attributes, and pixels expected
// after painting.
struct PaintCase {
  const char* what;
  const wchar_t* attributes;
  std::vector<Pixel> pixels;
};

class ControlPaint : public ::testing::TestWithParam<PaintCase> {};

// The control covers 2..11 in both directions of a 16x16 canvas.
TEST_P(ControlPaint, Pixels) {
  Canvas canvas(16, 16);
  ASSERT_TRUE(canvas.Valid());
  // The position is right- and bottom-exclusive, so pixels 2 to 11 belong to the control and 1 and
  // 12 lie outside.
  auto control = Control(GetParam().attributes, {2, 2, 12, 12});
  // DoPaint returns true when painting was not stopped; nullptr means there is no stop control.
  EXPECT_TRUE(control->DoPaint(canvas.dc(), CUIRect(0, 0, 16, 16), nullptr));
  for (const Pixel& p : GetParam().pixels) {
    EXPECT_EQ(p.rgb, canvas.At(p.x, p.y)) << GetParam().what << " at " << p.x << "," << p.y;
  }
}

// Each row lists pixels inside and just outside the 2..11 square.
const PaintCase kPaintCases[] = {
    {"background fills the item", L"bkcolor=\"#FF102030\"",
     {{2, 2, kBack}, {11, 11, kBack}, {1, 5, kWhite}, {12, 5, kWhite}, {5, 12, kWhite}}},
    {"one-pixel frame over the background", L"bkcolor=\"#FF102030\" bordersize=\"1\" bordercolor=\"#FF0000FF\"",
     {{2, 5, kLine}, {11, 5, kLine}, {5, 2, kLine}, {5, 11, kLine}, {3, 3, kBack}, {10, 10, kBack}, {1, 5, kWhite}}},
    {"bottom line only", L"bkcolor=\"#FF102030\" bordersize=\"0,0,0,1\" bordercolor=\"#FF0000FF\"",
     {{5, 11, kLine}, {2, 11, kLine}, {2, 5, kBack}, {5, 2, kBack}, {11, 5, kBack}, {5, 10, kBack}}},
    {"left line only", L"bordersize=\"1,0,0,0\" bordercolor=\"#FF0000FF\"",
     {{2, 5, kLine}, {3, 5, kWhite}, {11, 5, kWhite}}},
    {"border without colour draws nothing", L"bordersize=\"1\"", {{2, 5, kWhite}}},
    {"a focus colour alone draws nothing while unfocused", L"bordersize=\"1\" focusbordercolor=\"#FF0000FF\"",
     {{2, 5, kWhite}}},
    {"fully transparent colour is not set", L"bkcolor=\"#00102030\"", {{5, 5, kWhite}}},
    {"round border clips the background", L"bkcolor=\"#FF102030\" borderround=\"6,6\"",
     {{2, 2, kWhite}, {6, 6, kBack}, {6, 2, kBack}}},
};

INSTANTIATE_TEST_SUITE_P(Table, ControlPaint, ::testing::ValuesIn(kPaintCases));

TEST(ControlPaint, GradientGetsLighterDownwards) {
  Canvas canvas(16, 16);
  auto control = Control(L"bkcolor=\"#FF000000\" bkcolor2=\"#FF0000FF\"", {0, 0, 16, 16});
  control->DoPaint(canvas.dc(), CUIRect(0, 0, 16, 16), nullptr);
  // The low byte is the blue part as the cases give colours: the fill goes from black to blue, so
  // row 1 has less blue than row 14.
  EXPECT_LT(canvas.At(8, 1) & 0xFF, canvas.At(8, 14) & 0xFF);
}

TEST(ControlPaint, FocusedBorderUsesTheFocusColour) {
  Canvas canvas(16, 16);
  auto control = Control(L"bordersize=\"1\" bordercolor=\"#FF00FF00\" focusbordercolor=\"#FF0000FF\"", {2, 2, 12, 12});
  control->DoPaint(canvas.dc(), CUIRect(0, 0, 16, 16), nullptr);
  // Unfocused, the border uses bordercolor, so the edge pixel is green.
  EXPECT_EQ(0x00FF00u, canvas.At(2, 5));
  ControlEvent focus;
  // A set-focus event sent straight to the control marks it focused without a manager.
  focus.kind = kEventSetFocus;
  control->Event(focus);
  EXPECT_TRUE(control->IsFocused());
  control->DoPaint(canvas.dc(), CUIRect(0, 0, 16, 16), nullptr);
  EXPECT_EQ(kLine, canvas.At(2, 5));
}

// Only the upper half is repainted: an opaque colour fills just that part, a
// translucent one the whole item so that it blends once everywhere.
TEST(ControlPaint, TranslucentColourFillsTheWholeItem) {
  struct Case {
    const wchar_t* attributes;
    bool lowerHalfPainted;
  };
  // An opaque and a translucent red are painted over only the upper half of a 10 by 10 control.
  for (Case c : {Case{L"bkcolor=\"#FFFF0000\"", false}, Case{L"bkcolor=\"#80FF0000\"", true}}) {
    Canvas canvas(10, 10);
    auto control = Control(c.attributes, {0, 0, 10, 10});
    // The paint area covers rows 0 to 4, so pixel row 8 shows whether painting went beyond it.
    control->DoPaint(canvas.dc(), CUIRect(0, 0, 10, 5), nullptr);
    EXPECT_NE(kWhite, canvas.At(5, 2)) << c.attributes;
    EXPECT_EQ(c.lowerHalfPainted, canvas.At(5, 8) != kWhite) << c.attributes;
  }
}

TEST(ControlPaint, OutsideTheAreaNothingIsPainted) {
  Canvas canvas(16, 16);
  auto control = Control(L"bkcolor=\"#FF102030\"", {2, 2, 12, 12});
  // An area that misses the control still returns true but changes no pixel.
  EXPECT_TRUE(control->DoPaint(canvas.dc(), CUIRect(12, 12, 16, 16), nullptr));
  EXPECT_EQ(kWhite, canvas.At(5, 5));
  // Passing the control itself as the stop control makes DoPaint return false without painting it.
  EXPECT_FALSE(control->DoPaint(canvas.dc(), CUIRect(0, 0, 16, 16), control.get())) << "the stop control";
  EXPECT_EQ(kWhite, canvas.At(5, 5));
}

// Colour, then image, then border: each step paints over the one before.
TEST(ControlPaint, BackgroundImageLiesBetweenColourAndBorder) {
  CUIManager manager;
  Canvas canvas(16, 16);
  auto control = std::make_unique<CControlUI>();
  // A manager is attached before the image attribute is applied, as in both image tests here.
  control->SetManager(&manager, nullptr, false);
  control->ApplyAttributeList(
      L"bkcolor=\"#FF102030\" bkimage=\"color='FF00FF00' dest='0,0,4,10'\" bordersize=\"1\" bordercolor=\"#FF0000FF\"");
  control->SetPos(CUIRect(2, 2, 12, 12));
  control->DoPaint(canvas.dc(), CUIRect(0, 0, 16, 16), nullptr);
  EXPECT_EQ(0x00FF00u, canvas.At(4, 5)) << "image over the colour";
  EXPECT_EQ(kBack, canvas.At(8, 5)) << "colour beside the image";
  EXPECT_EQ(kLine, canvas.At(2, 5)) << "border over the image";
}

TEST(ControlPaint, FloatingControlTakesItsImageSize) {
  CUIManager manager;
  auto control = std::make_unique<CControlUI>();
  control->SetManager(&manager, nullptr, false);
  // A floating control without a size of its own takes its image's size, 1 by 1 for this
  // colour-only image.
  control->ApplyAttributeList(L"float=\"true\" bkimage=\"color='FF00FF00'\"");
  EXPECT_EQ(1, control->GetFixedWidth());
  EXPECT_EQ(1, control->GetFixedHeight());
  // With width 5 set in the same list, the new image does not change the width.
  control->ApplyAttributeList(L"width=\"5\" bkimage=\"color='FF0000FF'\"");
  EXPECT_EQ(5, control->GetFixedWidth()) << "a size of its own stays";
}

// ---- Containers --------------------------------------------------------------

std::unique_ptr<CVerticalLayoutUI> Column(const wchar_t* attributes, std::initializer_list<const wchar_t*> children) {
  // A vertical layout with one plain control per attribute string, placed over the full 16 by 16
  // canvas.
  auto layout = std::make_unique<CVerticalLayoutUI>();
  layout->ApplyAttributeList(attributes);
  for (const wchar_t* child : children) {
    auto control = std::make_unique<CControlUI>();
    control->ApplyAttributeList(child);
    layout->Add(control.release());
  }
  layout->SetPos(CUIRect(0, 0, 16, 16));
  return layout;
}

TEST(ContainerPaint, HiddenChildrenPaintNothing) {
  Canvas canvas(16, 16);
  // The first child is 8 high; the second is hidden, so the lower half stays white.
  auto layout = Column(L"", {L"height=\"8\" bkcolor=\"#FF102030\"", L"bkcolor=\"#FF0000FF\" visible=\"false\""});
  EXPECT_TRUE(layout->DoPaint(canvas.dc(), CUIRect(0, 0, 16, 16), nullptr));
  EXPECT_EQ(kBack, canvas.At(5, 5));
  EXPECT_EQ(kWhite, canvas.At(5, 12));

  // Hiding the layout hides the first child too, so nothing is painted on a fresh canvas.
  layout->SetVisible(false);
  Canvas second(16, 16);
  layout->DoPaint(second.dc(), CUIRect(0, 0, 16, 16), nullptr);
  EXPECT_EQ(kWhite, second.At(5, 5)) << "a child hidden by its layout";
}

TEST(ContainerPaint, ChildrenStayInsideTheInsetFloatingOnesMayNot) {
  Canvas canvas(16, 16);
  // An inset of 4 on each side leaves an inner area of 4..11, smaller than the child's minimum of
  // 16.
  auto layout = Column(L"inset=\"4,4,4,4\"", {L"bkcolor=\"#FF102030\" minheight=\"16\" minwidth=\"16\"",
                                               L"float=\"true\" pos=\"0,0,2,2\" bkcolor=\"#FF0000FF\""});
  ASSERT_EQ(16, layout->GetItemAt(0)->GetHeight()) << "the child is larger than the inner area";
  layout->DoPaint(canvas.dc(), CUIRect(0, 0, 16, 16), nullptr);
  EXPECT_EQ(kBack, canvas.At(4, 4));
  EXPECT_EQ(kBack, canvas.At(11, 11));
  // The child's paint is clipped to the inner area, so 12,12 and the inset strip at 2,8 stay
  // white.
  EXPECT_EQ(kWhite, canvas.At(12, 12)) << "clipped to the inner area";
  EXPECT_EQ(kWhite, canvas.At(2, 8));
  // The floating child at 0,0,2,2 is painted outside the inner area, into the inset.
  EXPECT_EQ(kLine, canvas.At(1, 1)) << "a floating child paints into the inset";
}

TEST(ContainerPaint, ReachingTheStopControlEndsPainting) {
  Canvas canvas(16, 16);
  auto layout = Column(L"", {L"height=\"8\" bkcolor=\"#FF102030\"", L"bkcolor=\"#FF0000FF\""});
  // Painting stops at the second child and returns false: the first child is painted, the second
  // is not.
  EXPECT_FALSE(layout->DoPaint(canvas.dc(), CUIRect(0, 0, 16, 16), layout->GetItemAt(1)));
  EXPECT_EQ(kBack, canvas.At(5, 5));
  EXPECT_EQ(kWhite, canvas.At(5, 12));
}

TEST(ContainerPaint, ClipIsRestoredAfterPainting) {
  Canvas canvas(16, 16);
  auto layout = Column(L"inset=\"4,4,4,4\"", {L"bkcolor=\"#FF102030\""});
  layout->DoPaint(canvas.dc(), CUIRect(0, 0, 16, 16), nullptr);
  RECT box = {};
  // After the container has painted, the clip box again spans the whole 16 by 16 canvas.
  GetClipBox(canvas.dc(), &box);
  EXPECT_EQ(0, box.left);
  EXPECT_EQ(16, box.right);
  EXPECT_EQ(16, box.bottom);
}

}  // namespace
