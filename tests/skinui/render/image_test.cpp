// Loading images: where the bytes come from, premultiplication, masks, colour
// images, and what corrupt bytes give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render_fixture.h"
#include "skinui/render/renderer.h"
#include "skinui/core/ui_manager.h"

namespace {

using RenderTest::MakePng;
using RenderTest::ScratchFolder;
using SkinUI::CRenderer;
using SkinUI::ImageEntry;

// Deleter that hands entries back through CRenderer::ReleaseImageEntry instead of delete, so an
// Entry releases its image at scope end, also when an ASSERT leaves the test early.
struct EntryRelease {
  void operator()(ImageEntry* entry) const { CRenderer::ReleaseImageEntry(entry); }
};
using Entry = std::unique_ptr<ImageEntry, EntryRelease>;

// GdiFlush first, so GDI work still queued against the bitmap is finished before its memory is
// read. Bits are indexed as 32-bit values with width as the row stride, e.g. (1, 1) of a 2-wide
// image reads index 3; 32-bit rows never need padding.
DWORD Pixel(const ImageEntry& entry, int x, int y) {
  GdiFlush();
  return reinterpret_cast<const DWORD*>(entry.bits)[y * entry.width + x];
}

// Each test gets a fresh scratch folder as the resource path, with the archive cleared so names
// are looked up in that folder; TearDown empties the path so no later test reads a deleted folder.
class ImageLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    SkinUI::CUIManager::SetResourceArchive(L"", false);
    SkinUI::CUIManager::SetResourcePath(folder_.Path().c_str());
  }
  void TearDown() override { SkinUI::CUIManager::SetResourcePath(L""); }

  ScratchFolder folder_;
};

TEST_F(ImageLoading, PixelsArePremultipliedTopDown) {
  folder_.Write(L"two.png", MakePng(2, 2, {0x80FF8040, 0xFF102030, 0x00FFFFFF, 0xFFFFFFFF}));
  Entry entry(CRenderer::LoadImageEntry(L"two.png"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->width, 2);
  EXPECT_EQ(entry->height, 2);
  EXPECT_TRUE(entry->hasAlpha);
  // A plain file load keeps no sourceBits, leaves useHsl off and records no resource type.
  EXPECT_EQ(entry->sourceBits, nullptr);
  EXPECT_FALSE(entry->useHsl);
  EXPECT_TRUE(entry->resourceType.IsEmpty());
  EXPECT_EQ(Pixel(*entry, 0, 0), 0x80804020u);  // 0xFF, 0x80, 0x40 times 128 / 255
  EXPECT_EQ(Pixel(*entry, 1, 0), 0xFF102030u);
  // Fully transparent white becomes all zero, because premultiplying multiplies each colour byte
  // by an alpha of 0.
  EXPECT_EQ(Pixel(*entry, 0, 1), 0x00000000u);
  EXPECT_EQ(Pixel(*entry, 1, 1), 0xFFFFFFFFu);
  DIBSECTION section = {};
  // GetObjectW fills a whole DIBSECTION only for a DIB section, so the returned size proves the
  // bitmap is one, and bmBits equal to entry->bits shows bits is the bitmap's own memory.
  ASSERT_EQ(GetObjectW(entry->bitmap.Get(), sizeof(section), &section), static_cast<int>(sizeof(section)));
  EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
  EXPECT_EQ(section.dsBm.bmBits, entry->bits);
  // Top-down: the first row of `bits` is the top of the picture.
  RenderTest::Canvas canvas(2, 2);
  // Selecting the bitmap into a memory DC and blitting lets GDI lay out the rows; were the bitmap
  // bottom-up, canvas row 0 would show picture row 1.
  Utils::UniqueMemoryDC source(CreateCompatibleDC(canvas.DC()));
  Utils::ScopedSelect selected(source.Get(), entry->bitmap.Get());
  BitBlt(canvas.DC(), 0, 0, 2, 2, source.Get(), 0, 0, SRCCOPY);
  EXPECT_EQ(canvas.At(1, 0) & 0xFFFFFF, 0x102030u);
  EXPECT_EQ(canvas.At(1, 1) & 0xFFFFFF, 0xFFFFFFu);
}

// Both pixels have alpha 0xFF, so the entry reports no alpha.
TEST_F(ImageLoading, OpaqueImageHasNoAlpha) {
  folder_.Write(L"opaque.png", MakePng(1, 2, {0xFF010203, 0xFFFFFFFF}));
  Entry entry(CRenderer::LoadImageEntry(L"opaque.png"));
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->hasAlpha);
}

TEST_F(ImageLoading, SkinFileFirstThenThePathItself) {
  const std::wstring path = folder_.Write(L"elsewhere.png", MakePng(1, 1, {0xFF00FF00}));
  // The resource folder does not exist, so the short name fails, while the full path still loads.
  SkinUI::CUIManager::SetResourcePath(L"C:\\no-such-skin-folder\\");
  Entry byPath(CRenderer::LoadImageEntry(path.c_str()));
  ASSERT_TRUE(byPath);
  EXPECT_EQ(Pixel(*byPath, 0, 0), 0xFF00FF00u);
  EXPECT_FALSE(Entry(CRenderer::LoadImageEntry(L"elsewhere.png"))) << "not below the resource path";
  // A typed name whose resource is missing falls back to the path too.
  Entry typed(CRenderer::LoadImageEntry(path.c_str(), L"PNG"));
  EXPECT_TRUE(typed);
  // An integer id with no matching PNG resource has no path to fall back to and gives nothing.
  EXPECT_FALSE(Entry(CRenderer::LoadImageEntry(MAKEINTRESOURCEW(4711), L"PNG")));
}

// With kColorType the name is read as a colour and gives a 1x1 image. The cases show the # is
// optional, six digits leave alpha 0, alpha 0x80 premultiplies 0xFF red to 0x80, an unreadable
// name gives transparent black, and hasAlpha is set whenever alpha is below 0xFF.
TEST_F(ImageLoading, ColourImages) {
  struct Case {
    const wchar_t* name;
    DWORD pixel;
    bool hasAlpha;
  } cases[] = {
      {L"#FF1675FE", 0xFF1675FE, false},
      {L"FF1675FE", 0xFF1675FE, false},
      {L"1675FE", 0x00000000, true},  // alpha 0: invisible
      {L"#80FF0000", 0x80800000, true},
      {L"#nonsense", 0x00000000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    Entry entry(CRenderer::LoadImageEntry(c.name, CRenderer::kColorType));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->width, 1);
    EXPECT_EQ(entry->height, 1);
    EXPECT_EQ(Pixel(*entry, 0, 0), c.pixel);
    EXPECT_EQ(entry->hasAlpha, c.hasAlpha);
  }
}

// The mask is compared with the whole 0xAARRGGBB pixel: only an exact match becomes 0 and sets
// hasAlpha. Six digits give alpha 0, which no opaque pixel has, and 0 means no mask.
TEST_F(ImageLoading, MaskRemovesOnlyAnExactMatch) {
  folder_.Write(L"red.png", MakePng(2, 1, {0xFFFF0000, 0xFF00FF00}));
  struct Case {
    const char* name;
    DWORD mask;
    DWORD first;
    bool hasAlpha;
  } cases[] = {
      {"eight digits match red", 0xFFFF0000, 0x00000000, true},
      {"six digits have alpha 0 and match nothing opaque", 0x00FF0000, 0xFFFF0000, false},
      {"no mask", 0, 0xFFFF0000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Entry entry(CRenderer::LoadImageEntry(L"red.png", nullptr, c.mask));
    ASSERT_TRUE(entry);
    EXPECT_EQ(Pixel(*entry, 0, 0), c.first);
    EXPECT_EQ(Pixel(*entry, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(entry->hasAlpha, c.hasAlpha);
  }
}

TEST_F(ImageLoading, CorruptOrMissingBytesGiveNothing) {
  std::vector<unsigned char> png = MakePng(16, 16, std::vector<DWORD>(256, 0xFF336699));
  std::vector<unsigned char> truncated(png.begin(), png.begin() + png.size() / 2);
  // 8 signature bytes plus the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4 CRC) make 33.
  std::vector<unsigned char> header(png.begin(), png.begin() + 33);  // signature and IHDR only
  std::vector<unsigned char> huge = png;  // IHDR says 0x7FFFFFFF x 16
  // The width field starts at byte 16 (8 signature, 4 length, 4 type) and is big-endian.
  huge[16] = 0x7F, huge[17] = 0xFF, huge[18] = 0xFF, huge[19] = 0xFF;
  std::vector<unsigned char> noise;
  // Deterministic bytes: the low byte of i * 7919 >> 3.
  for (int i = 0; i < 4096; ++i) noise.push_back(static_cast<unsigned char>(i * 7919 >> 3));
  std::vector<unsigned char> bmp = {'B', 'M', 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                                    0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 32, 0};
  struct Case {
    const wchar_t* name;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {L"empty.png", {}},          {L"truncated.png", truncated}, {L"header.png", header},
      {L"huge.png", huge},         {L"noise.png", noise},         {L"bmp.bmp", bmp},
  };
  // The GDI count taken before and checked after shows any bitmap or DC a failed load leaves
  // behind.
  const DWORD before = TestSupport::GdiObjects();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    folder_.Write(c.name, c.bytes);
    EXPECT_FALSE(Entry(CRenderer::LoadImageEntry(c.name)));
  }
  EXPECT_FALSE(Entry(CRenderer::LoadImageEntry(L"missing.png")));
  // An empty name and a null name give nothing, like a missing file.
  EXPECT_FALSE(Entry(CRenderer::LoadImageEntry(L"")));
  EXPECT_FALSE(Entry(CRenderer::LoadImageEntry(nullptr)));
  EXPECT_EQ(TestSupport::GdiObjects(), before);
}

// Release with false frees the bitmap and sourceBits but keeps the record, so its fields can still
// be read; sourceBits gets a 4-byte buffer first so there is something to free. The default call
// then ends the record, and a null entry is accepted.
TEST_F(ImageLoading, ReleaseKeepsTheRecordWhenAsked) {
  folder_.Write(L"one.png", MakePng(1, 1, {0xFF000000}));
  ImageEntry* entry = CRenderer::LoadImageEntry(L"one.png");
  ASSERT_NE(entry, nullptr);
  entry->sourceBits.reset(new BYTE[4]());
  CRenderer::ReleaseImageEntry(entry, false);
  EXPECT_EQ(entry->bitmap.Get(), nullptr);
  EXPECT_EQ(entry->sourceBits, nullptr);
  CRenderer::ReleaseImageEntry(entry);
  CRenderer::ReleaseImageEntry(nullptr);
}

}  // namespace
