// The shared rule for reading one skin file, with a caller's own limit.
#include <gtest/gtest.h>

#include <windows.h>

#include "skinui/archive/skin_file.h"
#include "skinui/core/ui_manager.h"
#include "tests/skinui/archive/fixtures.h"
#include "tests/support/process.h"
#include "utils/handle.h"

using namespace SkinUI;

namespace {

TEST(SkinFile, LimitsAreTheCallersOwn) {
  SkinTest::UsePlainFiles(SkinTest::FixturePath(L"tree"));
  std::vector<unsigned char> bytes;
  EXPECT_EQ(SkinFileStatus::Ok, ReadSkinFile(L"limit.xml", 4194304, bytes));
  EXPECT_EQ(4194304u, bytes.size());
  EXPECT_EQ(SkinFileStatus::TooLarge, ReadSkinFile(L"limit.xml", 4194303, bytes));
  EXPECT_TRUE(bytes.empty()) << "emptied on failure";
  EXPECT_EQ(SkinFileStatus::Ok, ReadSkinFile(L"res/common/closebtn.png", UINT64_MAX, bytes));
  EXPECT_EQ(SkinFileStatus::OpenFailed, ReadSkinFile(nullptr, UINT64_MAX, bytes)) << "the folder itself";
  SkinTest::UsePlainFiles();
}

TEST(SkinFile, FileOverFourGiBIsNeverReadAsItsSizeCutTo32Bits) {
  // A sparse file of 4 GiB + 10 bytes: its size cut to 32 bits would be 10,
  // so a reader that truncated the size would hand over 10 bytes as the file.
  TestSupport::TempDir dir;
  {
    Utils::UniqueFile file(CreateFileW(dir.File(L"huge.png").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(file);
    LARGE_INTEGER end;
    end.QuadPart = (1ll << 32) + 10;
    ASSERT_TRUE(SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file.Get()));
  }
  SkinTest::UsePlainFiles(dir.Path());
  std::vector<unsigned char> bytes;
  // Limits the cut size (10) would pass: the whole size is compared.
  for (uint64_t limit : {uint64_t{100}, uint64_t{1} << 30}) {
    EXPECT_EQ(SkinFileStatus::TooLarge, ReadSkinFile(L"huge.png", limit, bytes)) << limit;
    EXPECT_TRUE(bytes.empty());
  }
  if (sizeof(void*) == 4) {
    // Without a limit a 32-bit process cannot hold it at all. (A 64-bit one
    // could, so there the unlimited read is not tried: it would read 4 GiB.)
    EXPECT_EQ(SkinFileStatus::TooLarge, ReadSkinFile(L"huge.png", UINT64_MAX, bytes));
    EXPECT_TRUE(bytes.empty());
  }
  SkinTest::UsePlainFiles();
}

}  // namespace
