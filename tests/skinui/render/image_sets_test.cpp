// Skin images drawn for the window's DPI: which set a DPI takes and how a
// missing file falls back, the real skin's 1.5x and 2x images drawn pixel
// for pixel, and a change of DPI releasing the old set's bitmaps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render_fixture.h"
#include "skinui/core/ui_manager.h"
#include "skinui/render/image_sets.h"
#include "skinui/render/renderer.h"
#include "tests/support/object_counts.h"
#include "tests/support/process.h"

namespace {

using RenderTest::Canvas;
using RenderTest::MakePng;
using SkinUI::CRenderer;
using SkinUI::CUIManager;
using SkinUI::ImageDrawInfo;
using SkinUI::ImageEntry;

// Frees entries from LoadImageEntry through ReleaseImageEntry when an EntryPtr goes out of scope.
struct EntryDeleter {
  void operator()(ImageEntry* entry) const { CRenderer::ReleaseImageEntry(entry); }
};
using EntryPtr = std::unique_ptr<ImageEntry, EntryDeleter>;

ImageDrawInfo Info(const wchar_t* text) {
  ImageDrawInfo info;
  info.drawString = text;
  return info;
}

// Opaque colours, so their premultiplied pixels equal the plain values and can be compared
// directly with loaded bits.
constexpr DWORD kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// A square PNG of one colour in `folder`, below a set's folder when given.
void WriteSquare(const RenderTest::ScratchFolder& folder, const wchar_t* set, int side, DWORD color) {
  std::wstring name = L"a.png";
  // Creates the set's folder. A failure because it already exists is ignored, and the file goes
  // below it under a backslash path.
  if (set) {
    ::CreateDirectoryW((folder.Path() + set).c_str(), nullptr);
    name = std::wstring(set) + L"\\a.png";
  }
  folder.Write(name, MakePng(side, side, std::vector<DWORD>(side * side, color)));
}

// ---- Which set a DPI takes ------------------------------------------------------

TEST(ImageSetForDpi, SmallestSetAtOrAboveTheScale) {
  const struct {
    UINT dpi, set;
  } cases[] = {{0, 96}, {72, 96}, {96, 96}, {97, 144}, {120, 144}, {144, 144},
               {145, 192}, {168, 192}, {192, 192}, {288, 192}};
  // DPI 96 or below takes 96, including 0. 97 to 144 takes 144. Anything above 144 takes 192, the
  // largest set, so 288 also gives 192.
  for (const auto& c : cases) EXPECT_EQ(c.set, SkinUI::ImageSetForDpi(c.dpi)) << c.dpi;
  // At 96 the name is unchanged. Other sets put "@1.5x/" or "@2x/" in front of it.
  EXPECT_EQ(L"res\\a.png", SkinUI::ImageNameInSet(L"res\\a.png", 96));
  EXPECT_EQ(L"@1.5x/res\\a.png", SkinUI::ImageNameInSet(L"res\\a.png", 144));
  EXPECT_EQ(L"@2x/res\\a.png", SkinUI::ImageNameInSet(L"res\\a.png", 192));
}

// 1x is a red 4 x 4, 1.5x a green 6 x 6, 2x a blue 8 x 8; a case leaves
// some out. Between two sets the larger one comes shrunk to the DPI.
TEST(ImageSetLoad, TakesTheSetThenALargerOneThen1x) {
  const struct {
    const char* what;
    bool has15, has2;
    UINT dpi;
    UINT drawnFor;
    int width;
    DWORD color;
  } cases[] = {
      {"96 takes 1x", true, true, 96, 96, 4, kRed},
      {"120 takes 1.5x, shrunk", true, true, 120, 120, 5, kGreen},
      {"144 takes 1.5x", true, true, 144, 144, 6, kGreen},
      {"168 takes 2x, shrunk", true, true, 168, 168, 7, kBlue},
      {"288 takes 2x, nothing larger exists", true, true, 288, 192, 8, kBlue},
      {"144 without 1.5x takes 2x, shrunk", false, true, 144, 144, 6, kBlue},
      {"144 with only 1x takes 1x", false, false, 144, 96, 4, kRed},
      {"192 without 2x takes 1x, never a smaller set", true, false, 192, 96, 4, kRed},
  };
  // Each case gets its own scratch folder and resource path, so the sets one case leaves out
  // cannot be found from an earlier case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RenderTest::ScratchFolder folder;
    WriteSquare(folder, nullptr, 4, kRed);
    if (c.has15) WriteSquare(folder, L"@1.5x", 6, kGreen);
    if (c.has2) WriteSquare(folder, L"@2x", 8, kBlue);
    CUIManager::SetResourceArchive(L"", false);
    CUIManager::SetResourcePath(folder.Path().c_str());
    EntryPtr entry(CRenderer::LoadImageEntry(L"a.png", nullptr, 0, c.dpi));
    ASSERT_NE(nullptr, entry);
    // entry->dpi is the DPI the bitmap is drawn for: the requested DPI when a set at or above it
    // was scaled, otherwise the set's own DPI (192 at 288, 96 with only 1x). loadedFor always
    // records the requested DPI.
    EXPECT_EQ(c.drawnFor, entry->dpi);
    EXPECT_EQ(c.dpi, entry->loadedFor);
    // Width follows the DPI: 4 * 120 / 96 = 5 and 4 * 168 / 96 = 7. UnitWidth scales it back to 4
    // skin pixels in every case.
    EXPECT_EQ(c.width, entry->width);
    EXPECT_EQ(4, entry->UnitWidth()) << "the picture's size in skin pixels";
    EXPECT_EQ(c.color, reinterpret_cast<const DWORD*>(entry->bits)[0]);
  }
  CUIManager::SetResourcePath(L"");
}

// ---- The real skin, from the built archive ------------------------------------------

class SkinImagesAtDpi : public ::testing::Test {
 protected:
  void SetUp() override {
    // Uses the skin folder beside the test binary and reads images from its built skin.7z archive.
    CUIManager::SetResourcePath((TestSupport::BinDir() + L"\\..\\skin\\").c_str());
    CUIManager::SetResourceArchive(L"skin.7z", true);
    ASSERT_NE(nullptr, CUIManager::GetResourceArchive()) << "the built skin archive opens";
  }
  void TearDown() override {
    CUIManager::SetResourceArchive(L"", false);
    CUIManager::SetResourcePath(L"");
  }

  // The generator's file as it is stored (premultiplied, like the canvas).
  static EntryPtr File(const wchar_t* name) {
    // Loads a file by its exact stored name with default arguments, so no set selection or scaling
    // applies.
    EntryPtr entry(CRenderer::LoadImageEntry(name));
    EXPECT_NE(nullptr, entry) << "no " << std::string(name, name + wcslen(name));
    return entry;
  }

  // Pixels of `canvas` in `at` that differ from `file`'s pixels from (sx, sy).
  static int Differences(const Canvas& canvas, const RECT& at, const ImageEntry& file, int sx, int sy) {
    const DWORD* bits = reinterpret_cast<const DWORD*>(file.bits);
    int count = 0;
    for (int y = at.top; y < at.bottom; ++y) {
      for (int x = at.left; x < at.right; ++x) {
        if (canvas.At(x, y) != bits[(sy + y - at.top) * file.width + sx + x - at.left]) ++count;
      }
    }
    return count;
  }

  CUIManager manager_;
};

TEST_F(SkinImagesAtDpi, WholeImagesAreTheGeneratorsSetPixelForPixel) {
  const struct {
    UINT dpi;
    int side;  // the control, laid out at the DPI
    const wchar_t* file;
  } cases[] = {
      {96, 30, L"res/common/closebtn_hot.png"},
      {144, 45, L"@1.5x/res/common/closebtn_hot.png"},
      {192, 60, L"@2x/res/common/closebtn_hot.png"},
  };
  // A 30-pixel control is 45 pixels at 144 and 60 at 192. Each set's close button must fill it
  // exactly, and the 10-pixel margin to the right must stay 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    manager_.SetDpi(c.dpi);
    EntryPtr file = File(c.file);
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(c.side, file->width);
    Canvas canvas(c.side + 10, c.side + 10, 0);
    ImageDrawInfo info = Info(L"res\\common\\closebtn_hot.png");
    ASSERT_TRUE(CRenderer::DrawImageSpec(canvas.DC(), &manager_, {0, 0, c.side, c.side},
                                         {0, 0, canvas.Width(), canvas.Height()}, info));
    EXPECT_EQ(0, Differences(canvas, {0, 0, c.side, c.side}, *file, 0, 0));
    EXPECT_EQ(0, canvas.CountOther({c.side, 0, c.side + 10, c.side + 10}, 0)) << "nothing beyond the control";
  }
}

TEST_F(SkinImagesAtDpi, SourceDestAndCornersScaleWithTheSet) {
  manager_.SetDpi(192);
  EntryPtr close = File(L"@2x/res/common/closebtn_hot.png");
  EntryPtr button = File(L"@2x/res/common/btn_primary_normal.png");
  ASSERT_TRUE(close && button);

  // source and dest in skin pixels: the 2x image's top-left 30 x 30 at (10, 10).
  Canvas part(60, 60, 0);
  // Source and dest are given in skin pixels and doubled at 192. The 2x image's 0..30 square lands
  // at {10,10,40,40}.
  ImageDrawInfo cut = Info(L"file='res\\common\\closebtn_hot.png' source='0,0,15,15' dest='5,5,20,20'");
  ASSERT_TRUE(CRenderer::DrawImageSpec(part.DC(), &manager_, {0, 0, 60, 60}, {0, 0, 60, 60}, cut));
  EXPECT_EQ(0, Differences(part, {10, 10, 40, 40}, *close, 0, 0));
  // Nothing to the right of 40 or above 10 is drawn.
  EXPECT_EQ(0, part.CountOther({40, 0, 60, 60}, 0));
  EXPECT_EQ(0, part.CountOther({0, 0, 60, 10}, 0));

  // A nine-grid with 6-pixel corners keeps 12-pixel corners of the 2x image.
  Canvas grid(200, 100, 0);
  // The 6-pixel corners become 12 pixels of the 2x image. Each 12 x 12 canvas corner must equal
  // the matching corner of the 64 x 88 file.
  ImageDrawInfo nine = Info(L"file='res\\common\\btn_primary_normal.png' corner='6,6,6,6'");
  ASSERT_TRUE(CRenderer::DrawImageSpec(grid.DC(), &manager_, {0, 0, 200, 100}, {0, 0, 200, 100}, nine));
  const int w = button->width, h = button->height;  // 64 x 88
  EXPECT_EQ(0, Differences(grid, {0, 0, 12, 12}, *button, 0, 0));
  EXPECT_EQ(0, Differences(grid, {188, 0, 200, 12}, *button, w - 12, 0));
  EXPECT_EQ(0, Differences(grid, {0, 88, 12, 100}, *button, 0, h - 12));
  EXPECT_EQ(0, Differences(grid, {188, 88, 200, 100}, *button, w - 12, h - 12));
}

TEST_F(SkinImagesAtDpi, BetweenSetsTheLargerSetIsShrunkAboveItEnlarged) {
  const struct {
    UINT dpi;
    UINT drawnFor;
    int bitmap;  // the close button's bitmap side
  } cases[] = {{120, 120, 38}, {168, 168, 53}, {288, 192, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    manager_.SetDpi(c.dpi);
    const int side = SkinUI::ScaleByDpi(30, c.dpi);
    Canvas canvas(side + 10, side + 10, 0);
    ImageDrawInfo info = Info(L"res\\common\\closebtn_hot.png");
    ASSERT_TRUE(CRenderer::DrawImageSpec(canvas.DC(), &manager_, {0, 0, side, side},
                                         {0, 0, canvas.Width(), canvas.Height()}, info));
    ASSERT_NE(nullptr, info.image);
    EXPECT_EQ(c.drawnFor, info.image->dpi);
    EXPECT_EQ(c.bitmap, info.image->width);
    EXPECT_EQ(0, canvas.CountOther({side, 0, side + 10, side + 10}, 0));
    // A nonzero alpha at the middle shows the button reaches across the scaled control.
    EXPECT_NE(0u, canvas.At(side / 2, side / 2) >> 24) << "the button covers the control";
  }
}

// A 6 x 6 picture at 1.5x, red on the left half and blue on the right, at
// 120 DPI: 5 x 5, and the middle column, which covers both halves, a blend of
// the two (dropping source columns would leave pure colours only).
TEST(ImageSetLoad, ShrinkingBlendsTheAreaEachPixelCovers) {
  RenderTest::ScratchFolder folder;
  WriteSquare(folder, nullptr, 4, kRed);
  std::vector<DWORD> halves(36);
  // Columns 0 to 2 are red and columns 3 to 5 are blue.
  for (int i = 0; i < 36; ++i) halves[i] = i % 6 < 3 ? kRed : kBlue;
  ::CreateDirectoryW((folder.Path() + L"@1.5x").c_str(), nullptr);
  folder.Write(L"@1.5x\\a.png", MakePng(6, 6, halves));
  CUIManager::SetResourceArchive(L"", false);
  CUIManager::SetResourcePath(folder.Path().c_str());
  EntryPtr entry(CRenderer::LoadImageEntry(L"a.png", nullptr, 0, 120));
  // The path is reset before the assertions, so a failing ASSERT cannot leave it set.
  CUIManager::SetResourcePath(L"");
  ASSERT_NE(nullptr, entry);
  ASSERT_EQ(5, entry->width);
  ASSERT_EQ(5, entry->height);
  const DWORD* bits = reinterpret_cast<const DWORD*>(entry->bits);
  for (int y = 0; y < 5; ++y) {
    EXPECT_EQ(kRed, bits[y * 5 + 0]);
    EXPECT_EQ(kRed, bits[y * 5 + 1]);
    // At a scale of 5/6, output column 2 covers source columns 2.4 to 3.6. That is 0.6 of red
    // column 2 and 0.6 of blue column 3, which gives 0x80 of each. Columns 1 and 3 cover only red
    // or only blue.
    EXPECT_EQ(0xFF800080u, bits[y * 5 + 2]) << "half of each";
    EXPECT_EQ(kBlue, bits[y * 5 + 3]);
    EXPECT_EQ(kBlue, bits[y * 5 + 4]);
  }
}

// ---- A change of DPI ---------------------------------------------------------------

class ImageSetChange : public ::testing::Test {
 protected:
  // Each test gets red 1x, green 1.5x and blue 2x squares of a.png, plus its own scratch folder as
  // the resource path.
  void SetUp() override {
    WriteSquare(folder_, nullptr, 4, kRed);
    WriteSquare(folder_, L"@1.5x", 6, kGreen);
    WriteSquare(folder_, L"@2x", 8, kBlue);
    CUIManager::SetResourceArchive(L"", false);
    CUIManager::SetResourcePath(folder_.Path().c_str());
  }
  void TearDown() override { CUIManager::SetResourcePath(L""); }

  RenderTest::ScratchFolder folder_;
};

TEST_F(ImageSetChange, OldSetIsReleasedAndTheNewOneDrawnOnNextUse) {
  // AddImage's last argument chooses between a shared image and the window's own. The shared one
  // is removed at the end of each pass.
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "the window's own");
    CUIManager manager;
    ASSERT_NE(nullptr, manager.AddImage(L"a.png", nullptr, 0, false, shared));
    ImageDrawInfo info = Info(L"a.png");
    Canvas canvas(8, 8, 0);
    ASSERT_TRUE(CRenderer::DrawImageSpec(canvas.DC(), &manager, {0, 0, 4, 4}, {0, 0, 8, 8}, info));
    EXPECT_EQ(kRed, canvas.At(3, 3));
    const ImageEntry* record = info.image;
    // Keeps the 1x bitmap handle so its release can be seen after the DPI change.
    const HGDIOBJ oneX = record->bitmap.Get();

    manager.SetDpi(192);
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(0, static_cast<int>(::GetObjectType(oneX))) << "released at the change";
    ASSERT_TRUE(CRenderer::DrawImageSpec(canvas.DC(), &manager, {0, 0, 8, 8}, {0, 0, 8, 8}, info));
    EXPECT_EQ(kBlue, canvas.At(7, 7));
    EXPECT_EQ(record, info.image) << "the record controls point at stays";
    EXPECT_EQ(record, manager.GetImage(L"a.png"));

    const HGDIOBJ twoX = record->bitmap.Get();
    // Setting the same DPI again loads nothing, so the 2x bitmap handle stays the same.
    manager.SetDpi(192);  // no change: nothing is loaded again
    ASSERT_TRUE(CRenderer::DrawImageSpec(canvas.DC(), &manager, {0, 0, 8, 8}, {0, 0, 8, 8}, info));
    EXPECT_EQ(twoX, record->bitmap.Get());

    // 168 stays in the 2x set, shrunk from 8 to 7 pixels (8 * 168 / 192).
    manager.SetDpi(168);  // the same set, shrunk for the new DPI
    EXPECT_EQ(0, static_cast<int>(::GetObjectType(twoX)));
    ASSERT_TRUE(CRenderer::DrawImageSpec(canvas.DC(), &manager, {0, 0, 7, 7}, {0, 0, 8, 8}, info));
    EXPECT_EQ(7, record->width);
    EXPECT_EQ(kBlue, canvas.At(6, 6));
    if (shared) manager.RemoveImage(L"a.png", true);
  }
}

TEST_F(ImageSetChange, ObjectCountsStayFlatOverManyChanges) {
  CUIManager manager;
  ASSERT_NE(nullptr, manager.AddImage(L"a.png", nullptr, 0, false, true));
  // b.png exists only at 1x, and its corner key sends it through the nine-grid path at every DPI.
  folder_.Write(L"b.png", MakePng(2, 2, std::vector<DWORD>(4, kRed)));  // 1x only
  ImageDrawInfo shared = Info(L"a.png"), own = Info(L"file='b.png' corner='1,1,0,0'");
  Canvas canvas(8, 8, 0);
  const UINT dpis[] = {96, 192, 144, 96, 120, 192};
  auto cycle = [&] {
    for (UINT dpi : dpis) {
      manager.SetDpi(dpi);
      // The control's side in pixels at this DPI, from a 4-pixel skin size.
      const int side = SkinUI::ScaleByDpi(4, dpi);
      ASSERT_TRUE(CRenderer::DrawImageSpec(canvas.DC(), &manager, {0, 0, side, side}, {0, 0, 8, 8}, shared));
      ASSERT_TRUE(CRenderer::DrawImageSpec(canvas.DC(), &manager, {0, 0, side, side}, {0, 0, 8, 8}, own));
    }
  };
  // A first full cycle makes whatever drawing keeps for good before the object count is taken.
  cycle();
  const DWORD before = TestSupport::GdiObjects();
  for (int i = 0; i < 30; ++i) cycle();
  EXPECT_EQ(before, TestSupport::GdiObjects());
  // The shared image is removed explicitly before the manager goes.
  manager.RemoveImage(L"a.png", true);
}

}  // namespace
