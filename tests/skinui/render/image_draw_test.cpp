// Image attribute texts: how they are read, and how DrawImageSpec places,
// cuts, fades and caches the image through a paint manager.
#include <gtest/gtest.h>

#include <string>

#include "guarded_buffer.h"
#include "render_fixture.h"
#include "skinui/render/image_attribute.h"
#include "skinui/render/renderer.h"
#include "skinui/core/ui_manager.h"

namespace {

using RenderTest::Canvas;
using RenderTest::MakePng;
using SkinUI::CRenderer;
using SkinUI::CUIRect;
using SkinUI::ImageAttribute;
using SkinUI::ImageDrawInfo;
using SkinUI::ParseImageAttribute;

// Compares field by field, because a CUIRect is checked against a plain RECT.
bool Same(const CUIRect& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ImageAttributeText, KeysAndValues) {
  // One text using every key with single-quoted values. '#FF00FF' reads as the colour 0x00FF00FF.
  const ImageAttribute a = ParseImageAttribute(
      L"file='res\\a.png' dest='84,2,100,18' source='1,2,3,4' corner='5,6,7,8' mask='#FF00FF' fade='128' "
      L"hole='true' xtiled='true' ytiled='false' hsl='true'");
  EXPECT_EQ(a.name, L"res\\a.png");
  // A file key leaves typed false. The res and restype keys below set it, and so does a color key,
  // whose text becomes the name with kColorType.
  EXPECT_FALSE(a.typed);
  EXPECT_TRUE(Same(a.dest, {84, 2, 100, 18}));
  EXPECT_TRUE(Same(a.source, {1, 2, 3, 4}));
  EXPECT_TRUE(Same(a.corners, {5, 6, 7, 8}));
  EXPECT_EQ(a.mask, 0x00FF00FFu);
  EXPECT_EQ(a.fade, 128);
  EXPECT_TRUE(a.hole);
  EXPECT_TRUE(a.tiledX);
  EXPECT_FALSE(a.tiledY);
  EXPECT_TRUE(a.useHsl);

  // scale9 fills the same corners field as the corner key.
  const ImageAttribute scale9 = ParseImageAttribute(L"scale9='1,1,1,1' res='12' restype='PNG'");
  EXPECT_TRUE(Same(scale9.corners, {1, 1, 1, 1}));
  EXPECT_EQ(scale9.name, L"12");
  EXPECT_EQ(scale9.resourceType, L"PNG");
  EXPECT_TRUE(scale9.typed);

  const ImageAttribute color = ParseImageAttribute(L"color='#FF1675FE'");
  EXPECT_EQ(color.name, L"#FF1675FE");
  EXPECT_EQ(color.resourceType, CRenderer::kColorType);
  EXPECT_TRUE(color.typed);
}

// A bare text, or one where no file value is read, becomes the name whole. An unquoted or
// unterminated value, or a comma, stops reading and leaves later keys at their defaults. Spaces
// and tabs separate keys and may surround '='. Unknown keys are skipped. A fade of 300 keeps 255,
// while -5 reads as 0. dest takes the numbers it can read, with ';' also separating, and ignores
// any beyond four.
TEST(ImageAttributeText, MalformedTextsKeepWhatCameBefore) {
  struct Case {
    const wchar_t* text;
    const wchar_t* name;
    BYTE fade;
    RECT dest;
  } cases[] = {
      {L"res\\mainWnd\\bg1.png", L"res\\mainWnd\\bg1.png", 255, {}},
      {L"my image.png", L"my image.png", 255, {}},
      {L"file='a.png' fade=128", L"a.png", 255, {}},
      {L"file='a.png' fade='128", L"a.png", 255, {}},
      {L"file='a.png",  L"file='a.png", 255, {}},
      {L"file='a.png',fade='10'", L"a.png", 255, {}},
      {L"file='a.png'   fade='10'", L"a.png", 10, {}},
      {L"file = 'a.png' fade\t=\t'10'", L"a.png", 10, {}},
      {L"foo='1' file='b.png'", L"b.png", 255, {}},
      {L"file='' fade='7'", L"file='' fade='7'", 7, {}},
      {L"fade='300'", L"fade='300'", 255, {}},
      {L"fade='-5'", L"fade='-5'", 0, {}},
      {L"dest='1'", L"dest='1'", 255, {1, 0, 0, 0}},
      {L"dest='1,2,3,'", L"dest='1,2,3,'", 255, {1, 2, 3, 0}},
      {L"dest='x,y'", L"dest='x,y'", 255, {}},
      {L"dest='1;2;3;4;5'", L"dest='1;2;3;4;5'", 255, {1, 2, 3, 4}},
      {L"''''''", L"''''''", 255, {}},
      {L"====", L"====", 255, {}},
      {L"=''", L"=''", 255, {}},
      {L"file=", L"file=", 255, {}},
      {L"file= ", L"file= ", 255, {}},
      {L"\x01\x02 \x7f", L"\x01\x02 \x7f", 255, {}},
      {L"", L"", 255, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text);
    // Placed at the end of a readable page: a read past the terminator faults.
    std::wstring text(c.text);
    // The copy's size includes the terminating null, (size + 1) wide characters, so the terminator
    // is the last readable element.
    SkinTest::GuardedBuffer guarded(std::string(reinterpret_cast<const char*>(text.c_str()),
                                                (text.size() + 1) * sizeof(wchar_t)));
    const ImageAttribute a = ParseImageAttribute(reinterpret_cast<const wchar_t*>(guarded.data()));
    EXPECT_EQ(a.name, c.name);
    EXPECT_EQ(a.fade, c.fade);
    EXPECT_TRUE(Same(a.dest, c.dest));
  }
  // A null text gives an empty name.
  EXPECT_TRUE(ParseImageAttribute(nullptr).name.IsEmpty());
}

class DrawImageSpecTest : public ::testing::Test {
 protected:
  // Resource lookups go to a scratch folder with no archive, holding a 4 x 4 opaque PNG of
  // 0xC86432.
  void SetUp() override {
    SkinUI::CUIManager::SetResourceArchive(L"", false);
    SkinUI::CUIManager::SetResourcePath(folder_.Path().c_str());
    folder_.Write(L"opaque.png", MakePng(4, 4, std::vector<DWORD>(16, 0xFFC86432)));
  }
  // The resource path is set through a static call, so it is reset here to keep it from reaching
  // other tests.
  void TearDown() override { SkinUI::CUIManager::SetResourcePath(L""); }

  // Uses the whole canvas as the paint rectangle and `item` as the control's rectangle.
  bool Draw(Canvas& canvas, ImageDrawInfo& info, const RECT& item) {
    return CRenderer::DrawImageSpec(canvas.DC(), &manager_, item, {0, 0, canvas.Width(), canvas.Height()}, info);
  }
  static ImageDrawInfo Info(const wchar_t* text) {
    ImageDrawInfo info;
    info.drawString = text;
    return info;
  }

  RenderTest::ScratchFolder folder_;
  SkinUI::CUIManager manager_;
};

TEST_F(DrawImageSpecTest, BareNameAndFileKeyDrawTheSame) {
  Canvas bare(8, 8, 0xFF000000), keyed(8, 8, 0xFF000000);
  ImageDrawInfo first = Info(L"opaque.png"), second = Info(L"file='opaque.png' fade='255'");
  ASSERT_TRUE(Draw(bare, first, {0, 0, 8, 8}));
  ASSERT_TRUE(Draw(keyed, second, {0, 0, 8, 8}));
  EXPECT_EQ(bare.CountDifferences(keyed), 0);
  EXPECT_EQ(bare.At(7, 7) & 0xFFFFFF, 0xC86432u);
  EXPECT_EQ(first.imageName, L"opaque.png");
  // Both infos hold the same image pointer, so the two texts share one cached image under the name
  // opaque.png.
  EXPECT_EQ(first.image, second.image) << "one cache entry per name";
  // With no source key, the source becomes the whole 4 x 4 bitmap.
  EXPECT_TRUE(Same(first.source, {0, 0, 4, 4}));
}

TEST_F(DrawImageSpecTest, FadeHalvesAnOpaqueImage) {
  Canvas canvas(4, 4, 0xFF000000);
  ImageDrawInfo info = Info(L"file='opaque.png' fade='128'");
  ASSERT_TRUE(Draw(canvas, info, {0, 0, 4, 4}));
  // 0xC8 * 128 / 255 = 0x64, 0x64 * 128 / 255 = 0x32, and 0x32 * 128 / 255 = 0x19.
  EXPECT_EQ(canvas.At(1, 1) & 0xFFFFFF, 0x643219u);  // 0xC8, 0x64, 0x32 times 128 / 255
}

TEST_F(DrawImageSpecTest, DestinationOffsetsAreCutToTheItem) {
  struct Case {
    RECT item;
    RECT drawn;  // expected destination
  } cases[] = {
      {{0, 0, 100, 20}, {84, 2, 100, 18}},
      {{0, 0, 90, 20}, {84, 2, 90, 18}},
      {{10, 5, 110, 25}, {94, 7, 110, 23}},
  };
  // dest is offset from the item's top-left corner and cut at its right edge. In the second case
  // the item's right edge of 90 cuts 100 down to 90. In the third, the offset (10,5) moves
  // 84,2,100,18 to 94,7,110,23.
  for (const Case& c : cases) {
    Canvas canvas(120, 30, 0xFF000000);
    ImageDrawInfo info = Info(L"file='opaque.png' dest='84,2,100,18'");
    ASSERT_TRUE(Draw(canvas, info, c.item));
    const DWORD drawn = 0xC86432;
    EXPECT_EQ(canvas.At(c.drawn.left, c.drawn.top) & 0xFFFFFF, drawn);
    EXPECT_EQ(canvas.At(c.drawn.right - 1, c.drawn.bottom - 1) & 0xFFFFFF, drawn);
    EXPECT_EQ(canvas.At(c.drawn.left - 1, c.drawn.top), 0xFF000000u);
    EXPECT_EQ(canvas.At(c.drawn.left, c.drawn.top - 1), 0xFF000000u);
    EXPECT_EQ(canvas.At(c.drawn.left, c.drawn.bottom), 0xFF000000u);
    // Guards the check so it never reads x = 120, outside the 120-wide canvas.
    if (c.drawn.right < 120) {
      EXPECT_EQ(canvas.At(c.drawn.right, c.drawn.top), 0xFF000000u);
    }
  }
}

TEST_F(DrawImageSpecTest, PaintRectangleAndItemLimitDrawing) {
  Canvas canvas(20, 20, 0xFF000000);
  ImageDrawInfo info = Info(L"opaque.png");
  // Destination outside the paint rectangle: nothing, but the image is had.
  EXPECT_TRUE(CRenderer::DrawImageSpec(canvas.DC(), &manager_, {10, 10, 20, 20}, {0, 0, 10, 10}, info));
  EXPECT_EQ(canvas.CountOther({0, 0, 20, 20}, 0xFF000000), 0);
  // dest beyond the item's right edge: cut away entirely.
  ImageDrawInfo beyond = Info(L"file='opaque.png' dest='30,0,40,10'");
  EXPECT_TRUE(Draw(canvas, beyond, {0, 0, 20, 20}));
  EXPECT_EQ(canvas.CountOther({0, 0, 20, 20}, 0xFF000000), 0);
}

TEST_F(DrawImageSpecTest, SourceIsCutToTheBitmap) {
  Canvas canvas(8, 8, 0xFF000000);
  ImageDrawInfo info = Info(L"file='opaque.png' source='1,1,100,100'");
  ASSERT_TRUE(Draw(canvas, info, {0, 0, 8, 8}));
  // The source's right and bottom of 100 are cut to the bitmap's 4 x 4.
  EXPECT_TRUE(Same(info.source, {1, 1, 4, 4}));
}

TEST_F(DrawImageSpecTest, ColourImagesFillOrVanish) {
  Canvas canvas(8, 8, 0xFF000000);
  ImageDrawInfo opaque = Info(L"color='#FF1675FE' dest='0,0,4,8'");
  ASSERT_TRUE(Draw(canvas, opaque, {0, 0, 8, 8}));
  EXPECT_EQ(canvas.At(0, 0) & 0xFFFFFF, 0x1675FEu);
  EXPECT_EQ(canvas.At(3, 7) & 0xFFFFFF, 0x1675FEu);
  EXPECT_EQ(canvas.At(4, 0), 0xFF000000u);
  ImageDrawInfo invisible = Info(L"color='1675FE'");
  // Drawing this text returns true, yet (4,0), outside the first fill's dest, stays black.
  ASSERT_TRUE(Draw(canvas, invisible, {0, 0, 8, 8}));
  EXPECT_EQ(canvas.At(4, 0), 0xFF000000u);
}

TEST_F(DrawImageSpecTest, FailureIsRememberedUntilTheTextIsSetAgain) {
  Canvas canvas(4, 4, 0xFF000000);
  ImageDrawInfo info = Info(L"late.png");
  // A missing file returns false and still marks the info loaded.
  EXPECT_FALSE(Draw(canvas, info, {0, 0, 4, 4}));
  EXPECT_TRUE(info.loaded);
  folder_.Write(L"late.png", MakePng(1, 1, {0xFFFFFFFF}));
  // Writing the file afterwards changes nothing, because the loaded flag stops a second attempt.
  EXPECT_FALSE(Draw(canvas, info, {0, 0, 4, 4})) << "not retried";
  EXPECT_EQ(canvas.At(0, 0), 0xFF000000u);
  // Reset brings fade back to 255 and clears loaded. The text is then set again before the retry,
  // which succeeds.
  info.Reset();
  EXPECT_EQ(info.fade, 255);
  EXPECT_FALSE(info.loaded);
  info.drawString = L"late.png";
  EXPECT_TRUE(Draw(canvas, info, {0, 0, 4, 4}));
  EXPECT_EQ(canvas.At(0, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(DrawImageSpecTest, LoadOnlyCallsAndMissingParts) {
  ImageDrawInfo info = Info(L"opaque.png");
  // With no device context the call only loads the image, and returns true.
  EXPECT_TRUE(CRenderer::DrawImageSpec(nullptr, &manager_, {0, 0, 4, 4}, {0, 0, 4, 4}, info));
  EXPECT_NE(info.image, nullptr) << "a call without a device context loads";
  ImageDrawInfo empty;
  // An info with no text returns false.
  EXPECT_FALSE(CRenderer::DrawImageSpec(nullptr, &manager_, {0, 0, 4, 4}, {0, 0, 4, 4}, empty));
  ImageDrawInfo noManager = Info(L"opaque.png");
  // With no manager the call returns true, but nothing is loaded.
  EXPECT_TRUE(CRenderer::DrawImageSpec(nullptr, nullptr, {0, 0, 4, 4}, {0, 0, 4, 4}, noManager));
  EXPECT_FALSE(noManager.loaded);
}

}  // namespace
