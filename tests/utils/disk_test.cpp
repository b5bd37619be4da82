// Free space, the installer's working folder and folder trees on the real
// file system under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <mutex>
#include <vector>

#include "tests/support/process.h"
#include "utils/disk.h"
#include "utils/log.h"

using TestSupport::TempDir;

namespace {
bool IsFolder(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// This is the log sink for the failure test: while g_lines is set, each logged line is kept with
// its length.
std::vector<std::wstring>* g_lines = nullptr;
void Collect(const wchar_t* line, size_t length) {
  if (g_lines) g_lines->emplace_back(line, length);
}

// A drive letter the system does not have.
std::wstring MissingDrive() {
  // Letters Q to Y are scanned, and the first one whose bit is clear is returned; if bit 16 is
  // clear, the answer is "Q:". The result is empty when all of them are taken.
  const DWORD drives = GetLogicalDrives();
  for (int letter = 'Q'; letter <= 'Y'; ++letter)
    if (!(drives & (1u << (letter - 'A')))) return std::wstring(1, static_cast<wchar_t>(letter)) + L":";
  return L"";
}

// Points the user's temporary folder (TMP) somewhere else for one test.
struct TempPathOverride {
  explicit TempPathOverride(const std::wstring& path) {
    wchar_t old[MAX_PATH] = {};
    // Whether TMP was set is remembered, so the destructor can restore the old value or delete the
    // variable again.
    hadOld = GetEnvironmentVariableW(L"TMP", old, MAX_PATH) > 0;
    saved = old;
    SetEnvironmentVariableW(L"TMP", path.c_str());
  }
  ~TempPathOverride() { SetEnvironmentVariableW(L"TMP", hadOld ? saved.c_str() : nullptr); }
  bool hadOld = false;
  std::wstring saved;
};

TEST(CreateFolderTree, CreatesWhatIsMissing) {
  TempDir dir;
  const std::wstring base = dir.Path();
  ASSERT_TRUE(TestSupport::WriteFileBytes(base + L"\\afile", "x"));
  // Apps exists beforehand, so the first case makes only New and Sub below it.
  CreateDirectoryW((base + L"\\Apps").c_str(), nullptr);
  const struct {
    const char* name;
    std::wstring path;
    bool result;
    std::wstring mustExist;
  } cases[] = {
      {"two new levels", base + L"\\Apps\\New\\Sub", true, base + L"\\Apps\\New\\Sub"},
      {"trailing backslash", base + L"\\T1\\T2\\", true, base + L"\\T1\\T2"},
      {"existing folder", base + L"\\Apps", true, base + L"\\Apps"},
      {"drive root", L"C:\\", true, L"C:\\"},
      {"blanks and Chinese", base + L"\\Program Files\\帕洛", true, base + L"\\Program Files\\帕洛"},
      {"a file in the way", base + L"\\afile", false, L""},
      {"below a file", base + L"\\afile\\sub", false, L""},
      {"missing drive", MissingDrive() + L"\\a\\b", false, L""},
      {"empty", L"", false, L""},
      {"longer than 260", base + L"\\" + std::wstring(261, L'n'), false, L""},
  };
  // The cases run in order on the tree the earlier ones left; where mustExist is empty, only the
  // return value is checked.
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, Utils::CreateFolderTree(c.path)) << c.name;
    if (!c.mustExist.empty()) {
      EXPECT_TRUE(IsFolder(c.mustExist)) << c.name;
    }
  }
}

// What CreateFolderTree made is all RemoveEmptyFolders may take back: from
// the folder up to the highest level made, each only while it is empty.
TEST(RemoveEmptyFolders, TakesBackOnlyTheEmptyLevelsThatWereMade) {
  TempDir dir;
  const std::wstring apps = dir.Path() + L"\\Apps", made = apps + L"\\New", folder = made + L"\\parlomind";
  ASSERT_TRUE(CreateDirectoryW(apps.c_str(), nullptr));
  std::wstring created = L"stale";
  // created answers the highest level made, which is New because Apps already existed. The second
  // call, which makes nothing, overwrites "stale" with an empty string.
  ASSERT_TRUE(Utils::CreateFolderTree(folder, &created));
  EXPECT_EQ(made, created);
  std::wstring again = L"stale";
  ASSERT_TRUE(Utils::CreateFolderTree(folder + L"\\", &again));
  EXPECT_EQ(L"", again) << "nothing new";

  const struct {
    const char* name;
    std::wstring file;  // put there first; empty: none
    std::wstring path, top;
    bool folderStays, madeStays;
  } cases[] = {
      {"not empty", folder + L"\\part", folder, made, true, true},
      {"nothing was made", L"", folder, L"", true, true},
      {"not below the top", L"", folder, dir.Path() + L"\\Other", true, true},
      {"the level above holds something", made + L"\\other", folder, made, false, true},
      {"every empty level up to the top", L"", folder, made + L"\\", false, false},
  };
  for (const auto& c : cases) {
    // The tree is recreated before each case, since an earlier case may have removed folder or
    // made.
    Utils::CreateFolderTree(folder);
    if (!c.file.empty()) {
      ASSERT_TRUE(TestSupport::WriteFileBytes(c.file, "x")) << c.name;
    }
    // With an empty top, or a top that is not above the path, nothing goes, and a file in folder
    // also keeps everything. A file only in made lets folder go while made stays. A top with a
    // trailing backslash still counts.
    Utils::RemoveEmptyFolders(c.path, c.top);
    EXPECT_EQ(c.folderStays, IsFolder(folder)) << c.name;
    EXPECT_EQ(c.madeStays, IsFolder(made)) << c.name;
    // Apps lies above every top given, so it must survive each case.
    EXPECT_TRUE(IsFolder(apps)) << c.name << ": above the top";
    // The file is deleted so the next case starts from empty folders.
    if (!c.file.empty()) DeleteFileW(c.file.c_str());
  }
}

TEST(InstallerTempFolder, MadeOnceUnderTheTemporaryFolder) {
  TempDir dir;
  TempPathOverride tmp(dir.Path());
  // The folder's name is fixed, sits directly in TMP and ends with a backslash.
  const std::wstring expected = dir.Path() + L"\\~KorVaneTemp.92482B06FB471E17\\";
  EXPECT_EQ(expected, Utils::GetInstallerTempFolder());
  EXPECT_TRUE(IsFolder(expected));
  ASSERT_TRUE(TestSupport::WriteFileBytes(expected + L"marker", "m"));
  // The marker written between the calls shows that the second call neither recreates nor empties
  // the folder.
  EXPECT_EQ(expected, Utils::GetInstallerTempFolder()) << "the second call finds it";
  std::string bytes;
  EXPECT_TRUE(TestSupport::ReadFileBytes(expected + L"marker", &bytes)) << "and leaves it as it was";
}

TEST(InstallerTempFolder, EmptyWhenItCannotBeMade) {
  TempDir dir;
  // In the second case TMP is 251 characters long, so adding the installer folder's name carries
  // the path beyond 259.
  const struct {
    const char* name;
    std::wstring tmp;
  } cases[] = {
      {"temporary folder missing", dir.Path() + L"\\gone\\deeper"},
      {"path beyond 259 characters", dir.Path() + L"\\" + std::wstring(250 - dir.Path().size(), L'l')},
  };
  for (const auto& c : cases) {
    TempPathOverride tmp(c.tmp);
    EXPECT_EQ(L"", Utils::GetInstallerTempFolder()) << c.name;
  }
}

TEST(HardDiskManager, FreeSpaceOfADrive) {
  Utils::HardDiskManager disk;
  ASSERT_TRUE(disk.CheckFreeSpace(L"C:"));
  EXPECT_GT(disk.totalBytes, 0u);
  EXPECT_GT(disk.freeBytesAvailable, 0u);
  EXPECT_LE(disk.freeBytesAvailable, disk.totalBytes);
  EXPECT_LE(disk.totalFreeBytes, disk.totalBytes);
}

TEST(HardDiskManager, MissingDriveFailsLogsAndKeepsTheFields) {
  const std::wstring drive = MissingDrive();
  ASSERT_FALSE(drive.empty());
  Utils::HardDiskManager disk;
  // Every field is set to 7, so a failing check is seen to leave them untouched rather than
  // zeroed.
  disk.freeBytesAvailable = disk.totalBytes = disk.totalFreeBytes = 7;
  std::vector<std::wstring> lines;
  g_lines = &lines;
  // The sink is cleared right after the call, before lines goes out of scope, so Collect never
  // writes into a dead vector.
  Log::SetSink(Collect);
  const bool ok = disk.CheckFreeSpace(drive);
  Log::SetSink(nullptr);
  g_lines = nullptr;
  EXPECT_FALSE(ok);
  EXPECT_EQ(7u, disk.freeBytesAvailable);
  EXPECT_EQ(7u, disk.totalBytes);
  EXPECT_EQ(7u, disk.totalFreeBytes);
  // Exactly one log line is expected: it names the function and the failure with its code, and it
  // ends in CRLF.
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::wstring::npos, lines[0].find(L"(Utils::HardDiskManager::CheckFreeSpace)")) << lines[0];
  EXPECT_NE(std::wstring::npos, lines[0].find(L": HardDiskManager::CheckFreeSpace FAIL code=")) << lines[0];
  EXPECT_NE(std::wstring::npos, lines[0].find(L"\r\n")) << lines[0];
}

}  // namespace
