// Captures of a manager's content into a new bitmap.
#include <gtest/gtest.h>

#include "render_fixture.h"
#include "skinui/core/control.h"
#include "skinui/render/renderer.h"
#include "skinui/core/ui_manager.h"

namespace {

using SkinUI::CRenderer;

// Reads pixel (x, y) of a top-down 32-bit DIB section.
DWORD PixelOf(HBITMAP bitmap, int x, int y) {
  DIBSECTION section = {};
  if (GetObjectW(bitmap, sizeof(section), &section) != static_cast<int>(sizeof(section))) return 0xDEADBEEF;
  GdiFlush();
  return static_cast<const DWORD*>(section.dsBm.bmBits)[y * section.dsBm.bmWidth + x];
}

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    manager_.Init(window_);
    root_ = new SkinUI::CControlUI();
    root_->SetBkColor(0xFF204080);
    manager_.AttachRoot(root_);
    root_->SetPos({0, 0, 40, 40}, false);
  }
  void TearDown() override {
    manager_.ReleaseRoot();
    DestroyWindow(window_);
  }

  HWND window_ = nullptr;
  SkinUI::CUIManager manager_;
  SkinUI::CControlUI* root_ = nullptr;  // owned by the manager
};

TEST_F(CaptureTest, PaintsTheTreeIntoANewBitmap) {
  // A first filtered capture makes what drawing keeps for good (the thread's
  // memory device context).
  DeleteObject(CRenderer::CaptureBitmap(&manager_, {0, 0, 2, 2}, nullptr, 0x80FFFFFF));
  const DWORD before = TestSupport::GdiObjects();
  Utils::UniqueBitmap plain(CRenderer::CaptureBitmap(&manager_, {10, 10, 30, 20}));
  ASSERT_TRUE(plain);
  BITMAP info = {};
  GetObjectW(plain.Get(), sizeof(info), &info);
  EXPECT_EQ(info.bmWidth, 20);
  EXPECT_EQ(info.bmHeight, 10);
  EXPECT_EQ(info.bmBitsPixel, 32);
  EXPECT_EQ(PixelOf(plain.Get(), 0, 0) & 0xFFFFFF, 0x204080u);
  EXPECT_EQ(PixelOf(plain.Get(), 19, 9) & 0xFFFFFF, 0x204080u);

  // A half-white filter over the capture.
  Utils::UniqueBitmap filtered(CRenderer::CaptureBitmap(&manager_, {0, 0, 8, 8}, nullptr, 0x80FFFFFF));
  ASSERT_TRUE(filtered);
  EXPECT_EQ(PixelOf(filtered.Get(), 4, 4) & 0xFFFFFF, 0x90A0C0u);
  plain.Reset();
  filtered.Reset();
  EXPECT_EQ(TestSupport::GdiObjects(), before);
}

TEST_F(CaptureTest, NothingForAnEmptyRectangleOrNoManager) {
  EXPECT_EQ(CRenderer::CaptureBitmap(&manager_, {10, 10, 10, 20}), nullptr);
  EXPECT_EQ(CRenderer::CaptureBitmap(nullptr, {0, 0, 10, 10}), nullptr);
  // Painting stops at the root itself: the capture is made, but empty.
  Utils::UniqueBitmap stopped(CRenderer::CaptureBitmap(&manager_, {0, 0, 4, 4}, root_));
  ASSERT_TRUE(stopped);
  EXPECT_NE(PixelOf(stopped.Get(), 1, 1) & 0xFFFFFF, 0x204080u);
}

}  // namespace
