// Every drawing, loading and clipping path gives back what it takes: the
// process's GDI object count is the same after many rounds as after one.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "render_fixture.h"
#include "skinui/render/render_blend.h"
#include "skinui/render/renderer.h"
#include "skinui/core/ui_manager.h"

namespace {

using RenderTest::Canvas;
using SkinUI::CRenderer;

// Checks the counter itself: one brush must add exactly one object and its deletion remove it, or
// the flat count below would prove nothing.
TEST(GdiObjects, TheCountSeesOneObjectMore) {
  const DWORD before = TestSupport::GdiObjects();
  ASSERT_GT(before, 0u);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_EQ(TestSupport::GdiObjects(), before + 1);
  DeleteObject(brush);
  EXPECT_EQ(TestSupport::GdiObjects(), before);
}

// Each lambda runs one drawing, loading, clipping or text path. After an unmeasured first pass,
// 300 more passes run, so a leak of one object per call would add at least 300 objects.
TEST(GdiObjects, StayFlatOverManyRounds) {
  RenderTest::ScratchFolder folder;
  folder.Write(L"alpha.png", RenderTest::MakePng(2, 2, {0x80FF0000, 0xFF00FF00, 0x400000FF, 0x00000000}));
  SkinUI::CUIManager::SetResourceArchive(L"", false);
  SkinUI::CUIManager::SetResourcePath(folder.Path().c_str());
  // The manager gives the text and image calls their fonts and link colours.
  SkinUI::CUIManager manager;
  Canvas canvas(64, 64, 0xFF000000);
  std::vector<DWORD> pixels(16, 0x80402010);
  Utils::UniqueBitmap bitmap = RenderTest::MakeBitmap(4, 4, pixels);
  const RECT all = {0, 0, 64, 64};
  // Room for two links; each markup round passes count as 2 because the call writes back how many
  // it recorded.
  RECT links[2] = {};
  SkinUI::CUIString names[2];

  const std::function<void()> rounds[] = {
      [&] { CRenderer::FillColor(canvas.DC(), all, 0x80FF0000); },
      [&] { CRenderer::FillColor(canvas.DC(), all, 0xFFFF0000); },
      [&] { CRenderer::FillGradient(canvas.DC(), all, 0x80FF0000, 0x800000FF, true, 16); },
      [&] { SkinUI::Render::FillGradientWith({}, canvas.DC(), all, 0xFFFF0000, 0xFF0000FF, false, 16); },
      [&] {
        SkinUI::BitmapDraw draw;
        draw.rc = draw.paint = all;
        draw.source = {0, 0, 4, 4};
        draw.corners = {1, 1, 1, 1};
        draw.hasAlpha = true;
        draw.fade = 200;
        draw.tiledX = draw.tiledY = true;
        CRenderer::DrawBitmap(canvas.DC(), bitmap.Get(), draw);
      },
      [&] {
        SkinUI::BitmapDraw draw;
        draw.rc = draw.paint = all;
        draw.source = {0, 0, 4, 4};
        draw.hasAlpha = true;
        draw.fade = 100;
        SkinUI::Render::DrawBitmapWith({}, canvas.DC(), bitmap.Get(), draw);
      },
      [&] { CRenderer::DrawFrameRect(canvas.DC(), all, 2, 0xFF00FF00, PS_DASH); },
      [&] { CRenderer::DrawFrameRoundRect(canvas.DC(), all, 1, 5, 5, 0xFF00FF00); },
      [&] { CRenderer::DrawLineSegment(canvas.DC(), all, 3, 0xFF00FF00); },
      [&] {
        SkinUI::RenderClip clip;
        // A round-rect clip, then a rect clip inside it, whose old and new clip are selected again
        // in turn, so each round makes and restores both clip records.
        CRenderer::ClipToRoundRect(canvas.DC(), all, {4, 4, 60, 60}, 8, 8, clip);
        SkinUI::RenderClip inner;
        CRenderer::ClipToRect(canvas.DC(), {8, 8, 30, 30}, inner);
        CRenderer::SelectOldClip(canvas.DC(), inner);
        CRenderer::SelectNewClip(canvas.DC(), inner);
      },
      [&] { CRenderer::ReleaseImageEntry(CRenderer::LoadImageEntry(L"alpha.png")); },
      [&] { CRenderer::ReleaseImageEntry(CRenderer::LoadImageEntry(L"#80FFFFFF", CRenderer::kColorType)); },
      [&] {
        SkinUI::ImageDrawInfo info;
        info.drawString = L"file='alpha.png' corner='1,1,0,0' fade='128'";
        CRenderer::DrawImageSpec(canvas.DC(), &manager, all, all, info);
      },
      [&] { CRenderer::DrawPlainText(canvas.DC(), &manager, all, L"text & more", 0xFF000000, -1, DT_WORDBREAK); },
      [&] { CRenderer::MeasureText(canvas.DC(), &manager, L"text", -1, 0); },
      [&] {
        RECT rc = all;
        int count = 2;
        CRenderer::DrawMarkupText(canvas.DC(), &manager, rc, L"<b>bold</b> <a x>link</a> <i alpha.png 2 1> <u>u</u>",
                                  0xFF000000, links, names, count, -1, 0);
      },
      [&] { DeleteObject(CRenderer::CreateArgbBitmap(canvas.DC(), 16, 16, nullptr)); },
  };
  // A first round creates what is kept for good (fonts, cached images).
  for (const auto& round : rounds) round();
  // The count is taken only after the first pass, so objects kept for good do not count as leaks.
  const DWORD before = TestSupport::GdiObjects();
  for (int i = 0; i < 300; ++i) {
    for (const auto& round : rounds) round();
  }
  EXPECT_EQ(TestSupport::GdiObjects(), before);
  SkinUI::CUIManager::SetResourcePath(L"");
}

// A positive biHeight means a bottom-up DIB. A zero width gives no bitmap and sets bits back to
// null.
TEST(CreateArgbBitmap, BottomUpWithItsPixels) {
  Canvas canvas(1, 1);
  BYTE* bits = nullptr;
  Utils::UniqueBitmap bitmap(CRenderer::CreateArgbBitmap(canvas.DC(), 3, 2, &bits));
  ASSERT_TRUE(bitmap);
  ASSERT_NE(bits, nullptr);
  DIBSECTION section = {};
  ASSERT_EQ(GetObjectW(bitmap.Get(), sizeof(section), &section), static_cast<int>(sizeof(section)));
  EXPECT_GT(section.dsBmih.biHeight, 0);
  EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
  EXPECT_EQ(CRenderer::CreateArgbBitmap(canvas.DC(), 0, 2, &bits), nullptr);
  EXPECT_EQ(bits, nullptr);
}

}  // namespace
