// The main window's checks before it hands anything to the system: the
// web addresses it opens, the folders it accepts, the room it needs.
#include <gtest/gtest.h>

#include <string>

#include "app/main_window_checks.h"
#include "utils/text.h"

namespace {

// Converts to UTF-8 so that a failing case prints its wide input readably in the gtest message.
std::string Narrow(const std::wstring& text) { return Utils::ToNarrow(text, Utils::kUtf8CodePage); }

TEST(WebAddress, OnlyWebPagesAreOpened) {
  struct Case {
    const wchar_t* url;
    bool opened;
  } cases[] = {
      {L"https://parlomind.example/terms", true},
      {L"http://parlomind.example/terms", true},
      {L"HTTPS://PARLOMIND.EXAMPLE/", true},
      {L"https://", false},
      {L"", false},
      {L"C:\\Windows\\System32\\calc.exe", false},
      {L"file:///C:/Windows/System32/calc.exe", false},
      {L"\\\\server\\share\\terms.exe", false},
      {L"cmd /c del", false},
      {L" https://parlomind.example/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.opened, IsOpenableWebAddress(c.url)) << Narrow(c.url);
}

// Each case checks two results. One is whether the folder is absolute. The other is the drive
// reported: the letter and colon when the text starts with them ("C:parlomind" has drive "C:" yet
// is not absolute), and empty for UNC paths, for "1:" and for empty text.
TEST(InstallFolder, OnlyFoldersThatDoNotDependOnTheCurrentFolder) {
  struct Case {
    const wchar_t* folder;
    bool absolute;
    const wchar_t* drive;
  } cases[] = {
      {L"C:\\Program Files\\parlomind", true, L"C:"},
      {L"d:/Apps/parlomind", true, L"d:"},
      {L"C:\\", true, L"C:"},
      {L"\\\\server\\share\\parlomind", true, L""},
      {L"//server/share/parlomind", true, L""},
      {L"parlomind", false, L""},
      {L"\\parlomind", false, L""},
      {L"C:parlomind", false, L"C:"},
      {L"C:", false, L"C:"},
      {L"\\\\\\parlomind", false, L""},
      {L"\\\\", false, L""},
      {L"1:\\parlomind", false, L""},
      {L"", false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.folder));
    EXPECT_EQ(c.absolute, IsAbsoluteFolder(c.folder));
    EXPECT_EQ(c.drive, DriveOfFolder(c.folder));
  }
}

TEST(InstallRoom, AtLeastOneGibibyteFree) {
  // One gibibyte is 1073741824 bytes, and the limit is inclusive: kGiB passes and kGiB - 1 fails.
  constexpr uint64_t kGiB = 1ull << 30;
  EXPECT_FALSE(HasRoomForInstall(0));  // also what a failed query gives
  EXPECT_FALSE(HasRoomForInstall(kGiB - 1));
  EXPECT_TRUE(HasRoomForInstall(kGiB));
  EXPECT_TRUE(HasRoomForInstall(~0ull));
}

}  // namespace
