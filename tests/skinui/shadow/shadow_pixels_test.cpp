// The computed shadow as data, without a window: the installer's setting on
// small rectangular and rounded owners against a pixel-by-pixel reference,
// its visible edge values, an owner without a region, and sizes that leave
// nothing to draw.
#include <gtest/gtest.h>

#include <vector>

#include "skinui/shadow/window_shadow_pixels.h"
#include "tests/skinui/shadow/shadow_reference.h"
#include "utils/gdi.h"

namespace ShadowTest {
namespace {

using SkinUI::ShadowPixels::Compute;
using SkinUI::ShadowPixels::OutlineOf;
using SkinUI::ShadowPixels::Shape;

Shape InstallerShape() {
  Shape shape;
  shape.size = kInstallerSize;
  shape.sharpness = kInstallerSharpness;
  shape.darkness = kInstallerDarkness;
  shape.offsetX = kInstallerOffset;
  shape.offsetY = kInstallerOffset;
  shape.color = kInstallerColor;
  return shape;
}

uint32_t At(const std::vector<uint32_t>& pixels, int width, int x, int y) {
  return pixels[static_cast<size_t>(y) * width + x];
}

TEST(ShadowPixels, InstallerSettingMatchesThePixelByPixelReference) {
  struct Case {
    const char* name;
    int width, height;
    int ellipse;  // 0: a plain rectangle
  };
  // Round corners the way the skinned frame makes its region: to one past
  // the window's size.
  const Case cases[] = {
      {"rectangle", 40, 30, 0},
      {"rounded corners 8", 40, 30, 8},
      {"rounded corners 20", 36, 44, 20},
      {"narrower than the blur", 14, 50, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utils::UniqueRegion region(c.ellipse ? ::CreateRoundRectRgn(0, 0, c.width + 1, c.height + 1, c.ellipse, c.ellipse)
                                         : ::CreateRectRgn(0, 0, c.width, c.height));
    ASSERT_TRUE(region);
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(Compute(OutlineOf(region.Get(), c.width, c.height), c.width, c.height, InstallerShape(), &pixels));
    ASSERT_EQ(static_cast<size_t>(c.width + 12) * (c.height + 12), pixels.size()) << "12 px larger each way";
    const auto expected = InstallerShadowReference(
        c.width, c.height, [&](int x, int y) { return ::PtInRegion(region.Get(), x, y) != FALSE; });
    EXPECT_EQ("", DescribeDifferences(pixels, expected, c.width + 12));
  }
}

TEST(ShadowPixels, InstallerSettingIsDarkerRightAndBelowAndClearBehindTheOwner) {
  const int width = 40, height = 30, shadowWidth = width + 12;
  Utils::UniqueRegion region(::CreateRectRgn(0, 0, width, height));
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(Compute(OutlineOf(region.Get(), width, height), width, height, InstallerShape(), &pixels));
  // The owner covers shadow columns and rows 5 .. 5 + size - 1.
  const int middleY = 5 + height / 2, middleX = 5 + width / 2;
  struct Probe {
    const char* where;
    int x, y;
    int alpha;
  };
  // The core ends 10 px inside the shadow's edge, the owner 5 px: 4 px of
  // blur right of and below the owner, 6 px left of and above it.
  const Probe probes[] = {
      {"just right of the owner", 5 + width, middleY, 12},      // (1 - 4/11) x 20
      {"just below the owner", middleX, 5 + height, 12},
      {"just left of the owner", 4, middleY, 9},                // (1 - 6/11) x 20
      {"just above the owner", middleX, 4, 9},
      {"at the right edge", shadowWidth - 1, middleY, 1},        // (1 - 10/11) x 20
      {"at the left edge", 0, middleY, 1},
      {"in the top left corner", 0, 0, 0},                       // 14 px from the core
      {"behind the owner's middle", middleX, middleY, 0},
      {"behind the owner's corner", 5, 5, 0},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.where);
    EXPECT_EQ(ReferencePixel(p.alpha), At(pixels, shadowWidth, p.x, p.y));
  }
  // The colour is a COLORREF: red from the low byte, nothing from the top.
  EXPECT_EQ(0x14090400u, ReferencePixel(20));
  EXPECT_EQ(0x0C050200u, At(pixels, shadowWidth, 5 + width, middleY));
}

TEST(ShadowPixels, OwnerWithoutRegionGivesATransparentPicture) {
  const int width = 40, height = 30;
  for (HRGN region : {static_cast<HRGN>(nullptr), ::CreateRectRgn(0, 0, 0, 0)}) {
    Utils::UniqueRegion owner(region);
    const auto outline = OutlineOf(owner.Get(), width, height);
    ASSERT_EQ(static_cast<size_t>(height), outline.size());
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(Compute(outline, width, height, InstallerShape(), &pixels));
    EXPECT_EQ(static_cast<size_t>(width + 12) * (height + 12), pixels.size());
    EXPECT_EQ(std::vector<uint32_t>(pixels.size(), 0), pixels);
  }
}

TEST(ShadowPixels, SizesWithNothingToDrawAreRefused) {
  struct Case {
    const char* name;
    int width, height;
    int size;
    size_t outlineRows;
  };
  const Case cases[] = {
      {"no width", 0, 30, 6, 30},
      {"shrunk below nothing", 30, 30, -20, 30},
      {"outline of another height", 40, 30, 6, 29},
      {"wider than a picture may be", SkinUI::ShadowPixels::kMaxSide, 2, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape shape = InstallerShape();
    shape.size = c.size;
    std::vector<uint32_t> pixels(3, 7);
    EXPECT_FALSE(Compute(std::vector<SkinUI::ShadowPixels::RowSpan>(c.outlineRows, {0, c.width}), c.width, c.height,
                         shape, &pixels));
    EXPECT_TRUE(pixels.empty());
  }
}

TEST(ShadowPixels, ExtremeSettingsStayInsideThePicture) {
  // Every corner of the setters' ranges on a small owner: the picture has
  // its size and no pixel is brighter than the darkness allows.
  const int width = 50, height = 46;
  Utils::UniqueRegion region(::CreateRoundRectRgn(0, 0, width + 1, height + 1, 12, 12));
  const auto outline = OutlineOf(region.Get(), width, height);
  for (int size : {-20, 0, 20}) {
    for (int sharpness : {0, 20}) {
      for (int offset : {-20, 20}) {
        SCOPED_TRACE(testing::Message() << "size " << size << " sharpness " << sharpness << " offset " << offset);
        Shape shape = InstallerShape();
        shape.size = size;
        shape.sharpness = sharpness;
        shape.offsetX = offset;
        shape.offsetY = -offset;
        shape.darkness = 255;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(Compute(outline, width, height, shape, &pixels));
        ASSERT_EQ(static_cast<size_t>(width + 2 * size) * (height + 2 * size), pixels.size());
        for (uint32_t pixel : pixels) ASSERT_LE(pixel, ReferencePixel(255));
      }
    }
  }
}

}  // namespace
}  // namespace ShadowTest
