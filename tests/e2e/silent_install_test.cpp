// The unattended install end to end: the real ParlomindSetup.exe under Wine
// against the local package server, with the demo product's NSIS package and
// the NSIS uninstaller it writes. Faults a real package cannot be made to show
// on demand (a crash, a flood of output, a slow run) come from the stand-in
// package, scripted through a scenario file beside the downloaded package.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "app/command_line.h"
#include "app/install_location.h"
#include "app/settings.h"
#include "app/silent_install.h"
#include "tests/e2e/installer_copy.h"
#include "tests/support/process.h"
#include "tests/support/product_shortcuts.h"
#include "utils/disk.h"
#include "utils/handle.h"
#include "utils/text.h"

using namespace TestSupport;

namespace {
const std::wstring kStateDir = Utils::ToWide(E2E_STATE_DIR, CP_UTF8);
constexpr const char* kDemoPackage = "demo_package.exe";
constexpr const char* kFailingPackage = "demo_package_failing.exe";
constexpr const char* kStandInPackage = "stand_in_package.exe";

std::string ReadText(const std::wstring& path) {
  std::string s;
  ReadFileBytes(path, &s);
  return s;
}

std::wstring ServerUrl(const std::string& path) {
  return Utils::ToWide("http://127.0.0.1:" + ReadText(kStateDir + L"\\port") + path, CP_UTF8);
}

// The URL under which the server offers the file of this name.
std::wstring PackageUrl(const std::string& file = kDemoPackage) {
  std::istringstream urls(ReadText(kStateDir + L"\\urls"));
  std::string name, path;
  while (urls >> name >> path)
    if (name == file) return ServerUrl(path);
  ADD_FAILURE() << file << " is not served";
  return L"";
}

std::wstring RegistryValue(const wchar_t* name) {
  InstallLocation location;
  std::wstring value;
  location.ReadRegistryString(name, &value);
  return value;
}

std::wstring IniValue(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  wchar_t buffer[512] = {};
  GetPrivateProfileStringW(section, key, L"", buffer, 512, file.c_str());
  return buffer;
}

size_t CountRequests() {
  std::istringstream log(ReadText(kStateDir + L"\\requests.log"));
  size_t n = 0;
  for (std::string line; std::getline(log, line);) ++n;
  return n;
}

template <class T>
struct ComTraits {
  static T* Invalid() { return nullptr; }
  static void Close(T* p) { p->Release(); }
};
template <class T>
using ComRef = Utils::UniqueResource<ComTraits<T>>;

struct ItemListTraits {
  static LPITEMIDLIST Invalid() { return nullptr; }
  static void Close(LPITEMIDLIST p) { CoTaskMemFree(p); }
};

// Where a shortcut leads; empty when there is no shortcut or it cannot be
// read. Taken from the shortcut's item list: the plain path a shortcut also
// keeps is narrow text under Wine and loses every Chinese character.
std::wstring ShortcutTarget(const std::wstring& link) {
  if (!FileExists(link)) return L"";
  const HRESULT init = CoInitialize(nullptr);
  std::wstring target;
  {
    ComRef<IShellLinkW> shortcut;
    ComRef<IPersistFile> file;
    Utils::UniqueResource<ItemListTraits> items;
    wchar_t path[MAX_PATH] = {};
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IShellLinkW),
                                   reinterpret_cast<void**>(shortcut.Receive()))) &&
        SUCCEEDED(shortcut.Get()->QueryInterface(__uuidof(IPersistFile), reinterpret_cast<void**>(file.Receive()))) &&
        SUCCEEDED(file.Get()->Load(link.c_str(), STGM_READ)) && SUCCEEDED(shortcut.Get()->GetIDList(items.Receive())) &&
        SHGetPathFromIDListW(items.Get(), path))
      target = path;
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return target;
}

class SilentInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
    logPath_ = dir_.File(L"setup.log");
    parent_ = dir_.Path();
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
    DeleteFileW(DesktopLink().c_str());
    DeleteFileW(QuickLaunchLink().c_str());
  }

  // Everything but the folder.
  std::wstring CommandWithoutFolder(const std::wstring& url) const {
    return Quote(installer_) + L" -silent -log=" + Quote(logPath_) + L" -downloadurl=" + url;
  }
  std::wstring Command(const std::wstring& extra, const std::wstring& url) const {
    return CommandWithoutFolder(url) + L" -installdir=" + Quote(parent_) + L" " + extra;
  }
  DWORD Run(const std::wstring& extra = L"", const std::wstring& url = PackageUrl()) const {
    return RunAndWait(Command(extra, url), 120000);
  }
  // Runs the next install with its own log, so that each run's lines can be told apart.
  DWORD RunLogged(const wchar_t* logName, const std::wstring& url = PackageUrl()) {
    logPath_ = dir_.File(logName);
    return Run(L"", url);
  }
  // The stand-in package, scripted by `scenario` (tools/stand_in_package/
  // scenario.h), as the package of the next run.
  std::wstring StandInPackage(const std::string& scenario) const {
    EXPECT_TRUE(Utils::CreateFolderTree(Folder()));
    EXPECT_TRUE(WriteFileBytes(Folder() + L"\\__Package_parlomind.exe.scenario", scenario));
    return PackageUrl(kStandInPackage);
  }
  std::wstring Folder() const { return parent_ + L"\\parlomind"; }
  std::string Log() const { return ReadText(logPath_); }
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
  bool PackageLeft() const { return FileExists(Folder() + L"\\__Package_parlomind.exe"); }
  // Every file the demo product installs is there.
  void ExpectProductInstalled(const std::string& when) const {
    for (const wchar_t* name : {L"parlomind.exe", L"parlomind.dat", L"uninst.ep"})
      EXPECT_TRUE(FileExists(Folder() + L"\\" + name)) << when << ": " << Utils::ToNarrow(name, CP_UTF8);
    EXPECT_FALSE(PackageLeft()) << when << ": the package is deleted after the run";
    EXPECT_EQ(Folder(), RegistryValue(L"InstallPath")) << when;
    EXPECT_EQ(Folder() + L"\\uninst.ep", RegistryValue(L"UnInstallEp")) << when;
    EXPECT_EQ(Folder() + L"\\parlomind.exe", ShortcutTarget(DesktopLink())) << when;
    EXPECT_EQ(Folder() + L"\\parlomind.exe", ShortcutTarget(QuickLaunchLink())) << when;
  }

  TempDir dir_;
  std::wstring installer_ = InstallerCopy();  // the program Run() starts
  std::wstring parent_;  // the -installdir folder; the product goes into its "parlomind"
  std::wstring logPath_;
};

TEST_F(SilentInstall, FirstInstallRecordsEverything) {
  ASSERT_EQ(0u, Run());
  ExpectProductInstalled("first install");

  const std::wstring setIni = Folder() + L"\\set.ini";
  EXPECT_EQ(L"ParlomindSetup.exe", IniValue(setIni, L"Install", L"APPStore"));
  EXPECT_EQ(L"parlomind", IniValue(setIni, L"Install", L"AppName"));
  EXPECT_EQ(32u, IniValue(setIni, L"Install", L"DeviceID").size());
  const std::wstring analytics = IniValue(setIni, L"Install", L"ZEDoveravEzidizizoIni");
  EXPECT_EQ(ProductDataDir() + L"\\ZEDoveravEzidizizo.ini", analytics);
  EXPECT_EQ(19u, IniValue(analytics, L"Init", L"UpdateTime").size());

  // The log file holds the chain's lines in order, as UTF-8.
  const std::string log = Log();
  const size_t start = log.find("DL_CODE_START"), done = log.find("DOWNLOAD_SUCCESS"),
               installed = log.find("INSTALL_SUCCESS");
  ASSERT_NE(std::string::npos, start) << log;
  EXPECT_LT(start, done);
  EXPECT_LT(done, installed);
  EXPECT_EQ(std::string::npos, log.find("UNIST_CODE")) << "nothing to remove on a first install";
}

// Each downloader hands the package over held from its check, and the
// package runs held.
TEST_F(SilentInstall, EveryDownloaderDeliversThePackage) {
  for (const wchar_t* type : {L"-downloadtype=1", L"-downloadtype=2", L"-downloadtype=3"}) {
    SCOPED_TRACE(Utils::ToNarrow(type, CP_UTF8));
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
    logPath_ = dir_.File(std::wstring(type + 1) + L".log");
    EXPECT_EQ(0u, Run(type));
    EXPECT_TRUE(FileExists(Folder() + L"\\parlomind.exe"));
    EXPECT_FALSE(PackageLeft());
    EXPECT_EQ(Folder(), RegistryValue(L"InstallPath"));
    EXPECT_TRUE(Logged("the package is held as it was checked until it starts")) << Log();
  }
}

TEST_F(SilentInstall, RenamedInstallerRecordsItsOwnName) {
  const std::wstring renamed = dir_.File(L"Parlomind Setup (2).exe");
  ASSERT_TRUE(CopyFileTo(BinDir() + L"\\ParlomindSetup.exe", renamed));
  const std::wstring command = Quote(renamed) + L" -silent -downloadurl=" + PackageUrl() + L" -installdir=" +
                               Quote(dir_.Path());
  ASSERT_EQ(0u, RunAndWait(command, 120000));
  EXPECT_EQ(L"Parlomind Setup (2).exe", IniValue(Folder() + L"\\set.ini", L"Install", L"APPStore"));
}

TEST_F(SilentInstall, UpdateRemovesTheOldVersionThroughItsOwnUninstallerFirst) {
  ASSERT_EQ(0u, Run());
  // A file of the old version that the new one does not bring back (the
  // package writes it only when given a language): its absence shows that
  // the old version's uninstaller ran.
  const std::wstring config = Folder() + L"\\config.ini";
  ASSERT_TRUE(WritePrivateProfileStringW(L"Install", L"Language", L"ja-JP", config.c_str()));

  ASSERT_EQ(0u, RunLogged(L"update.log"));
  const std::string log = Log();
  const size_t removed = log.find("UNIST_CODE_SUCCESS"), downloaded = log.find("DL_CODE_START");
  ASSERT_NE(std::string::npos, removed) << log;
  EXPECT_LT(removed, downloaded) << "removal comes before the download";
  EXPECT_FALSE(FileExists(config)) << "the old version's uninstaller removed its files";
  ExpectProductInstalled("after the update");
}

TEST_F(SilentInstall, InstallAndUpdateInAFolderWithChineseCharactersAndBlanks) {
  parent_ = dir_.File(L"帕洛 米德 测试");
  ASSERT_TRUE(CreateDirectoryW(parent_.c_str(), nullptr));
  ASSERT_EQ(0u, Run());
  ExpectProductInstalled("install");
  ASSERT_EQ(0u, RunLogged(L"update.log"));
  EXPECT_TRUE(Logged("UNIST_CODE_SUCCESS")) << Log();
  ExpectProductInstalled("update");
}

TEST_F(SilentInstall, FileInUseStopsTheUpdateAndKeepsTheOldVersionWhole) {
  ASSERT_EQ(0u, Run());
  Utils::UniqueFile inUse(CreateFileW((Folder() + L"\\parlomind.dat").c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(inUse);
  const size_t before = CountRequests();
  EXPECT_EQ(4u, RunLogged(L"update.log"));
  EXPECT_TRUE(Logged("UNIST_CODE_ERROR")) << Log();
  EXPECT_EQ(before, CountRequests()) << "nothing was downloaded";
  inUse.Reset();
  ExpectProductInstalled("after the refused update");
}

TEST_F(SilentInstall, IsOverrideFalseSkipsTheRemoval) {
  ASSERT_EQ(0u, Run());
  ASSERT_TRUE(WritePrivateProfileStringW(L"Uninstall", L"IsOverride", L"false", (Folder() + L"\\set.ini").c_str()));
  ASSERT_EQ(0u, RunLogged(L"again.log"));
  EXPECT_FALSE(Logged("UNIST_CODE")) << Log();
  EXPECT_TRUE(Logged("INSTALL_SUCCESS"));
}

TEST_F(SilentInstall, FailedRemovalStopsTheChainBeforeAnyDownload) {
  // An earlier installation whose uninstaller cannot be started.
  ASSERT_TRUE(CreateDirectoryW(Folder().c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(Folder() + L"\\uninst.ep", "this is not a program"));
  InstallLocation record;
  ASSERT_TRUE(record.WriteRegistryString(L"InstallPath", Folder()));
  const size_t before = CountRequests();
  EXPECT_EQ(4u, Run());
  EXPECT_TRUE(Logged("UNIST_CODE_FAIL")) << Log();
  EXPECT_EQ(before, CountRequests()) << "nothing was downloaded";
}

TEST_F(SilentInstall, FailedDownloadCleansUpAndExitsWith2) {
  EXPECT_EQ(2u, Run(L"", ServerUrl("/0123456789abcdef0123456789abcdef/missing.exe")));
  EXPECT_TRUE(Logged("DL_CODE_FAIL")) << Log();
  EXPECT_FALSE(PackageLeft());
  EXPECT_EQ(L"", RegistryValue(L"InstallPath")) << "nothing is recorded for a failed install";
}

TEST_F(SilentInstall, FailedPackageExitsWith3AndRecordsNothing) {
  Utils::UniqueFile inUse;
  const struct {
    const char* name;
    std::function<std::wstring()> package;  // prepares the case, gives the package URL
    const char* logged;
  } cases[] = {
      {"the package reports an error", [] { return PackageUrl(kFailingPackage); }, "安装包已损坏"},
      {"a file the package must write is in use",
       [&] {
         Utils::CreateFolderTree(Folder());
         inUse.Reset(CreateFileW((Folder() + L"\\parlomind.exe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                 nullptr));
         EXPECT_TRUE(inUse);
         return PackageUrl();
       },
       "无法写入"},
      {"the package crashes after its first progress",
       [&] { return StandInPackage("write Progress=0.3\\n\nexit 3\n"); }, "exit code 3 "},
  };
  for (const auto& c : cases) {
    const std::wstring url = c.package();
    EXPECT_EQ(3u, RunLogged(L"failed.log", url)) << c.name;
    inUse.Reset();
    EXPECT_TRUE(Logged("IST_CODE_FAIL")) << c.name << "\n" << Log();
    EXPECT_TRUE(Logged(c.logged)) << c.name << "\n" << Log();
    EXPECT_FALSE(PackageLeft()) << c.name;
    EXPECT_EQ(L"", RegistryValue(L"InstallPath")) << c.name << ": nothing is recorded";
    DeleteFileW(logPath_.c_str());
  }
}

TEST_F(SilentInstall, ChattyPackageInstallsAsFastAsAQuietOne) {
  // 3 MiB of harmless log lines before the final state. A reader that
  // pauses after every kilobyte drains that in minutes, while the package
  // waits on the full pipe.
  const auto timed = [&](const char* name, const std::string& scenario) {
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
    const std::wstring url = StandInPackage(scenario);
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(0u, RunLogged(L"timed.log", url)) << name << "\n" << Log();
    EXPECT_TRUE(Logged("INSTALL_SUCCESS")) << name;
    return GetTickCount64() - start;
  };
  const std::string line = "log: copying files into the install folder, all is well........\\n";  // 64 bytes
  const ULONGLONG quiet = timed("quiet", "write Progress=0.5\\nState=Success\\n\n");
  const ULONGLONG chatty = timed("chatty", "repeat 49152 " + line + "\nwrite Progress=0.5\\nState=Success\\n\n");
  // Generous: the machine is shared, and only a stall of a different order
  // of magnitude is the fault.
  EXPECT_LT(chatty, 2 * quiet + 10000) << "quiet " << quiet << " ms, chatty " << chatty << " ms";
}

// Only a package signed under the publisher pin runs. Each refused package
// is served under a URL whose digest matches its bytes, as an attacker who
// answers the download would serve it; the stand-in package writes its
// record file the moment it runs, so a missing record shows it never did.
TEST_F(SilentInstall, OnlyAPackageSignedUnderThePinRuns) {
  const std::wstring record = Folder() + L"\\__Package_parlomind.exe.record";
  const std::string scenario = "write Progress=0.5\\nState=Success\\n\n";
  {
    SCOPED_TRACE("signed under the pinned CA");
    const std::wstring url = StandInPackage(scenario);
    ASSERT_EQ(0u, RunLogged(L"signed.log", url)) << Log();
    EXPECT_TRUE(Logged("package signature verified: signed under the publisher pin")) << Log();
    EXPECT_TRUE(FileExists(record)) << "the package ran";
    EXPECT_FALSE(PackageLeft());
  }
  struct Case {
    const char* name;
    const char* file;
    const wchar_t* downloadType;
    const char* reason;  // in the log line of the refusal
    size_t refusals;     // one retry, as after a digest mismatch; the system download makes 3 attempts
  } cases[] = {
      // 0x800b0100 is TRUST_E_NOSIGNATURE, 0x80096010 TRUST_E_BAD_DIGEST.
      {"unsigned", "stand_in_unsigned.exe", L"-downloadtype=1", "0x800b0100", 2},
      {"signed by another publisher", "stand_in_other_publisher.exe", L"-downloadtype=1",
       "does not hold the publisher pin", 2},
      {"one byte changed after signing", "stand_in_altered.exe", L"-downloadtype=1", "0x80096010", 2},
      {"unsigned, two parallel ranges", "stand_in_unsigned.exe", L"-downloadtype=3", "0x800b0100", 2},
      {"unsigned, system download", "stand_in_unsigned.exe", L"-downloadtype=2", "0x800b0100", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
    DeleteFileW(record.c_str());
    StandInPackage(scenario);
    logPath_ = dir_.File(L"refused.log");
    DeleteFileW(logPath_.c_str());
    EXPECT_EQ(2u, Run(c.downloadType, PackageUrl(c.file))) << Log();
    const std::string log = Log();
    size_t refusals = 0;
    for (size_t at = log.find("package refused, it will not run"); at != std::string::npos;
         at = log.find("package refused, it will not run", at + 1))
      ++refusals;
    EXPECT_EQ(c.refusals, refusals) << log;
    EXPECT_TRUE(Logged(c.reason)) << log;
    EXPECT_TRUE(Logged("DL_CODE_FAIL")) << Log();
    EXPECT_FALSE(Logged("IST_CODE_START")) << Log();
    EXPECT_FALSE(FileExists(record)) << "the package never ran";
    EXPECT_FALSE(PackageLeft()) << "the refused package is deleted";
    EXPECT_EQ(L"", RegistryValue(L"InstallPath")) << "nothing is recorded";
  }
}

TEST_F(SilentInstall, PreChecksRefuseWith5) {
  // A folder that cannot be created.
  const std::wstring bad = Quote(InstallerCopy()) + L" -silent -log=" + Quote(logPath_) +
                           L" -downloadurl=" + PackageUrl() + L" -installdir=Q:\\no\\such\\drive";
  EXPECT_EQ(5u, RunAndWait(bad, 60000));

  // The product is running.
  STARTUPINFOW si = {sizeof(si)};
  PROCESS_INFORMATION pi = {};
  std::wstring product = Quote(BinDir() + L"\\parlomind.exe");
  ASSERT_TRUE(CreateProcessW(nullptr, product.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  Utils::UniqueHandle process(pi.hProcess), thread(pi.hThread);
  WaitForInputIdle(process.Get(), 5000);
  const size_t before = CountRequests();
  EXPECT_EQ(5u, Run());
  EXPECT_EQ(before, CountRequests());
  TerminateProcess(process.Get(), 0);
  WaitForSingleObject(process.Get(), 5000);
}

// -installdir is the custom page's folder box without the window: a folder
// the window refuses as invalid is refused here too, before anything is made
// below the installer's current folder or recorded.
TEST_F(SilentInstall, InstallDirThatIsNotAFullPathIsRefusedWith5) {
  TempDir current;  // the installer's current folder
  const struct {
    const char* what;
    const wchar_t* value;
    const wchar_t* made;  // what a relative install would have made in `current`
  } cases[] = {
      {"relative", L"Apps", L"Apps"},
      {"relative with a dot", L".\\Apps", L"Apps"},
      {"drive-relative", L"C:Apps", L"Apps"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    logPath_ = dir_.File(L"relative.log");
    DeleteFileW(logPath_.c_str());
    const size_t before = CountRequests();
    EXPECT_EQ(5u, RunAndWait(CommandWithoutFolder(PackageUrl()) + L" -installdir=" + c.value, 120000,
                             current.Path().c_str()))
        << Log();
    EXPECT_TRUE(Logged("silent install refused: the folder is not a full path")) << Log();
    EXPECT_EQ(before, CountRequests()) << "nothing was downloaded";
    EXPECT_FALSE(FileExists(current.File(c.made))) << "nothing below the current folder";
    EXPECT_EQ(L"", RegistryValue(L"InstallPath")) << "nothing is recorded";
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
    RemoveTree(current.File(c.made));
  }
}

// "-installdir=" or "-installdir" alone names no folder: the default one is
// taken, as without the option. The download is made to fail, so that the
// default folder is only created, not installed into.
TEST_F(SilentInstall, InstallDirWithoutAValueMeansTheDefaultFolder) {
  TempDir current;
  InstallLocation location;
  location.LoadInstallRecord();
  const std::wstring folder = location.ResolveDefaultInstallDir();
  const bool existed = FileExists(folder);
  for (const wchar_t* option : {L" -installdir=", L" -installdir", L" -installdir=\"  \""}) {
    SCOPED_TRACE(Utils::ToNarrow(option, CP_UTF8));
    logPath_ = dir_.File(L"default.log");
    DeleteFileW(logPath_.c_str());
    const std::wstring url = ServerUrl("/0123456789abcdef0123456789abcdef/missing.exe");
    EXPECT_EQ(2u, RunAndWait(CommandWithoutFolder(url) + option, 120000, current.Path().c_str())) << Log();
    EXPECT_TRUE(Logged("silent install into " + Utils::ToNarrow(folder, CP_UTF8) + "\r\n")) << Log();
    EXPECT_FALSE(FileExists(current.File(L"parlomind"))) << "nothing below the current folder";
    RemoveTree(current.File(L"parlomind"));
  }
  if (!existed) RemoveDirectoryW(folder.c_str());
}

// A package that reports an empty install folder leaves the folder it was
// installed into as the record's, and the identity records beside it.
TEST_F(SilentInstall, AnEmptyFolderReportKeepsTheFolderInstalledInto) {
  wchar_t windows[MAX_PATH] = {};
  ASSERT_NE(0u, GetWindowsDirectoryW(windows, MAX_PATH));
  const std::wstring strayIni = std::wstring(windows) + L"\\set.ini";
  DeleteFileW(strayIni.c_str());
  const std::wstring url = StandInPackage("write InstPath=\\r\\nInstPath=  \\r\\nProgress=0.5\\r\\nState=Success\\r\\n\n");
  ASSERT_EQ(0u, Run(L"", url)) << Log();
  EXPECT_EQ(Folder(), RegistryValue(L"InstallPath"));
  EXPECT_EQ(L"parlomind", IniValue(Folder() + L"\\set.ini", L"Install", L"AppName"));
  EXPECT_FALSE(FileExists(strayIni)) << "no identity record in the Windows folder";
  DeleteFileW(strayIni.c_str());
}

TEST_F(SilentInstall, SecondInstallerExitsWithMinusOneWhileTheFirstRuns) {
  STARTUPINFOW si = {sizeof(si)};
  PROCESS_INFORMATION pi = {};
  std::wstring first = Command(L"", StandInPackage("sleep 3000\nwrite State=Success\\n\n"));
  ASSERT_TRUE(CreateProcessW(nullptr, first.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  Utils::UniqueHandle process(pi.hProcess), thread(pi.hThread);
  // Wait until the first one is busy with its package.
  for (int i = 0; i < 300 && !Logged("IST_CODE_START"); ++i) Sleep(50);
  ASSERT_TRUE(Logged("IST_CODE_START")) << Log();

  TempDir other;
  const std::wstring second = Quote(InstallerCopy()) + L" -silent -downloadurl=" + PackageUrl() +
                              L" -installdir=" + Quote(other.Path());
  EXPECT_EQ(0xFFFFFFFFu, RunAndWait(second, 30000));

  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.Get(), 60000));
  DWORD code = 1;
  GetExitCodeProcess(process.Get(), &code);
  EXPECT_EQ(0u, code);
}

}  // namespace

namespace {
// The network check itself cannot say "no" under Wine, so this runs the same
// unattended install in this process with the check's answer given.
TEST(SilentInstallNetwork, NegativeCheckStopsBeforeAnything) {
  TempDir dir;
  RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
  g_settings.isCheckNet = true;
  g_settings.SetDownloadUrl(PackageUrl());
  const CommandLineOptions options = CommandLineOptions::Parse(L"x -silent -installdir=" + Quote(dir.Path()));
  struct Case {
    uint32_t answer;
    int exitCode;
  } cases[] = {{0x10000, 6}, {0x20000 | 0x10, 6}, {0xFFFF, 0}};
  for (const auto& c : cases) {
    const size_t before = CountRequests();
    SilentInstallSeams seams;
    seams.checkNetwork = [&] { return c.answer; };
    EXPECT_EQ(c.exitCode, RunSilentInstall(options, seams)) << std::hex << c.answer;
    if (c.exitCode == 6) {
      EXPECT_EQ(before, CountRequests()) << "nothing downloaded";
    }
  }
  g_settings.isCheckNet = false;
  RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
  DeleteFileW(DesktopLink().c_str());
  DeleteFileW(QuickLaunchLink().c_str());
}
}  // namespace

namespace {
// The installer in a folder of its own, with what a case puts beside it.
class InstallerBeside {
 public:
  InstallerBeside() { EXPECT_TRUE(CopyFileTo(BinDir() + L"\\ParlomindSetup.exe", Program())); }
  std::wstring Program() const { return dir_.File(L"ParlomindSetup.exe"); }
  std::wstring File(const std::wstring& name) const { return dir_.File(name); }
  // The settings file: no network check, and `lines` in section "Install".
  void Settings(const std::string& lines) const {
    EXPECT_TRUE(WriteFileBytes(File(kSettingsFileName), "[Install]\r\nIsCheckNet=false\r\n" + lines));
  }

 private:
  TempDir dir_;
};

// "/<md5>/<name>": the path under which the server offers the file.
std::string ServedPath(const std::string& file) {
  std::istringstream urls(ReadText(kStateDir + L"\\urls"));
  std::string name, path;
  while (urls >> name >> path)
    if (name == file) return path;
  ADD_FAILURE() << file << " is not served";
  return "";
}

std::string FullUrl(const std::string& path) { return Utils::ToNarrow(ServerUrl(path), CP_UTF8); }

// The requests the server saw after the first `skip`, one line each.
std::vector<std::string> RequestsAfter(size_t skip) {
  std::istringstream log(ReadText(kStateDir + L"\\requests.log"));
  std::vector<std::string> lines;
  size_t n = 0;
  for (std::string line; std::getline(log, line); ++n)
    if (n >= skip) lines.push_back(line);
  return lines;
}

size_t CountContaining(const std::vector<std::string>& lines, const std::string& text) {
  size_t n = 0;
  for (const std::string& line : lines) n += line.find(text) != std::string::npos;
  return n;
}
}  // namespace

// The package URL, then the mirrors of the settings file in their order: a
// URL that fails for good hands over to the next one from the start, and
// only when all have failed does the install fail (exit code 2). A mirror
// that does not carry the package URL's digest is refused before anything
// is downloaded, and never asked.
TEST_F(SilentInstall, MirrorsTakeOverInOrder) {
  const std::string good = ServedPath(kDemoPackage);  // "/<md5>/demo_package.exe"
  const std::string gone = "/gone" + good;            // the server answers 404
  const std::string wrongBody = "/o/id=wrong,body=" + std::string(kStandInPackage) + good;
  const std::string otherDigest = "/o/id=refused/0123456789abcdef0123456789abcdef/" + std::string(kDemoPackage);
  const struct {
    const char* name;
    std::string url;
    std::vector<std::string> mirrors;  // MirrorUrl1, MirrorUrl2, ...
    DWORD exitCode;
    std::vector<std::string> failed;   // the URLs whose failure is logged
    std::string neverAsked;            // no request names this
  } cases[] = {
      {"the first URL answers 404", gone, {good}, 0, {gone}, otherDigest},
      {"the first URL serves a body with another digest", wrongBody, {good}, 0, {wrongBody}, otherDigest},
      {"a mirror with another digest is refused", gone, {otherDigest, good}, 0, {gone}, otherDigest},
      {"every URL is dead", gone, {"/gone2" + good, wrongBody}, 2, {gone, "/gone2" + good, wrongBody}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
    InstallerBeside beside;
    std::string lines;
    for (size_t i = 0; i < c.mirrors.size(); ++i)
      lines += "MirrorUrl" + std::to_string(i + 1) + "=" + FullUrl(c.mirrors[i]) + "\r\n";
    beside.Settings(lines);
    installer_ = beside.Program();
    logPath_ = dir_.File(L"mirrors.log");
    DeleteFileW(logPath_.c_str());
    const size_t before = CountRequests();
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(c.exitCode, Run(L"", ServerUrl(c.url))) << Log();
    const ULONGLONG took = GetTickCount64() - start;
    const std::vector<std::string> requests = RequestsAfter(before);

    for (const std::string& url : c.failed)
      EXPECT_TRUE(Logged("the download from " + FullUrl(url) + " failed")) << url << "\n" << Log();
    if (c.exitCode == 0) {
      ExpectProductInstalled(c.name);
      EXPECT_EQ(1u, CountContaining(requests, "GET " + good + " -")) << "the mirror delivered";
      EXPECT_FALSE(Logged("silent install: the download failed")) << Log();
    } else {
      EXPECT_TRUE(Logged("silent install: the download failed")) << Log();
      EXPECT_FALSE(PackageLeft());
      EXPECT_EQ(L"", RegistryValue(L"InstallPath"));
      // Each dead URL costs its retries (README, "Mirrors").
      EXPECT_LT(took, 30000u) << "all three dead URLs";
    }
    if (c.mirrors.front() == otherDigest) {
      EXPECT_TRUE(Logged("mirror refused, its digest segment is not the package URL's: " + FullUrl(otherDigest)))
          << Log();
    }
    if (!c.neverAsked.empty()) {
      EXPECT_EQ(0u, CountContaining(requests, c.neverAsked)) << "never asked";
    }
  }
}

// A package file beside the installer, named as the package URL ends, is
// installed without any request to the server when its MD5 is the URL's
// digest and it is signed under the publisher pin. One that fails either is
// ignored (logged) and the download goes ahead. It is never changed or deleted.
TEST_F(SilentInstall, PackageBesideTheInstaller) {
  const struct {
    const char* name;
    const char* file;  // put beside the installer under its own name; the URL is the server's for it
    bool changeAByte;
    DWORD exitCode;
    bool downloaded;
    const char* logged;
  } cases[] = {
      {"the package itself", kDemoPackage, false, 0, false, "offline package used, nothing downloaded"},
      {"one byte changed", kDemoPackage, true, 0, true, "offline package ignored, its digest is not the URL's"},
      // The download is refused for the same reason.
      {"the URL's digest, but unsigned", "stand_in_unsigned.exe", false, 2, true,
       "offline package ignored, its signature: the signature does not verify: 0x800b0100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
    InstallerBeside beside;
    const std::wstring name = Utils::ToWide(c.file, CP_UTF8);
    std::string bytes;
    const std::wstring built = (name.rfind(L"demo_", 0) == 0 ? PackageDir() : BinDir()) + L"\\" + name;
    ASSERT_TRUE(ReadFileBytes(built, &bytes));
    if (c.changeAByte) bytes[bytes.size() / 2] ^= 0x01;
    const std::wstring beside_file = beside.File(name);
    ASSERT_TRUE(WriteFileBytes(beside_file, bytes));
    installer_ = beside.Program();
    logPath_ = dir_.File(L"offline.log");
    DeleteFileW(logPath_.c_str());
    const size_t before = CountRequests();

    EXPECT_EQ(c.exitCode, Run(L"", PackageUrl(c.file))) << Log();
    const std::vector<std::string> requests = RequestsAfter(before);
    EXPECT_TRUE(Logged(c.logged)) << Log();
    if (c.downloaded) {
      EXPECT_LE(1u, CountContaining(requests, "GET " + ServedPath(c.file)));
    } else {
      EXPECT_EQ(0u, requests.size()) << "no request at all, the first: " << requests.front();
    }
    if (c.exitCode == 0) ExpectProductInstalled(c.name);
    std::string after;
    EXPECT_TRUE(ReadFileBytes(beside_file, &after)) << "the file beside the installer is never deleted";
    EXPECT_TRUE(after == bytes) << "nor changed";
  }
}
