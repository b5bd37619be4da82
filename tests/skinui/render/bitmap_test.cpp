// Bitmaps drawn as nine-grids, tiles and blends, read back pixel by pixel.
#include <gtest/gtest.h>

#include <vector>

#include "render_fixture.h"
#include "skinui/render/render_blend.h"
#include "skinui/render/renderer.h"

namespace {

using RenderTest::Canvas;
using SkinUI::CRenderer;
using SkinUI::Render::BlendApi;

constexpr DWORD kBackground = 0xFF000000;
constexpr DWORD kRgb = 0x00FFFFFF;  // GDI's opaque copies need not keep the alpha byte

// A 10 x 10 opaque source with 2-pixel margins: each corner, edge and the
// middle has its own colour; the middle's six columns differ too.
constexpr DWORD kTopLeft = 0xFFFF0000, kTopRight = 0xFF00FF00, kBottomLeft = 0xFF0000FF, kBottomRight = 0xFFFFFF00;
constexpr DWORD kTop = 0xFF101010, kBottom = 0xFF202020, kLeft = 0xFF303030, kRight = 0xFF404040;
constexpr DWORD kMiddle[6] = {0xFF500000, 0xFF600000, 0xFF700000, 0xFF800000, 0xFF900000, 0xFFA00000};

// The `source` part of a bitmap into `rc`, without corners, fade or tiles.
SkinUI::BitmapDraw Plain(const RECT& rc, const RECT& paint, const RECT& source, bool hasAlpha) {
  SkinUI::BitmapDraw draw;
  draw.rc = rc;
  draw.paint = paint;
  draw.source = source;
  draw.hasAlpha = hasAlpha;
  return draw;
}

DWORD GridColor(int x, int y) {
  const bool left = x < 2, right = x >= 8, top = y < 2, bottom = y >= 8;
  if (top) return left ? kTopLeft : right ? kTopRight : kTop;
  if (bottom) return left ? kBottomLeft : right ? kBottomRight : kBottom;
  if (left) return kLeft;
  if (right) return kRight;
  return kMiddle[x - 2];
}

class NineGrid : public ::testing::Test {
 protected:
  NineGrid() {
    std::vector<DWORD> pixels;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) pixels.push_back(GridColor(x, y));
    }
    bitmap_ = RenderTest::MakeBitmap(10, 10, pixels);
  }

  void Draw(Canvas& canvas, const RECT& rc, bool hole = false, bool tiledX = false, bool tiledY = false,
            const RECT* paint = nullptr) {
    SkinUI::BitmapDraw draw;
    draw.rc = rc;
    draw.paint = paint ? *paint : rc;
    draw.source = {0, 0, 10, 10};
    draw.corners = {2, 2, 2, 2};
    draw.hole = hole;
    draw.tiledX = tiledX;
    draw.tiledY = tiledY;
    CRenderer::DrawBitmap(canvas.DC(), bitmap_.Get(), draw);
  }

  Utils::UniqueBitmap bitmap_;
};

TEST_F(NineGrid, CornersStayUnscaledAndEdgesStretch) {
  Canvas canvas(200, 20, kBackground);
  Draw(canvas, {0, 0, 200, 20});
  struct Probe {
    int x, y;
    DWORD color;
  } probes[] = {
      {0, 0, kTopLeft},     {1, 1, kTopLeft},      {2, 0, kTop},      {0, 2, kLeft},     {198, 0, kTopRight},
      {199, 1, kTopRight},  {197, 0, kTop},        {198, 2, kRight},  {0, 18, kBottomLeft}, {1, 19, kBottomLeft},
      {2, 19, kBottom},     {199, 19, kBottomRight}, {198, 18, kBottomRight}, {197, 19, kBottom}, {100, 0, kTop},
      {0, 10, kLeft},       {199, 10, kRight},     {100, 19, kBottom},
  };
  for (const Probe& probe : probes) {
    EXPECT_EQ(canvas.At(probe.x, probe.y) & kRgb, probe.color & kRgb) << probe.x << "," << probe.y;
  }
  // The 6 x 6 middle is stretched over 196 x 16: every pixel is a middle colour.
  for (int x = 2; x < 198; ++x) {
    const DWORD pixel = canvas.At(x, 10) & kRgb;
    bool known = false;
    for (DWORD middle : kMiddle) known = known || pixel == (middle & kRgb);
    ASSERT_TRUE(known) << x;
  }
  EXPECT_EQ(canvas.At(2, 10) & kRgb, kMiddle[0] & kRgb);
  EXPECT_EQ(canvas.At(197, 10) & kRgb, kMiddle[5] & kRgb);
}

TEST_F(NineGrid, HoleLeavesTheMiddleUntouched) {
  Canvas canvas(40, 20, kBackground);
  Draw(canvas, {0, 0, 40, 20}, true);
  EXPECT_EQ(canvas.CountOther({2, 2, 38, 18}, kBackground), 0);
  EXPECT_EQ(canvas.At(0, 0) & kRgb, kTopLeft & kRgb);
  EXPECT_EQ(canvas.At(20, 0) & kRgb, kTop & kRgb);
  EXPECT_EQ(canvas.At(0, 10) & kRgb, kLeft & kRgb);
  EXPECT_EQ(canvas.At(39, 19) & kRgb, kBottomRight & kRgb);
}

TEST_F(NineGrid, TilesRepeatTheMiddleAndCutTheLastOne) {
  // 24 x 30 with 2-pixel margins: a 20 x 26 middle from a 6 x 6 source
  // middle, so 4 columns (the last 2 wide) and 5 rows (the last 2 high).
  struct Case {
    bool tiledX, tiledY;
  } cases[] = {{true, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "xtiled " << c.tiledX << " ytiled " << c.tiledY);
    Canvas canvas(24, 30, kBackground);
    Draw(canvas, {0, 0, 24, 30}, false, c.tiledX, c.tiledY);
    int firstColumnCount = 0;
    for (int x = 2; x < 22; ++x) {
      const DWORD pixel = canvas.At(x, 15) & kRgb;
      if (c.tiledX) {
        EXPECT_EQ(pixel, kMiddle[(x - 2) % 6] & kRgb) << x;
      }
      firstColumnCount += pixel == (kMiddle[0] & kRgb);
    }
    if (c.tiledX) {
      EXPECT_EQ(firstColumnCount, 4);  // columns at 2, 8, 14 and 20
    }
    // The source middle is the same in every row, so only the right edge
    // shows where the rows end: it must start after the middle's last pixel.
    EXPECT_EQ(canvas.At(21, 27) & kRgb, (c.tiledX ? kMiddle[1] : kMiddle[5]) & kRgb);
    EXPECT_EQ(canvas.At(22, 27) & kRgb, kRight & kRgb);
    EXPECT_EQ(canvas.At(21, 28) & kRgb, kBottom & kRgb);
  }
}

TEST_F(NineGrid, PiecesOutsideThePaintRectangleAreSkipped) {
  Canvas canvas(200, 20, kBackground);
  const RECT paint = {0, 0, 50, 20};
  Draw(canvas, {0, 0, 200, 20}, false, false, false, &paint);
  // The right column of pieces lies wholly outside the paint rectangle.
  EXPECT_EQ(canvas.CountOther({198, 0, 200, 20}, kBackground), 0);
  EXPECT_EQ(canvas.At(0, 0) & kRgb, kTopLeft & kRgb);
}

TEST(DrawBitmap, PlainCopyCopiesOnlyThePaintRectangle) {
  std::vector<DWORD> pixels(16 * 16, 0xFF3366CC);
  Utils::UniqueBitmap bitmap = RenderTest::MakeBitmap(16, 16, pixels);
  Canvas canvas(32, 32, kBackground);
  CRenderer::DrawBitmap(canvas.DC(), bitmap.Get(), Plain({8, 8, 24, 24}, {0, 0, 12, 32}, {0, 0, 16, 16}, false));
  for (int y = 8; y < 24; ++y) {
    for (int x = 8; x < 12; ++x) ASSERT_EQ(canvas.At(x, y) & kRgb, 0x3366CCu) << x << "," << y;
  }
  EXPECT_EQ(canvas.At(8, 8) & kRgb, 0x3366CCu);
  EXPECT_EQ(canvas.At(11, 23) & kRgb, 0x3366CCu);
  EXPECT_EQ(canvas.At(12, 8), kBackground);
  EXPECT_EQ(canvas.CountOther({12, 0, 32, 32}, kBackground), 0);
}

TEST(DrawBitmap, SourceOutsideTheBitmapIsCutOrSkipped) {
  std::vector<DWORD> pixels(4 * 4, 0xFF3366CC);
  Utils::UniqueBitmap bitmap = RenderTest::MakeBitmap(4, 4, pixels);
  Canvas canvas(8, 8, kBackground);
  const RECT rc = {0, 0, 8, 8};
  CRenderer::DrawBitmap(canvas.DC(), bitmap.Get(), Plain(rc, rc, {-3, -3, 40, 40}, true));
  EXPECT_EQ(canvas.At(0, 0), 0xFF3366CC);
  EXPECT_EQ(canvas.At(7, 7), 0xFF3366CC);
  canvas.Fill(kBackground);
  CRenderer::DrawBitmap(canvas.DC(), bitmap.Get(), Plain(rc, rc, {6, 6, 9, 9}, true));
  CRenderer::DrawBitmap(canvas.DC(), nullptr, Plain(rc, rc, {0, 0, 4, 4}, true));
  CRenderer::DrawBitmap(nullptr, bitmap.Get(), Plain(rc, rc, {0, 0, 4, 4}, true));
  EXPECT_EQ(canvas.CountOther(rc, kBackground), 0);
}

// A premultiplied source with every alpha level across its width over a
// coloured background.
struct BlendScene {
  BlendScene() : canvas(64, 16) {
    std::vector<DWORD> pixels;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 32; ++x) {
        const DWORD a = static_cast<DWORD>(x * 8 + y);
        const DWORD r = 0xF0 * a / 255, g = 0x80 * a / 255, b = 0x18 * a / 255;
        pixels.push_back(a << 24 | r << 16 | g << 8 | b);
      }
    }
    bitmap = RenderTest::MakeBitmap(32, 8, pixels);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 64; ++x) canvas.Set(x, y, 0xFF000000 | static_cast<DWORD>(x * 4) << 16 | 0x40 << 8 | static_cast<DWORD>(y * 16));
    }
  }
  Utils::UniqueBitmap bitmap;
  Canvas canvas;
};

TEST(SoftwareBlend, MatchesTheSystemAlphaBlend) {
  const BlendApi& system = SkinUI::Render::SystemBlendApi();
  ASSERT_NE(system.alphaBlend, nullptr);
  struct Case {
    const char* name;
    RECT dest;
    BYTE fade;
  } cases[] = {
      {"same size", {0, 0, 32, 8}, 255},
      {"same size, fade 128", {0, 0, 32, 8}, 128},
      {"doubled", {0, 0, 64, 16}, 255},
      {"doubled, fade 77", {0, 0, 64, 16}, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlendScene withSystem, withSoftware;
    SkinUI::BitmapDraw draw = Plain(c.dest, c.dest, {0, 0, 32, 8}, true);
    draw.fade = c.fade;
    SkinUI::Render::DrawBitmapWith(system, withSystem.canvas.DC(), withSystem.bitmap.Get(), draw);
    SkinUI::Render::DrawBitmapWith(BlendApi{}, withSoftware.canvas.DC(), withSoftware.bitmap.Get(), draw);
    int largest = 0;
    const int differences = withSystem.canvas.CountDifferences(withSoftware.canvas, &largest);
    EXPECT_EQ(differences, 0) << "largest channel difference " << largest;
    // And the blend did something: the opaque end shows the source colour.
    if (c.fade == 255) {
      EXPECT_EQ(withSoftware.canvas.At(c.dest.right - 1, c.dest.bottom - 1), 0xFFF08018u);
    }
  }
}

}  // namespace
