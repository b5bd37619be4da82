// Unattended runs of the real ParlomindSetup.exe against servers that stall,
// cut or lie, and onto a drive that fills up: each must end with its
// documented exit code, within the wait the README states, never run a
// package that fails its URL's digest, and leave nothing behind after a
// failed download.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "app/install_location.h"
#include "tests/e2e/installer_copy.h"
#include "tests/support/process.h"
#include "utils/handle.h"
#include "utils/text.h"

using namespace TestSupport;

namespace {
const std::wstring kStateDir = Utils::ToWide(E2E_STATE_DIR, CP_UTF8);

std::string ReadText(const std::wstring& path) {
  std::string s;
  ReadFileBytes(path, &s);
  return s;
}

// The demo package's URL path "/<md5>/demo_package.exe" split in two.
void DemoPackage(std::string* md5, std::string* name) {
  std::istringstream urls(ReadText(kStateDir + L"\\urls"));
  std::string file, path;
  while (urls >> file >> path)
    if (file == "demo_package.exe") break;
  *md5 = path.substr(1, 32);
  *name = path.substr(34);
}

int g_unique = 0;

// /o/<options>/<digest>/demo_package.exe; an empty digest means the right one.
std::wstring Url(const std::string& options, std::string digest = "") {
  std::string md5, name;
  DemoPackage(&md5, &name);
  if (digest.empty()) digest = md5;
  const std::string port = ReadText(kStateDir + L"\\port");
  const std::string unique = "id=" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++g_unique);
  return Utils::ToWide("http://127.0.0.1:" + port + "/o/" + unique + (options.empty() ? "" : "," + options) + "/" +
                           digest + "/" + name,
                       CP_UTF8);
}

// The longest the README says each downloader waits on a server that holds
// every transfer silent after its first bytes, for a stall limit of `s`
// seconds: libcurl judges the speed over its last 5 s, so an attempt ends up
// to 6 s after the limit; the system downloader counts from the last byte.
DWORD StatedWaitMs(int downloadType, long s) {
  switch (downloadType) {
    case 2:  // 3 attempts, a 1 s pause after each
      return static_cast<DWORD>(3 * (s + 1)) * 1000;
    case 3: {  // 7 attempts per part (0.4 s apart), twice
      const long part = s < 5 ? s : 5;
      return static_cast<DWORD>(2 * 7 * (part + 6.4) * 1000);
    }
    default:  // 6 attempts, 0.5 s apart
      return static_cast<DWORD>((6 * (s + 6) + 2.5) * 1000);
  }
}

class SilentStall : public ::testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
    logPath_ = dir_.File(L"setup.log");
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"PARLOMIND_TEST_STALL_SECONDS", nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
  }
  // The child inherits the stall limit through its environment.
  DWORD Run(const std::wstring& extra, const std::wstring& url, DWORD timeoutMs, long stallSeconds = 0) {
    SetEnvironmentVariableW(L"PARLOMIND_TEST_STALL_SECONDS",
                            stallSeconds ? std::to_wstring(stallSeconds).c_str() : nullptr);
    const std::wstring command = Quote(InstallerCopy()) + L" -silent -log=" + Quote(logPath_) +
                                 L" -downloadurl=" + url + L" -installdir=" + Quote(dir_.Path()) + L" " + extra;
    return RunAndWait(command, timeoutMs);
  }
  std::wstring Folder() const { return dir_.File(L"parlomind"); }
  bool Installed() const {
    InstallLocation location;
    std::wstring value;
    location.ReadRegistryString(L"InstallPath", &value);
    return FileExists(Folder() + L"\\parlomind.exe") || !value.empty();
  }
  std::string Log() const { return ReadText(logPath_); }

  TempDir dir_;
  std::wstring logPath_;
};

// Every downloader against a server that sends 100 kB and then holds the
// connection silent, with the stall limit shortened to 2 s.
TEST_F(SilentStall, EveryDownloaderGivesUpWithExit2) {
  const long stall = 2;
  for (int type : {1, 2, 3}) {
    const DWORD stated = StatedWaitMs(type, stall);
    const DWORD begin = GetTickCount();
    const DWORD code = Run(L"-downloadtype=" + std::to_wstring(type), Url("hold=100000"), stated + 60000, stall);
    const DWORD elapsed = GetTickCount() - begin;
    printf("[ measured ] -downloadtype=%d, stall limit %ld s: exit %lu after %.1f s (stated at most %.1f s)\n", type,
           stall, code, elapsed / 1000.0, stated / 1000.0);
    EXPECT_EQ(2u, code) << type << "\n" << Log();
    EXPECT_LT(elapsed, stated + 10000) << type;  // start-up and the package-less clean-up
    EXPECT_FALSE(Installed()) << type;
  }
}

// The system downloader hands over nothing that fails the URL's digest: a
// valid program under a wrong digest is never run.
TEST_F(SilentStall, SystemDownloaderNeverRunsAPackageThatFailsTheDigest) {
  EXPECT_EQ(2u, Run(L"-downloadtype=2", Url("", std::string(32, '0')), 120000)) << Log();
  EXPECT_FALSE(Installed());
  EXPECT_EQ(std::string::npos, Log().find("IST_CODE_START")) << "the package was never started";
}

// A transfer cut on the first attempt is fetched again and installs.
TEST_F(SilentStall, SystemDownloaderRetriesACutTransferAndInstalls) {
  EXPECT_EQ(0u, Run(L"-downloadtype=2", Url("cut=100000,cutn=1"), 120000)) << Log();
  EXPECT_TRUE(FileExists(Folder() + L"\\parlomind.exe"));
}

// The requests of `url` in the server's log, one "METHOD PATH RANGE
// ACCEPT-ENCODING" line each.
std::vector<std::string> RequestsOf(const std::wstring& url) {
  const std::string full = Utils::ToNarrow(url, CP_UTF8);
  const std::string path = full.substr(full.find('/', full.find("//") + 2));
  std::vector<std::string> lines;
  std::istringstream log(ReadText(kStateDir + L"\\requests.log"));
  for (std::string line; std::getline(log, line);)
    if (line.find(" " + path + " ") != std::string::npos) lines.push_back(line);
  return lines;
}

// A compressed answer cut mid-body leaves decoded bytes in the part file.
// The resumed request asks for the file uncompressed from there, so the
// package installs without the digest's second chance.
TEST_F(SilentStall, ACompressedTransferCutMidBodyResumesUncompressed) {
  const std::wstring url = Url("gzip=1,cut=30000,cutn=1");
  EXPECT_EQ(0u, Run(L"-downloadtype=1", url, 120000)) << Log();
  EXPECT_TRUE(FileExists(Folder() + L"\\parlomind.exe"));
  EXPECT_EQ(std::string::npos, Log().find("DL_CODE_RETRY")) << Log();
  std::vector<std::string> gets;
  for (const auto& line : RequestsOf(url))
    if (line.compare(0, 4, "GET ") == 0) gets.push_back(line);
  ASSERT_EQ(2u, gets.size());
  EXPECT_NE(std::string::npos, gets[0].find(" - gzip,deflate")) << gets[0];
  EXPECT_NE(std::string::npos, gets[1].find(" bytes=")) << gets[1];
  EXPECT_NE(std::string::npos, gets[1].find(" identity")) << gets[1];
}

// Writes to `path` until the drive holds no more, as another program that
// fills it would.
void FillDrive(const std::wstring& path) {
  Utils::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(file) << GetLastError();
  std::vector<char> block(8 << 20);
  for (DWORD size = static_cast<DWORD>(block.size()); size >= 4096; size /= 2) {
    DWORD done = 0;
    while (WriteFile(file.Get(), block.data(), size, &done, nullptr) && done == size) {
    }
  }
}

// Names of what a folder holds; empty when it is not there.
std::vector<std::wstring> FolderContents(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) names.push_back(found.cFileName);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return names;
}

uint64_t BytesIn(const std::wstring& folder) {
  uint64_t total = 0;
  for (const auto& name : FolderContents(folder)) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW((folder + L"\\" + name).c_str(), GetFileExInfoStandard, &data))
      total += (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }
  return total;
}

// Drive M:, a small drive mounted by the CTest fixture (small_drive.sh).
class SilentFullDrive : public SilentStall {
 protected:
  void SetUp() override {
    SilentStall::SetUp();
    std::string reason;
    if (ReadFileBytes(Utils::ToWide(SMALL_DRIVE_UNAVAILABLE, CP_UTF8), &reason))
      GTEST_SKIP() << "no small drive: " << reason;
    if (GetDriveTypeW(L"M:\\") == DRIVE_NO_ROOT_DIR) GTEST_SKIP() << "drive M: is not there";
  }
};

// Another program fills the drive while the package downloads. The download
// fails with exit 2 and leaves nothing of ours on the drive: no part file,
// and not the install folder it created; the folder it was given stays.
TEST_F(SilentFullDrive, AFailedDownloadLeavesNothingBehind) {
  const std::wstring parent = L"M:\\apps", folder = parent + L"\\parlomind", filler = L"M:\\filler";
  for (const wchar_t* type : {L"-downloadtype=1", L"-downloadtype=3"}) {
    SCOPED_TRACE(Utils::ToNarrow(type, CP_UTF8));
    RemoveTree(parent);
    DeleteFileW(filler.c_str());
    ASSERT_TRUE(CreateDirectoryW(parent.c_str(), nullptr));
    // Paced to about 25 s, so that the drive fills long before the end.
    std::wstring command = Quote(InstallerCopy()) + L" -silent -log=" + Quote(logPath_) +
                           L" -downloadurl=" + Url("pace=1000") + L" -installdir=" + parent + L" " + type;
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    Utils::UniqueHandle process(pi.hProcess), thread(pi.hThread);
    for (int i = 0; i < 600 && BytesIn(folder) == 0; ++i) Sleep(50);
    ASSERT_GT(BytesIn(folder), 0u) << "the download never began\n" << Log();

    FillDrive(filler);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.Get(), 120000)) << Log();
    DWORD code = 0;
    GetExitCodeProcess(process.Get(), &code);
    EXPECT_EQ(2u, code) << Log();
    std::string left;
    for (const auto& name : FolderContents(folder)) left += " " + Utils::ToNarrow(name, CP_UTF8);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder.c_str())) << "left behind:" << left;
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(parent.c_str())) << "the folder it was given stays";
    EXPECT_FALSE(Installed());
    DeleteFileW(filler.c_str());
    DeleteFileW(logPath_.c_str());
  }
  RemoveTree(parent);
}

// The real limit of 30 s, once, with the default downloader.
TEST_F(SilentStall, RealTimeDefaultDownloaderGivesUpWithinTheStatedWait) {
  const DWORD stated = StatedWaitMs(1, 30);
  const DWORD begin = GetTickCount();
  const DWORD code = Run(L"", Url("hold=100000"), stated + 60000);
  const DWORD elapsed = GetTickCount() - begin;
  printf("[ measured ] default downloader, stall limit 30 s: exit %lu after %.1f s (stated at most %.1f s)\n", code,
         elapsed / 1000.0, stated / 1000.0);
  EXPECT_EQ(2u, code) << Log();
  EXPECT_GE(elapsed, 6u * 30000u) << "six attempts of at least 30 s each";
  EXPECT_LT(elapsed, stated + 10000);
}

}  // namespace
