// The resource settings and the skin archive resource of this program's own
// module (the installer's real skin, embedded as "ZIPRES" 147).
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <memory>
#include <string>

#include "app/skin_frame.h"
#include "skinui/archive/archive_resource.h"
#include "skinui/archive/skin_archive.h"
#include "skinui/archive/skin_file.h"
#include "skinui/archive/skin_source.h"
#include "skinui/core/ui_manager.h"
#include "skinui/markup/xml_markup.h"
#include "skinui/render/renderer.h"
#include "tests/skinui/archive/fixtures.h"
#include "tests/support/process.h"

using namespace SkinUI;
using SkinTest::UsePlainFiles;

namespace {

// Each case pairs an input with what GetResourcePath must then return. A non-empty path that does
// not end in a separator gains a backslash, so "a/b" becomes "a/b\\". A path that already ends in
// "\\" or "/" is stored as given. Null and the empty string both store an empty path.
TEST(ResourceSettings, ResourcePathGetsAFinalSeparator) {
  struct Case {
    const wchar_t* path;
    const wchar_t* stored;
  };
  const Case cases[] = {
      {L"", L""},
      {nullptr, L""},
      {L"C:\\skin", L"C:\\skin\\"},
      {L"C:\\skin\\", L"C:\\skin\\"},
      {L"skin/", L"skin/"},
      {L"a/b", L"a/b\\"},
  };
  for (const Case& c : cases) {
    CUIManager::SetResourcePath(c.path);
    EXPECT_EQ(c.stored, CUIManager::GetResourcePath()) << (c.path ? c.path : L"(null)");
  }
  // The resource path is static and shared by the whole process, so it is reset here to keep later
  // tests from inheriting the last case.
  CUIManager::SetResourcePath(L"");
}

// The first two checks hold only while no earlier test in the process has set an instance, because
// CUIManager keeps this state statically.
TEST(ResourceSettings, InstanceAndItsFolder) {
  EXPECT_EQ(nullptr, CUIManager::GetInstance());
  EXPECT_EQ(L"", CUIManager::GetInstancePath());
  const HINSTANCE self = GetModuleHandleW(nullptr);
  CUIManager::SetInstance(self);
  EXPECT_EQ(self, CUIManager::GetInstance());
  EXPECT_EQ(self, CUIManager::GetResourceModule());
  // The instance path is the module's folder with a trailing backslash, here the folder the test
  // binary runs from.
  EXPECT_EQ(TestSupport::BinDir() + L"\\", CUIManager::GetInstancePath());

  EXPECT_FALSE(CUIManager::IsResourceArchive7z());
  // Once the 7z flag is set, the archive already counts as cached, even though no archive name has
  // been set yet.
  CUIManager::SetResourceArchive7z(true);
  EXPECT_TRUE(CUIManager::IsResourceArchive7z());
  EXPECT_TRUE(CUIManager::IsResourceArchiveCached());
  EXPECT_EQ(L"", CUIManager::GetResourceArchiveName());
}

// Id 148 is not in this module, and kernel32.dll has no skin archive resource, so both installs
// fail and leave neither an archive name nor an archive.
TEST(SkinArchiveResource, MissingResourceLeavesTheWindowWithoutSkin) {
  EXPECT_FALSE(InstallSkinArchiveResource(GetModuleHandleW(nullptr), 148));
  EXPECT_FALSE(InstallSkinArchiveResource(GetModuleHandleW(L"kernel32.dll"), kSkinArchiveResourceId));
  EXPECT_EQ(L"", CUIManager::GetResourceArchiveName());
  EXPECT_EQ(nullptr, CUIManager::GetResourceArchive());
}

// Everything below shares the one archive a process decodes from memory.
class RealSkin : public ::testing::Test {
 protected:
  // Runs once for the suite: plain files first, so that no earlier archive remains, then the real
  // resource. A failed ASSERT here fails every test of the suite.
  static void SetUpTestSuite() {
    UsePlainFiles();
    ASSERT_TRUE(InstallSkinArchiveResource(GetModuleHandleW(nullptr), kSkinArchiveResourceId));
  }
  // Resets to plain files so that later suites start without this decoded archive.
  static void TearDownTestSuite() { UsePlainFiles(); }
};

TEST_F(RealSkin, IsDecodedFromMemoryOnce) {
  EXPECT_EQ(CUIManager::kMemoryArchiveName, CUIManager::GetResourceArchiveName());
  EXPECT_TRUE(CUIManager::IsResourceArchiveCached());
  SkinArchive* first = CUIManager::GetResourceArchive();
  ASSERT_NE(nullptr, first);
  // The entry count is kept to show that later installs and memory hand-overs neither replace the
  // table nor add to it.
  const size_t entries = first->entries.size();

  // A second window, and any other bytes handed over later, reuse it.
  EXPECT_TRUE(InstallSkinArchiveResource(GetModuleHandleW(nullptr), kSkinArchiveResourceId));
  // These fixture bytes differ from the skin's, yet they are ignored because an archive is already
  // held.
  const std::string other = SkinTest::ReadFixture(L"fixture.7z");
  CUIManager::SetResourceArchiveFromMemory(other.data(), other.size());
  EXPECT_EQ(first, CUIManager::GetResourceArchive());
  EXPECT_EQ(entries, first->entries.size());
}

TEST_F(RealSkin, EveryWindowSkinParses) {
  // Asked for as the windows ask; stored as "mainWnd.xml" and "exitTipWnd.xml".
  const wchar_t* skins[] = {L"MainWnd.xml",        L"MessageBox1Wnd.xml", L"MessageBox2Wnd.xml",
                            L"InstalledPathTipWnd.xml", L"NetworkTipWnd.xml", L"ExitTipWnd.xml"};
  for (const wchar_t* skin : skins) {
    CXmlMarkup markup;
    // File names are looked up in the installed archive. The names asked for differ in case from
    // the stored ones, so this only passes if the lookup ignores case.
    ASSERT_TRUE(markup.LoadFromFile(skin)) << skin << ": " << markup.GetLastErrorMessage();
    EXPECT_STREQ(L"Window", markup.GetRoot().GetName()) << skin;
    // Fifteen characters plus the terminator fill the 16-wide buffer. The check only needs the
    // size attribute to be present.
    wchar_t size[16] = {};
    EXPECT_TRUE(markup.GetRoot().GetAttributeValue(L"size", size, 15)) << skin;
  }
}

TEST_F(RealSkin, PathsFindTheSameEntryWhateverTheirSpelling) {
  const SkinArchive* archive = SkinSource::GetResourceArchiveFor(L"res/mainWnd/logo.png");
  uint32_t expected = 0;
  uint64_t size = 0;
  // The name as stored, with forward slashes, gives the reference index and the entry's exact
  // size.
  ASSERT_TRUE(SkinArchiveFind(archive, L"res/mainWnd/logo.png", &expected, &size));
  std::vector<unsigned char> bytes;
  // Backslashes and any mix of case must find the same index. Each must also read fully when the
  // size limit equals the entry's exact size.
  for (const wchar_t* name : {L"res\\mainWnd\\logo.png", L"RES\\MAINWND\\LOGO.PNG", L"Res/MainWnd/Logo.png"}) {
    uint32_t index = 0;
    EXPECT_TRUE(SkinArchiveFind(archive, name, &index, nullptr)) << name;
    EXPECT_EQ(expected, index) << name;
    EXPECT_EQ(SkinFileStatus::Ok, ReadSkinFile(name, size, bytes)) << name;
  }
  // A folder, with or without a trailing separator, a name without its extension, and a bare top
  // folder all find nothing: only whole file names match.
  for (const wchar_t* name : {L"res/common", L"res\\common\\", L"res/mainWnd/logo", L"res"}) {
    EXPECT_FALSE(SkinArchiveFind(archive, name, nullptr, nullptr)) << name;
  }
  // Images come out as the PNG files they were.
  ASSERT_EQ(SkinFileStatus::Ok, ReadSkinFile(L"res\\mainWnd\\installBtnAnimate\\000.png", 1 << 20, bytes));
  ASSERT_GE(bytes.size(), 8u);
  // The eight-byte signature that begins every PNG file.
  EXPECT_EQ(0, memcmp(bytes.data(), "\x89PNG\r\n\x1A\n", 8));
  // A limit one byte below the entry's size gives TooLarge and clears the vector, so no partial
  // data is left for the caller.
  EXPECT_EQ(SkinFileStatus::TooLarge, ReadSkinFile(L"res\\mainWnd\\logo.png", size - 1, bytes));
  EXPECT_TRUE(bytes.empty());
}

// Bytes that are not an archive, handed over first, stay for the process too.
TEST(UndecodableSkinArchive, EveryLookupFails) {
  // Plain files first, so that these bytes are the first archive the process is handed.
  UsePlainFiles();
  const std::string garbage = "definitely not a 7z archive";
  // Even undecodable bytes set the memory archive name, but they yield no archive.
  CUIManager::SetResourceArchiveFromMemory(garbage.data(), garbage.size());
  EXPECT_EQ(CUIManager::kMemoryArchiveName, CUIManager::GetResourceArchiveName());
  EXPECT_EQ(nullptr, CUIManager::GetResourceArchive());
  // The install still reports success because a memory source is already set, and it does not try
  // to decode again.
  EXPECT_TRUE(InstallSkinArchiveResource(GetModuleHandleW(nullptr), kSkinArchiveResourceId));
  EXPECT_EQ(nullptr, CUIManager::GetResourceArchive()) << "not decoded a second time";
  CXmlMarkup markup;
  EXPECT_FALSE(markup.LoadFromFile(L"MainWnd.xml"));
  // With no archive, markup loading fails with the archive-open message.
  EXPECT_STREQ(L"Error opening zip file", markup.GetLastErrorMessage());
  // Clears the failed source so later tests can install the real skin.
  UsePlainFiles();
}


// ---- The scaled image sets ----------------------------------------------------------

struct EntryDeleter {
  // Releases each ImageEntry through CRenderer, also when an ASSERT leaves a loop early.
  void operator()(ImageEntry* entry) const { CRenderer::ReleaseImageEntry(entry); }
};
using EntryPtr = std::unique_ptr<ImageEntry, EntryDeleter>;

// The folder keys of the 1x, 1.5x and 2x image sets, as passed to IsFolderDecoded.
constexpr const wchar_t* kSetFolders[] = {L"res/", L"@1.5x/", L"@2x/"};

// True once any of the three image sets has been decoded.
bool AnySetDecoded() {
  for (const wchar_t* folder : kSetFolders) {
    if (SkinSource::IsFolderDecoded(folder)) return true;
  }
  return false;
}

// A window decodes the skin resource's XML files and texts; each set of images
// comes out of it only when a window of its DPI first draws one, once, and is
// found there afterwards. At 96 DPI no scaled set is ever decoded, above it
// not the 1x set.
TEST(SkinImageSetsFromResource, ASetIsDecodedOnItsFirstUseOnly) {
  // Each case gives the window's DPI, the DPI the loaded image must carry, and the one set that
  // must be decoded for it. At 144 the 1.5x set is used as it is; at 192 the 2x set.
  const struct {
    UINT dpi;
    UINT drawnFor;            // the image's DPI (120: the 1.5x set shrunk)
    const wchar_t* folder;    // the set decoded for it
  } cases[] = {{96, 96, L"res/"}, {120, 120, L"@1.5x/"}, {144, 144, L"@1.5x/"}, {192, 192, L"@2x/"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    // Each case starts from plain files, so the sets decoded by the previous case are gone.
    UsePlainFiles();
    ASSERT_TRUE(InstallSkinArchiveResource(GetModuleHandleW(nullptr), kSkinArchiveResourceId));
    ASSERT_NE(nullptr, CUIManager::GetResourceArchive());
    EXPECT_FALSE(AnySetDecoded()) << "the window's start decodes no image set";
    // The decode count only grows, so each case measures from its own starting value.
    const unsigned started = SkinSource::GetArchiveDecodes();

    // The first image loaded at this DPI must cause exactly one decode, of the matching set.
    EntryPtr first(CRenderer::LoadImageEntry(L"res\\common\\closebtn_hot.png", nullptr, 0, c.dpi));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(c.drawnFor, first->dpi);
    for (const wchar_t* folder : kSetFolders) {
      // Exactly the expected folder counts as decoded; the other two do not.
      EXPECT_EQ(wcscmp(folder, c.folder) == 0, SkinSource::IsFolderDecoded(folder)) << folder;
    }
    EXPECT_EQ(started + 1, SkinSource::GetArchiveDecodes());

    // More images of the set, and a second window, decode nothing more.
    EXPECT_TRUE(InstallSkinArchiveResource(GetModuleHandleW(nullptr), kSkinArchiveResourceId));
    // A second image of the set and a reload of the first are served from the set already decoded.
    for (const wchar_t* name : {L"res/mainWnd/logo.png", L"res\\common\\closebtn_hot.png"}) {
      EntryPtr again(CRenderer::LoadImageEntry(name, nullptr, 0, c.dpi));
      ASSERT_NE(nullptr, again) << name;
      EXPECT_EQ(c.drawnFor, again->dpi) << name;
    }
    EXPECT_EQ(started + 1, SkinSource::GetArchiveDecodes());
  }
  UsePlainFiles();
}

// Copies the resource with the skin's id and the given type out of this module. It returns an
// empty string when LockModuleResource gives null.
std::string ResourceBytes(const wchar_t* type) {
  DWORD size = 0;
  const void* data = LockModuleResource(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kSkinArchiveResourceId), type, &size);
  return data ? std::string(static_cast<const char*>(data), size) : std::string();
}

// A 2x set that is missing or does not decode leaves a window at 192 DPI
// with the 1x images; a set that failed is not decoded again.
TEST(SkinImageSetsFromResource, ABrokenSetFallsBackTo1x) {
  // All four resource types share the skin's id. Each must be present, or the cases below would
  // not test a fallback.
  const std::string skin = ResourceBytes(L"ZIPRES");
  const std::string images = ResourceBytes(L"ZIPRES_1X");
  const std::string whole2x = ResourceBytes(L"ZIPRES_2X");
  const std::string whole15x = ResourceBytes(L"ZIPRES_1_5X");
  ASSERT_FALSE(skin.empty());
  ASSERT_FALSE(images.empty());
  ASSERT_FALSE(whole2x.empty());
  ASSERT_FALSE(whole15x.empty());
  const struct {
    const char* what;
    bool present;
    std::string bytes;
  } cases[] = {
      {"missing", false, ""},
      {"empty", true, ""},
      {"not an archive", true, "definitely not a 7z archive"},
      {"cut in half", true, whole2x.substr(0, whole2x.size() / 2)},
      {"end cut off", true, whole2x.substr(0, whole2x.size() - 1)},
      {"the 1.5x set in its place", true, whole15x},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UsePlainFiles();
    // The XML skin goes in from memory, then the 1x images are registered under "res/" so the
    // fallback has a set to decode.
    CUIManager::SetResourceArchiveFromMemory(skin.data(), skin.size());
    ASSERT_NE(nullptr, CUIManager::GetResourceArchive());
    SkinSource::AddResourceArchivePart(L"res/", images.data(), images.size());
    // The "missing" case registers no 2x part at all; every other case registers its own bytes as
    // the 2x part.
    if (c.present) SkinSource::AddResourceArchivePart(L"@2x/", c.bytes.data(), c.bytes.size());
    const unsigned started = SkinSource::GetArchiveDecodes();
    // The image is loaded twice to show that a set which failed is not tried again.
    for (int i = 0; i < 2; ++i) {
      EntryPtr entry(CRenderer::LoadImageEntry(L"res\\common\\closebtn_hot.png", nullptr, 0, 192));
      ASSERT_NE(nullptr, entry);
      // A DPI of 96 and a width of 30 mean the 1x image, used unscaled, even at 192 DPI.
      EXPECT_EQ(96u, entry->dpi);
      EXPECT_EQ(30, entry->width);
    }
    // With a 2x part present there are two decodes: the failed 2x one and the 1x one. Without it
    // there is only the 1x decode.
    EXPECT_EQ(started + (c.present ? 2u : 1u), SkinSource::GetArchiveDecodes()) << "each tried once";
    EXPECT_FALSE(SkinSource::IsFolderDecoded(L"@2x/"));
  }
  UsePlainFiles();
}

}  // namespace
