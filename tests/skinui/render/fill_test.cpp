// Colour fills, gradients, lines, frames, clips and the HSL conversion.
#include <gtest/gtest.h>

#include "render_fixture.h"
#include "skinui/render/render_blend.h"
#include "skinui/render/renderer.h"

namespace {

using RenderTest::Canvas;
using SkinUI::CRenderer;
using SkinUI::RenderClip;
using SkinUI::Render::BlendApi;

constexpr DWORD kRgb = 0x00FFFFFF;

// Each case fills the square {2,2,6,6} on an 8 x 8 canvas, checks its first and last pixels (2,2)
// and (5,5), and checks that (1,1) and (6,6) just outside keep the background. Results are
// premultiplied blends. For example, quarter grey over blue: 0x80 * 0x40 / 255 is about 0x20 per
// channel, and blue keeps 0xFF * (255 - 0x40) / 255, which is 0xBF, so 0xBF + 0x20 gives 0xDF.
TEST(FillColor, OpaqueTransparentAndSemiTransparent) {
  struct Case {
    const char* name;
    DWORD background;
    DWORD color;
    DWORD expected;
    // Mask applied to both sides before comparing: kRgb skips alpha where the case does not assert
    // it, and 0xFFFFFFFF checks all four bytes.
    DWORD compare;  // bits compared
  } cases[] = {
      {"opaque white", 0xFF000000, 0xFFFFFFFF, 0xFFFFFF, kRgb},
      {"alpha 0 draws nothing", 0xFF000000, 0x00FFFFFF, 0xFF000000, 0xFFFFFFFF},
      {"alpha 0 of any colour", 0xFF123456, 0x00FF0000, 0xFF123456, 0xFFFFFFFF},
      // Half red premultiplied is (128, 0, 0): over black it stays so, over
      // white the remaining half of white is added.
      {"half red over black", 0xFF000000, 0x80FF0000, 0xFF800000, 0xFFFFFFFF},
      {"half red over white", 0xFFFFFFFF, 0x80FF0000, 0xFFFF7F7F, 0xFFFFFFFF},
      {"quarter grey over blue", 0xFF0000FF, 0x40808080, 0xFF2020DF, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh canvas per case, so one case's fill cannot show up in the next.
    Canvas canvas(8, 8, c.background);
    CRenderer::FillColor(canvas.DC(), {2, 2, 6, 6}, c.color);
    EXPECT_EQ(canvas.At(2, 2) & c.compare, c.expected & c.compare);
    EXPECT_EQ(canvas.At(5, 5) & c.compare, c.expected & c.compare);
    EXPECT_EQ(canvas.At(1, 1), c.background);
    EXPECT_EQ(canvas.At(6, 6), c.background);
  }
}

// Draws black to white over 64 pixels in 64 steps, both across and down, through the system
// GradientFill path and through the band path.
TEST(FillGradient, RunsFromTheFirstColourToTheSecond) {
  const BlendApi& system = SkinUI::Render::SystemBlendApi();
  ASSERT_NE(system.gradientFill, nullptr);
  for (const BlendApi* api : {&system, static_cast<const BlendApi*>(nullptr)}) {
    for (bool vertical : {false, true}) {
      SCOPED_TRACE(testing::Message() << (api ? "GradientFill" : "bands") << (vertical ? " vertical" : " horizontal"));
      Canvas canvas(64, 64, 0xFF0000FF);
      SkinUI::Render::FillGradientWith(api ? *api : BlendApi{}, canvas.DC(), {0, 0, 64, 64}, 0xFF000000, 0xFFFFFFFF,
                                       vertical, 64);
      // Reads the pixel at position i along the gradient, on row or column 10, with alpha masked
      // off.
      auto at = [&](int i) { return canvas.At(vertical ? 10 : i, vertical ? i : 10) & kRgb; };
      EXPECT_EQ(at(0), 0x000000u);
      // Only 0xFB or more is required of the last pixel here. Exact white is checked for the band
      // path alone, below.
      EXPECT_GE(at(63) & 0xFF, 0xFBu);
      for (int i = 1; i < 64; ++i) {
        // The blue channel never decreases along the gradient, and red equals blue at every step,
        // so each pixel stays grey.
        ASSERT_GE(at(i) & 0xFF, at(i - 1) & 0xFF) << i;
        ASSERT_EQ(at(i) >> 16, at(i) & 0xFF) << "grey at " << i;
      }
      // Across the gradient every line is the same.
      EXPECT_EQ(canvas.At(vertical ? 0 : 33, vertical ? 33 : 0) & kRgb, at(33));
      if (!api) {
        EXPECT_EQ(at(63), 0xFFFFFFu);  // 64 bands of one pixel, the last one the second colour
      }
    }
  }
}

TEST(FillGradient, BandsFollowTheSteps) {
  // 4 to 7 steps give 4 bands: 0, 85, 170, 255 over 16 pixels.
  Canvas canvas(16, 1, 0xFF0000FF);
  // Five steps over 16 pixels give 4 bands of 4 pixels each, 255 * k / 3 for k = 0..3. Hence the x
  // / 4 index below.
  SkinUI::Render::FillGradientWith(BlendApi{}, canvas.DC(), {0, 0, 16, 1}, 0xFF000000, 0xFFFFFFFF, false, 5);
  const DWORD expected[4] = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
  for (int x = 0; x < 16; ++x) EXPECT_EQ(canvas.At(x, 0) & kRgb, expected[x / 4]) << x;
}

TEST(FillGradient, MeanAlphaBlendsOrSkips) {
  // Runs once with the system blend functions and once with an empty table, which takes the
  // software path.
  for (const BlendApi& api : {SkinUI::Render::SystemBlendApi(), BlendApi{}}) {
    SCOPED_TRACE(api.alphaBlend ? "system" : "software");
    Canvas canvas(8, 8, 0xFF000000);
    // Mean alpha (0x80 + 0x80) / 2: red at half over black.
    SkinUI::Render::FillGradientWith(api, canvas.DC(), {0, 0, 8, 8}, 0x80FF0000, 0x80FF0000, false, 4);
    // Half red over black leaves 0x80 in the red channel and nothing in the others.
    EXPECT_EQ(canvas.At(4, 4) & kRgb, 0x800000u);
    // Mean alpha (0 + 1) / 2 = 0: nothing.
    Canvas untouched(8, 8, 0xFF000000);
    SkinUI::Render::FillGradientWith(api, untouched.DC(), {0, 0, 8, 8}, 0x00FF0000, 0x01FF0000, false, 4);
    // A count of zero means no pixel in the whole canvas changed.
    EXPECT_EQ(untouched.CountOther({0, 0, 8, 8}, 0xFF000000), 0);
  }
}

bool IsColor(const Canvas& canvas, int x, int y, DWORD color) { return (canvas.At(x, y) & kRgb) == (color & kRgb); }

TEST(Frames, RectangleBordersDrawInside) {
  struct Case {
    const char* name;
    int style;
    int width;
  } cases[] = {{"solid 2", PS_SOLID, 2}, {"dash 1", PS_DASH, 1}, {"dot 1", PS_DOT, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(48, 48, 0xFF000000);
    // The pen and brush selected before the call, checked at the end to prove DrawFrameRect puts
    // back what it selected.
    HGDIOBJ penBefore = GetCurrentObject(canvas.DC(), OBJ_PEN);
    HGDIOBJ brushBefore = GetCurrentObject(canvas.DC(), OBJ_BRUSH);
    CRenderer::DrawFrameRect(canvas.DC(), {2, 2, 42, 42}, c.width, 0x0000FF00, c.style);  // alpha is ignored
    // With a border of at most 2 pixels inside {2,2,42,42}, the square {4,4,40,40} must stay
    // black.
    EXPECT_EQ(canvas.CountOther({4, 4, 40, 40}, 0xFF000000), 0) << "inside stays empty";
    EXPECT_EQ(canvas.CountOther({42, 0, 48, 48}, 0xFF000000), 0) << "nothing outside";
    EXPECT_EQ(canvas.CountOther({0, 42, 48, 48}, 0xFF000000), 0) << "nothing outside";
    int top = 0, right = 0;
    // Counts green pixels along the top row y = 2 and the right column x = 41. Column 41 is the
    // last one inside, because right is exclusive.
    for (int i = 2; i < 42; ++i) {
      top += IsColor(canvas, i, 2, 0xFF00FF00);
      right += IsColor(canvas, 41, i, 0xFF00FF00);
    }
    if (c.style == PS_SOLID) {
      EXPECT_EQ(top, 40);
      EXPECT_EQ(right, 40);
      // (3,3) and (40,40) are the inner ring of the 2-pixel solid border, so the width also grows
      // inward.
      EXPECT_TRUE(IsColor(canvas, 3, 3, 0xFF00FF00));
      EXPECT_TRUE(IsColor(canvas, 40, 40, 0xFF00FF00));
    } else {
      EXPECT_GT(top, 0);
      EXPECT_LT(top, 40) << "a broken line has gaps";
      EXPECT_GT(right, 0);
    }
    EXPECT_EQ(GetCurrentObject(canvas.DC(), OBJ_PEN), penBefore);
    EXPECT_EQ(GetCurrentObject(canvas.DC(), OBJ_BRUSH), brushBefore);
  }
}

TEST(Frames, RoundRectangleSparesTheCorners) {
  Canvas canvas(20, 20, 0xFF000000);
  // The corners (0,0) and (19,19) fall outside the radius-10 curve. The mid-edge points (10,0),
  // (0,10) and (19,10) lie on the 1-pixel outline.
  CRenderer::DrawFrameRoundRect(canvas.DC(), {0, 0, 20, 20}, 1, 10, 10, 0xFFFF0000);
  EXPECT_TRUE(IsColor(canvas, 0, 0, 0xFF000000));
  EXPECT_TRUE(IsColor(canvas, 19, 19, 0xFF000000));
  EXPECT_TRUE(IsColor(canvas, 10, 0, 0xFFFF0000));
  EXPECT_TRUE(IsColor(canvas, 0, 10, 0xFFFF0000));
  EXPECT_TRUE(IsColor(canvas, 19, 10, 0xFFFF0000));
  EXPECT_EQ(canvas.CountOther({3, 3, 17, 17}, 0xFF000000), 0);
}

TEST(Frames, LineRunsFromCornerToCornerAndKeepsThePen) {
  Canvas canvas(16, 16, 0xFF000000);
  MoveToEx(canvas.DC(), 7, 9, nullptr);
  CRenderer::DrawLineSegment(canvas.DC(), {1, 5, 11, 5}, 1, 0xFF0000FF);
  // A segment from x 1 to 11 colours pixels 1 through 10 of row 5, and nothing below that row.
  for (int x = 1; x < 11; ++x) EXPECT_TRUE(IsColor(canvas, x, 5, 0xFF0000FF)) << x;
  EXPECT_EQ(canvas.CountOther({0, 6, 16, 16}, 0xFF000000), 0);
  POINT position = {};
  GetCurrentPositionEx(canvas.DC(), &position);
  EXPECT_EQ(position.x, 7);
  EXPECT_EQ(position.y, 9);
}

// Fills the whole canvas with `color` through whatever clip is in force.
void FillAll(Canvas& canvas, DWORD color) { CRenderer::FillColor(canvas.DC(), {0, 0, canvas.Width(), canvas.Height()}, color); }

TEST(Clip, RectangleClipAndItsRestoration) {
  Canvas canvas(20, 20, 0xFF000000);
  {
    RenderClip clip;
    // The record `clip` keeps what ClipToRect needs to restore or re-apply. Filling the whole
    // canvas must then land only in {5,5,10,10}.
    CRenderer::ClipToRect(canvas.DC(), {5, 5, 10, 10}, clip);
    FillAll(canvas, 0xFFFF0000);
    EXPECT_EQ(canvas.CountOther({5, 5, 10, 10}, 0x00FF0000), 0);
    EXPECT_TRUE(IsColor(canvas, 4, 4, 0xFF000000));
    EXPECT_TRUE(IsColor(canvas, 10, 10, 0xFF000000));

    // SelectOldClip brings back the clip in force before ClipToRect, so the blue fill covers
    // everything. SelectNewClip then re-applies the recorded rectangle.
    CRenderer::SelectOldClip(canvas.DC(), clip);
    FillAll(canvas, 0xFF0000FF);
    EXPECT_TRUE(IsColor(canvas, 0, 0, 0xFF0000FF));
    CRenderer::SelectNewClip(canvas.DC(), clip);
    FillAll(canvas, 0xFF00FF00);
    EXPECT_TRUE(IsColor(canvas, 5, 5, 0xFF00FF00));
    // (4,4) keeps the blue from the unclipped fill, so the green went only inside the clip.
    EXPECT_TRUE(IsColor(canvas, 4, 4, 0xFF0000FF));
  }
  // After the record leaves scope the whole canvas takes paint again, so destroying the record
  // restored the unclipped state.
  FillAll(canvas, 0xFFFFFFFF);
  EXPECT_TRUE(IsColor(canvas, 0, 0, 0xFFFFFFFF));
  EXPECT_TRUE(IsColor(canvas, 19, 19, 0xFFFFFFFF));
}

TEST(Clip, NestedClipNeverWidensTheOuterOne) {
  Canvas canvas(20, 20, 0xFF000000);
  RenderClip outer;
  CRenderer::ClipToRect(canvas.DC(), {0, 0, 10, 10}, outer);
  {
    RenderClip inner;
    // The inner rectangle {5,5,20,20} inside the outer {0,0,10,10} leaves only {5,5,10,10}
    // paintable. (9,9) turns red, while (10,10) and (4,4) stay black.
    CRenderer::ClipToRect(canvas.DC(), {5, 5, 20, 20}, inner);
    // Switching the inner record out and back in must still leave the intersection, not the wider
    // inner rectangle alone.
    CRenderer::SelectOldClip(canvas.DC(), inner);
    CRenderer::SelectNewClip(canvas.DC(), inner);
    FillAll(canvas, 0xFFFF0000);
    EXPECT_TRUE(IsColor(canvas, 9, 9, 0xFFFF0000));
    EXPECT_TRUE(IsColor(canvas, 10, 10, 0xFF000000));
    EXPECT_TRUE(IsColor(canvas, 4, 4, 0xFF000000));
  }
  // With the inner record gone the outer clip is back: (0,0) turns green and (10,10) stays
  // outside.
  FillAll(canvas, 0xFF00FF00);
  EXPECT_TRUE(IsColor(canvas, 0, 0, 0xFF00FF00));
  EXPECT_TRUE(IsColor(canvas, 10, 10, 0xFF000000));
}

TEST(Clip, RoundClipCutsTheCorners) {
  Canvas canvas(20, 20, 0xFF000000);
  RenderClip clip;
  CRenderer::ClipToRoundRect(canvas.DC(), {0, 0, 20, 20}, {0, 0, 19, 19}, 10, 10, clip);
  FillAll(canvas, 0xFFFF0000);
  EXPECT_TRUE(IsColor(canvas, 0, 0, 0xFF000000));
  EXPECT_TRUE(IsColor(canvas, 19, 19, 0xFF000000));
  EXPECT_TRUE(IsColor(canvas, 10, 10, 0xFFFF0000));
  EXPECT_TRUE(IsColor(canvas, 10, 0, 0xFFFF0000));
}

TEST(Clip, RefillingARecordReleasesTheFirstClip) {
  Canvas canvas(20, 20, 0xFF000000);
  const DWORD before = TestSupport::GdiObjects();
  {
    RenderClip clip;
    // Fifty calls refill the same record. The last, i = 49, leaves the clip at {9,0,20,20}.
    for (int i = 0; i < 50; ++i) CRenderer::ClipToRect(canvas.DC(), {i % 10, 0, 20, 20}, clip);
    FillAll(canvas, 0xFFFF0000);
    EXPECT_TRUE(IsColor(canvas, 9, 0, 0xFFFF0000));
    EXPECT_TRUE(IsColor(canvas, 8, 0, 0xFF000000)) << "the clips do not pile up";
  }
  // The GDI object count after the record is destroyed matches the one before, so no region from
  // the repeated calls is left behind.
  EXPECT_EQ(TestSupport::GdiObjects(), before);
}

// Hue 180, saturation 100 and lightness 100 are the neutral values. The test samples every third
// level of each channel, 86 values each, at alpha 0x80.
TEST(Hsl, NeutralValuesGiveEveryColourBack) {
  int changed = 0;
  for (DWORD r = 0; r < 256; r += 3) {
    for (DWORD g = 0; g < 256; g += 3) {
      for (DWORD b = 0; b < 256; b += 3) {
        const DWORD color = 0x80000000 | r << 16 | g << 8 | b;
        changed += CRenderer::AdjustColorHsl(color, 180, 100, 100) != color;
      }
    }
  }
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(CRenderer::AdjustColorHsl(0xFFFFFFFF, 180, 100, 100), 0xFFFFFFFFu);
  // Black with alpha 0x12 also comes back unchanged, alpha included.
  EXPECT_EQ(CRenderer::AdjustColorHsl(0x12000000, 180, 100, 100), 0x12000000u);
}

TEST(Hsl, ShiftsHueAndScalesLightnessKeepingAlpha) {
  // Hue 300 is 120 above the neutral 180, so red turns green. Hue 60 is 120 below, wrapping to
  // blue.
  EXPECT_EQ(CRenderer::AdjustColorHsl(0xFFFF0000, 300, 100, 100), 0xFF00FF00u);  // hue 0 + 120
  EXPECT_EQ(CRenderer::AdjustColorHsl(0xFFFF0000, 60, 100, 100), 0xFF0000FFu);   // hue 0 - 120, wrapped
  // Lightness 0 gives black, and alpha 0x7F is kept.
  EXPECT_EQ(CRenderer::AdjustColorHsl(0x7FFF0000, 180, 100, 0), 0x7F000000u);
  // Saturation 0 turns pure red into the mid grey 0x808080.
  EXPECT_EQ(CRenderer::AdjustColorHsl(0xFFFF0000, 180, 0, 100), 0xFF808080u);
}

}  // namespace
