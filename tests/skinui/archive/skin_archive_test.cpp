// Decoding a 7z archive into the entry table, and looking entries up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "skinui/archive/skin_archive.h"
#include "tests/skinui/archive/fixtures.h"
#include "tests/skinui/archive/guarded_buffer.h"
#include "tests/support/process.h"

using namespace SkinUI;
using SkinTest::FixturePath;
using SkinTest::GuardedBuffer;
using SkinTest::ReadFixture;

namespace {

// The string is destroyed when this returns, so the archive must work only from what it decoded
// while opening.
std::unique_ptr<SkinArchive> OpenFixture() {
  const std::string bytes = ReadFixture(L"fixture.7z");
  return SkinArchiveOpenMemory(bytes.data(), bytes.size());
}

// Reference copies of the packed files under the tree folder, with Windows separators.
std::string ReadTreeFile(const std::wstring& relative) {
  std::string bytes;
  EXPECT_TRUE(TestSupport::ReadFileBytes(FixturePath(L"tree\\" + relative), &bytes));
  return bytes;
}

// Extracts into a buffer of exactly the size Find reported. The two marker strings make a failed
// EXPECT_EQ show which step went wrong.
std::string Extracted(const SkinArchive* archive, const wchar_t* name) {
  uint32_t index = 0;
  uint64_t size = 0;
  if (!SkinArchiveFind(archive, name, &index, &size)) return "<not found>";
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!SkinArchiveExtract(archive, index, &bytes[0], bytes.size())) return "<extract failed>";
  return bytes;
}

// nameLength counts the terminating null, so "a.xml" (5 characters) must give 6. Folder entries
// such as res/common never appear. Names are sorted first because the table's order is not part of
// the contract.
TEST(SkinArchive, DecodesEveryFileButNoFolders) {
  std::unique_ptr<SkinArchive> archive = OpenFixture();
  ASSERT_TRUE(archive);
  std::vector<std::wstring> names;
  for (const SkinArchiveEntry& e : archive->entries) {
    names.push_back(e.name);
    EXPECT_EQ(e.name.size() + 1, e.nameLength) << e.name;
    EXPECT_EQ(e.size, e.bytes.size()) << e.name;
  }
  std::sort(names.begin(), names.end());
  const std::vector<std::wstring> expected = {L"a.xml",     L"empty.xml", L"limit.xml", L"over.xml",
                                              L"res/common/closebtn.png", L"res/mainWnd/logo.png"};
  EXPECT_EQ(expected, names);
  EXPECT_EQ(ReadTreeFile(L"res\\mainWnd\\logo.png"), Extracted(archive.get(), L"res/mainWnd/logo.png"));
  EXPECT_EQ(ReadTreeFile(L"limit.xml"), Extracted(archive.get(), L"limit.xml"));
}

TEST(SkinArchive, FindRules) {
  std::unique_ptr<SkinArchive> archive = OpenFixture();
  ASSERT_TRUE(archive);
  uint32_t logoIndex = 0;
  uint64_t logoSize = 0;
  ASSERT_TRUE(SkinArchiveFind(archive.get(), L"res/mainWnd/logo.png", &logoIndex, &logoSize));
  EXPECT_EQ(ReadTreeFile(L"res\\mainWnd\\logo.png").size(), logoSize);

  struct Case {
    const wchar_t* name;
    bool found;
  };
  // Either slash and any letter case match, but only the whole stored name does. Folders, a
  // trailing slash or space, a leading slash, a partial path, an empty name or an unknown name are
  // all misses.
  const Case cases[] = {
      {L"res\\mainWnd\\logo.png", true},  {L"res/mainWnd\\logo.png", true}, {L"RES\\MAINWND\\LOGO.PNG", true},
      {L"res/mainwnd/Logo.Png", true},    {L"res/common", false},           {L"res/common/", false},
      {L"res", false},                    {L"res/mainWnd/logo", false},     {L"res/mainWnd/logo.png ", false},
      {L"/res/mainWnd/logo.png", false},  {L"mainWnd/logo.png", false},     {L"", false},
      {L"res/unused", false},
  };
  for (const Case& c : cases) {
    // Preset to a junk value, so a success that never writes the index fails the comparison.
    uint32_t index = 0xDEAD;
    uint64_t size = 0;
    EXPECT_EQ(c.found, SkinArchiveFind(archive.get(), c.name, &index, &size)) << c.name;
    if (c.found) {
      EXPECT_EQ(logoIndex, index) << c.name;
      EXPECT_EQ(logoSize, size) << c.name;
    }
  }
  // A null name or a null archive is a plain false, with null output pointers too.
  EXPECT_FALSE(SkinArchiveFind(archive.get(), nullptr, nullptr, nullptr));
  EXPECT_FALSE(SkinArchiveFind(nullptr, L"a.xml", nullptr, nullptr));
}

TEST(SkinArchive, EmptyFileIsFoundWithSizeZero) {
  std::unique_ptr<SkinArchive> archive = OpenFixture();
  ASSERT_TRUE(archive);
  uint32_t index = 0;
  // 99 is preset so that reading 0 proves the size was actually written.
  uint64_t size = 99;
  ASSERT_TRUE(SkinArchiveFind(archive.get(), L"EMPTY.xml", &index, &size));
  EXPECT_EQ(0u, size);
  // A zero-length entry extracts successfully with no buffer at all.
  EXPECT_TRUE(SkinArchiveExtract(archive.get(), index, nullptr, 0));
}

TEST(SkinArchive, ExtractRefusals) {
  std::unique_ptr<SkinArchive> archive = OpenFixture();
  ASSERT_TRUE(archive);
  uint32_t index = 0;
  uint64_t size = 0;
  ASSERT_TRUE(SkinArchiveFind(archive.get(), L"a.xml", &index, &size));
  // Eight spare '#' bytes past the entry reveal any write beyond its size.
  std::string buffer(static_cast<size_t>(size) + 8, '#');
  EXPECT_FALSE(SkinArchiveExtract(archive.get(), index, &buffer[0], static_cast<size_t>(size) - 1)) << "too small";
  EXPECT_EQ(std::string(buffer.size(), '#'), buffer) << "nothing written on refusal";
  EXPECT_FALSE(SkinArchiveExtract(archive.get(), 12345, &buffer[0], buffer.size())) << "no such index";
  EXPECT_FALSE(SkinArchiveExtract(nullptr, index, &buffer[0], buffer.size())) << "no archive";
  // A buffer larger than needed is accepted, but only size bytes are written, so the trailing '#'
  // survive.
  ASSERT_TRUE(SkinArchiveExtract(archive.get(), index, &buffer[0], buffer.size()));
  EXPECT_EQ(ReadTreeFile(L"a.xml") + std::string(8, '#'), buffer) << "exactly the entry's bytes";

  // An entry that lost its bytes must not be copied out short.
  for (SkinArchiveEntry& e : archive->entries) {
    // Matched by the entry's own index field, not its position in the vector.
    if (e.index == index) e.bytes.resize(3);
  }
  // size still promises the full length while only 3 bytes remain, so the extract must refuse
  // rather than copy 3.
  EXPECT_FALSE(SkinArchiveExtract(archive.get(), index, &buffer[0], buffer.size()));
}

TEST(SkinArchive, TruncatedArchiveGivesNoHandle) {
  const std::string whole = ReadFixture(L"fixture.7z");
  // Cuts inside the signature header, in the packed data, and inside the
  // header at the end, each read from a buffer that ends at a guard page.
  const size_t cuts[] = {0, 1, 6, 31, 32, 33, whole.size() / 2, whole.size() - 40, whole.size() - 1};
  for (size_t cut : cuts) {
    // Each prefix gets its own guarded buffer, so any read past the cut faults instead of seeing
    // the rest of the file.
    GuardedBuffer input(whole.substr(0, cut));
    EXPECT_FALSE(SkinArchiveOpenMemory(input.data(), input.size())) << "cut at " << cut;
  }
  // Null data is refused even with a nonzero size.
  EXPECT_FALSE(SkinArchiveOpenMemory(nullptr, 10));
}

TEST(SkinArchive, FileThatFailsToDecodeEndsTheTable) {
  std::string bytes = ReadFixture(L"partial.7z");
  // find can locate the marker only because partial.7z keeps 2.xml's text as raw bytes.
  const size_t marker = bytes.find("SECOND-FILE-MARKER");
  ASSERT_NE(std::string::npos, marker);
  std::unique_ptr<SkinArchive> intact = SkinArchiveOpenMemory(bytes.data(), bytes.size());
  ASSERT_TRUE(intact);
  ASSERT_EQ(3u, intact->entries.size());
  ASSERT_EQ(L"2.xml", intact->entries[1].name);

  // XOR with 0x20 flips the ASCII case of the marker's first letter.
  bytes[marker] ^= 0x20;  // the stored copy no longer matches its checksum
  std::unique_ptr<SkinArchive> damaged = SkinArchiveOpenMemory(bytes.data(), bytes.size());
  ASSERT_TRUE(damaged);
  // Decoding stops at the failed 2.xml, so 3.xml after it is left out too. The earlier 1.xml still
  // extracts.
  ASSERT_EQ(1u, damaged->entries.size());
  EXPECT_EQ(L"1.xml", damaged->entries[0].name);
  EXPECT_NE("<not found>", Extracted(damaged.get(), L"1.xml"));
  EXPECT_EQ("<not found>", Extracted(damaged.get(), L"2.xml"));
  EXPECT_EQ("<not found>", Extracted(damaged.get(), L"3.xml"));
}

TEST(SkinArchive, OpenFromFile) {
  std::unique_ptr<SkinArchive> archive = SkinArchiveOpenFile(FixturePath(L"fixture.7z"));
  ASSERT_TRUE(archive);
  // An uppercase name still finds a.xml in an archive opened from disk.
  EXPECT_EQ(ReadTreeFile(L"a.xml"), Extracted(archive.get(), L"A.XML"));
  EXPECT_FALSE(SkinArchiveOpenFile(FixturePath(L"missing.7z")));
  EXPECT_FALSE(SkinArchiveOpenFile(FixturePath(L"notes.txt")));
  // FixturePath(L"") ends in a backslash and names the fixtures folder itself.
  EXPECT_FALSE(SkinArchiveOpenFile(FixturePath(L"")));  // a folder
}

TEST(SkinArchive, Close) {
  std::unique_ptr<SkinArchive> archive = OpenFixture();
  ASSERT_TRUE(archive);
  // Close releases the archive and nulls the caller's pointer. A second Close on that null pointer
  // reports false.
  EXPECT_TRUE(SkinArchiveClose(archive));
  EXPECT_FALSE(archive);
  EXPECT_FALSE(SkinArchiveClose(archive));
}

}  // namespace
