// The installation chain with its real uninstaller and package runner (driven
// by the stand-in programs) and a scripted downloader in place of the network.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "download/digest.h"
#include "download/downloader.h"
#include "download/package_check.h"
#include "install/child_process.h"
#include "install/download_installer.h"
#include "tests/support/process.h"
#include "utils/disk.h"
#include "utils/probes.h"
#include "utils/text.h"

using namespace TestSupport;

namespace {

struct Report {
  int32_t code;
  double value;
  std::wstring text;
  int32_t cause;
};

// Everything the chain did, in order: reports reaching the window ("W") and
// the downloader's starts ("start").
class Journal {
 public:
  void Add(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(what);
    changed_.notify_all();
  }
  void AddReport(const StageReport& report) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reports_.push_back({report.code, report.value, report.text, report.cause});
    }
    Add("W" + std::to_string(report.code));
  }
  bool WaitFor(const std::string& what, int timeoutMs = 20000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      return std::find(events_.begin(), events_.end(), what) != events_.end();
    });
  }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    reports_.clear();
  }
  std::vector<Report> Reports() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
  }
  size_t Count(const std::string& what) {
    auto e = Events();
    return static_cast<size_t>(std::count(e.begin(), e.end(), what));
  }
  size_t IndexOf(const std::string& what) {
    auto e = Events();
    return static_cast<size_t>(std::find(e.begin(), e.end(), what) - e.begin());
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  std::vector<Report> reports_;
};

// Plays one script of reports per Start, each on a thread of its own (as a
// real downloader's worker). A script step with code 0 puts the stand-in
// package at the target path with the given scenario text; one with
// kCheckPackage checks it as a real downloader does, through the chain's gate.
struct Step {
  int32_t code;
  double value = 0;
  std::wstring text;
  int32_t cause = 0;
};
constexpr int32_t kCheckPackage = -1;

class ScriptedDownloader : public CDownloader {
 public:
  ScriptedDownloader(Journal* journal, std::vector<std::vector<Step>> scripts, StageCallback callback,
                     std::wstring target, Download::PackageGate gate)
      : journal_(journal),
        scripts_(std::move(scripts)),
        callback_(std::move(callback)),
        target_(std::move(target)),
        gate_(std::move(gate)) {}
  ~ScriptedDownloader() override { Drain(); }
  // Waits until every script played so far has finished, the chain's own
  // steps after its reports included.
  void Drain() {
    for (;;) {
      std::thread t;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (threads_.empty()) break;
        t = std::move(threads_.back());
        threads_.pop_back();
      }
      t.join();
    }
  }
  void Start() override {
    journal_->Add("start");
    const size_t run = starts_++;
    std::vector<Step> script = run < scripts_.size() ? scripts_[run] : std::vector<Step>();
    std::lock_guard<std::mutex> lock(mutex_);
    threads_.emplace_back([this, script] {
      for (const Step& s : script) {
        if (s.code == 0) {
          CopyFileTo(BinDir() + L"\\stand_in_package.exe", target_);
          WriteFileBytes(target_ + L".scenario", Utils::ToNarrow(s.text, CP_UTF8));
          continue;
        }
        if (s.code == kCheckPackage) {
          const std::string md5 = Download::FileDigest(target_, Download::DigestKind::Md5);
          const bool accepted = Download::CheckDownloadedPackage(md5, target_, gate_).Accepted();
          journal_->Add(accepted ? "accepted" : "refused");
          continue;
        }
        callback_(StageReport{s.code, s.value, s.text.c_str(), s.cause});
      }
    });
  }
  const std::wstring& Target() const { return target_; }

 private:
  Journal* journal_;
  std::vector<std::vector<Step>> scripts_;
  StageCallback callback_;
  std::wstring target_;
  Download::PackageGate gate_;
  std::atomic<size_t> starts_{0};
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

std::wstring ReadRecordCommandLine(const std::wstring& exePath) {
  std::string bytes;
  if (!ReadFileBytes(exePath + L".record", &bytes)) return {};
  std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  const size_t at = text.find(L"cmdline=");
  if (at == std::wstring::npos) return {};
  return text.substr(at + 8, text.find(L'\n', at) - at - 8);
}

class Chain : public ::testing::Test {
 protected:
  void TearDown() override { chain_.reset(); }
  // A chain whose downloader plays `scripts`; the window callback checks, for
  // the reports with a visible step, that the step has not happened yet.
  void MakeChain(std::vector<std::vector<Step>> scripts) {
    chain_ = std::make_unique<CDownloadInstaller>([this](const StageReport& report) {
      const int32_t code = report.code;
      if (code == DL_CODE_START) folderExistedAtStart_ = FileExists(folder_);
      if (code == IST_CODE_SUCCESS || code == DL_CODE_FAIL) packageExistedAtEnd_ = FileExists(PackagePath());
      if (onReport_) onReport_(code, report.value);
      journal_.AddReport(report);
    });
    factory_ = [this, scripts](int, StageCallback cb, const std::wstring&, const std::wstring& target) {
      auto d = std::make_unique<ScriptedDownloader>(&journal_, scripts, std::move(cb), target, chain_->PackageGate());
      downloader_ = d.get();
      ++factoryCalls_;
      return d;
    };
  }
  void StartIn(const std::wstring& folder, const std::wstring& oldUninstaller = L"", const std::wstring& oldDir = L"") {
    folder_ = folder;
    InstallJob job;
    job.packageUrl = packageUrl_;
    job.mirrorUrls = mirrorUrls_;
    job.oldInstallDir = oldDir;
    job.oldUninstaller = oldUninstaller;
    job.installDir = folder;
    job.desktopShortcut = true;
    job.quickLaunchShortcut = false;
    job.consoleUserIsAdmin = false;
    job.processIsAdmin = true;
    job.language = L"en";
    job.installOverRunningProduct = installOverRunningProduct_;
    job.packageArguments = packageArguments_;
    job.downloaderFactory = factory_;
    chain_->Configure(std::move(job));
    chain_->Start();
  }
  std::wstring PackagePath() const { return folder_ + L"\\__Package_parlomind.exe"; }
  static bool FileExists(const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

  TempDir dir_;
  Journal journal_;
  std::unique_ptr<CDownloadInstaller> chain_;
  DownloaderFactory factory_;
  bool installOverRunningProduct_ = false;
  std::wstring packageArguments_;
  std::wstring packageUrl_ = L"http://127.0.0.1:1/x";
  std::vector<std::wstring> mirrorUrls_;
  ScriptedDownloader* downloader_ = nullptr;
  int factoryCalls_ = 0;
  // Runs in the window callback, on the reporting stage's thread, before the chain's own step.
  std::function<void(int32_t code, double value)> onReport_;
  std::wstring folder_;
  bool folderExistedAtStart_ = true;
  bool packageExistedAtEnd_ = false;
};

const char kEveryPackageLine[] =
    "write Encode=UTF8\\nProgress=0.5\\nInstPath=C:\\\\P\\nInstallVersion=1.2.3\\nExePath=C:\\\\P\\\\p.exe\\n"
    "StartExe=C:\\\\P\\\\s.exe\\nUninstExePath=C:\\\\P\\\\u.exe\\nUninstExe=C:\\\\P\\\\v.exe\\nUninstEp=C:\\\\P\\\\uninst.ep\\n"
    "TopShowDetention=5\\nFinsihCloseDetention=-1\\nStartUrl=http://x/y\\nStartupStyle=AutoStartup\\n"
    "Message=hi\\nState=Success\\n\n";

TEST_F(Chain, EveryReportReachesTheWindowOnceAndBeforeTheStep) {
  MakeChain({{{DL_CODE_START, 1.0},
              {DL_CODE_PROGRESS, 0.5},
              {DL_CODE_MESSAGE, 0, L"info"},
              {3006},
              {9999},
              {0, 0, Utils::ToWide(kEveryPackageLine, CP_UTF8)},
              {DL_CODE_SUCCESS, 0, L"LibCurl"}}});
  const std::wstring folder = dir_.File(L"New\\Deep");
  StartIn(folder);
  ASSERT_TRUE(journal_.WaitFor("W2003"));
  chain_.reset();  // waits for the package run to end

  const std::vector<std::string> expected = {
      "start", "W1001", "W1002", "W1006", "W3006", "W9999", "W1003", "W2001", "W2002", "W2002", "W3000", "W3001",
      "W3001", "W3002", "W3002", "W3003", "W3007", "W3008", "W3004", "W3005", "W3009", "W2003"};
  EXPECT_EQ(expected, journal_.Events());
  EXPECT_FALSE(folderExistedAtStart_) << "the folder is made after the window heard of the start";
  EXPECT_TRUE(FileExists(folder));
  EXPECT_TRUE(packageExistedAtEnd_) << "the package is removed only after the window heard of the end";
  EXPECT_FALSE(FileExists(PackagePath()));

  // The package got the folder, the flags and the language of the job.
  const std::wstring cmd = ReadRecordCommandLine(PackagePath());
  EXPECT_NE(std::wstring::npos, cmd.find(L" -adminact=false -authorizationact=true -dsc=true -ssc=false -inslang=\"en\""))
      << Utils::ToNarrow(cmd, CP_UTF8);
  EXPECT_NE(std::wstring::npos, cmd.find(L" /D=" + folder)) << Utils::ToNarrow(cmd, CP_UTF8);
}

TEST_F(Chain, RetryStartsTheSameDownloaderFromItsOwnWorker) {
  MakeChain({{{DL_CODE_START, 1.0}, {DL_CODE_RETRY, 0, L"LibCurl"}},
             {{DL_CODE_START, 1.0}, {DL_CODE_FAIL, 0, L"LibCurl", 7}}});
  StartIn(dir_.File(L"A"));
  ASSERT_TRUE(journal_.WaitFor("W1004"));
  chain_.reset();
  const std::vector<std::string> expected = {"start", "W1001", "W1005", "start", "W1001", "W1004"};
  EXPECT_EQ(expected, journal_.Events());
  EXPECT_EQ(1, factoryCalls_);
  const Report fail = journal_.Reports().back();
  EXPECT_EQ(7, fail.cause) << "the failure reaches the window as it was reported";
  EXPECT_EQ(L"LibCurl", fail.text);
}

TEST_F(Chain, LaterAttemptKeepsThePackagePathButMovesTheFolder) {
  const std::wstring a = dir_.File(L"A"), b = dir_.File(L"B");
  MakeChain({{{DL_CODE_START, 1.0}, {DL_CODE_FAIL, 0, L"LibCurl", 28}},
             {{DL_CODE_START, 1.0}, {0, 0, L"write State=Success\\n\n"}, {DL_CODE_SUCCESS, 0, L"LibCurl"}}});
  StartIn(a);
  ASSERT_TRUE(journal_.WaitFor("W1004"));
  downloader_->Drain();  // the clean-up after the failure is done, as long before a user retries
  StartIn(b);
  ASSERT_TRUE(journal_.WaitFor("W2003"));
  const std::wstring packageUnderA = downloader_->Target();
  EXPECT_EQ(a + L"\\__Package_parlomind.exe", packageUnderA) << "the downloader keeps its first target";
  const std::wstring cmd = ReadRecordCommandLine(packageUnderA);
  chain_.reset();
  EXPECT_NE(std::wstring::npos, cmd.find(L" -instdir=\"" + b + L"\" /D=" + b)) << Utils::ToNarrow(cmd, CP_UTF8);
  EXPECT_FALSE(FileExists(packageUnderA)) << "the earlier folder's package goes at the next clean-up";
  EXPECT_EQ(1, factoryCalls_);
}

// The package URL and its mirrors, each with a downloader of its own: a source
// that fails for good hands over to the next; the window hears of the download
// as of one (one start, progress that never drops, one failure: the first
// URL's, and only when every source has failed). A mirror whose digest
// segment is not the package URL's gets no downloader at all.
TEST_F(Chain, MirrorsTakeOverOneAfterAnother) {
  const std::wstring digest = L"0123456789abcdef0123456789abcdef";
  const std::wstring primary = L"http://127.0.0.1:1/" + digest + L"/p.exe";
  const std::wstring mirror1 = L"http://127.0.0.1:2/m/" + digest + L"/p.exe";
  const std::wstring mirror2 = L"http://127.0.0.1:3/" + digest + L"/p.exe";
  const std::wstring otherDigest = L"http://127.0.0.1:4/fedcba9876543210fedcba9876543210/p.exe";
  const std::vector<Step> fails28 = {{DL_CODE_START, 1.0}, {DL_CODE_PROGRESS, 0.6}, {DL_CODE_FAIL, 0, L"LibCurl", 28}};
  const std::vector<Step> fails7 = {{DL_CODE_START, 1.0}, {DL_CODE_FAIL, 0, L"LibCurl", 7}};
  const std::vector<Step> delivers = {{DL_CODE_START, 1.0},
                                      {DL_CODE_PROGRESS, 0.2},
                                      {DL_CODE_PROGRESS, 0.9},
                                      {0, 0, L"write State=Success\\n\n"},
                                      {DL_CODE_SUCCESS, 0, L"LibCurl"}};
  struct Case {
    const char* name;
    std::vector<std::wstring> mirrors;
    std::vector<std::vector<Step>> scripts;  // of the URLs that get a downloader, in order
    std::vector<std::wstring> made;          // the URLs that get a downloader
    std::vector<std::string> seen;           // the download's reports at the window
    std::vector<double> progress;            // the progress values at the window
    int32_t failCause;                       // of the one 1004, when there is one
  } cases[] = {
      {"the first URL fails, the mirror delivers", {mirror1}, {fails28, delivers}, {primary, mirror1},
       {"W1001", "W1002", "W1002", "W1002", "W1003"}, {0.6, 0.6, 0.9}, 0},
      {"every source fails: one failure, the first URL's", {mirror1, mirror2}, {fails28, fails7, fails7},
       {primary, mirror1, mirror2}, {"W1001", "W1002", "W1004"}, {0.6}, 28},
      {"a mirror with another digest is refused", {otherDigest, mirror2}, {fails7, delivers}, {primary, mirror2},
       {"W1001", "W1002", "W1002", "W1003"}, {0.2, 0.9}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    journal_.Clear();
    MakeChain({});
    std::vector<std::wstring> made;
    factory_ = [&](int, StageCallback cb, const std::wstring& url, const std::wstring& target) {
      const size_t index = made.size();
      made.push_back(url);
      std::vector<std::vector<Step>> script;
      if (index < c.scripts.size()) script.push_back(c.scripts[index]);
      return std::make_unique<ScriptedDownloader>(&journal_, script, std::move(cb), target, chain_->PackageGate());
    };
    packageUrl_ = primary;
    mirrorUrls_ = c.mirrors;
    StartIn(dir_.File(L"M"));
    ASSERT_TRUE(journal_.WaitFor(c.failCause ? "W1004" : "W2003"));
    chain_.reset();
    EXPECT_EQ(c.made, made);
    std::vector<std::string> seen;
    std::vector<double> progress;
    for (const Report& r : journal_.Reports()) {
      if (r.code < DL_CODE_START || r.code > DL_CODE_MESSAGE) continue;
      seen.push_back("W" + std::to_string(r.code));
      if (r.code == DL_CODE_PROGRESS) progress.push_back(r.value);
      if (r.code == DL_CODE_FAIL) {
        EXPECT_EQ(c.failCause, r.cause);
      }
    }
    EXPECT_EQ(c.seen, seen);
    EXPECT_EQ(c.progress, progress);
    EXPECT_EQ(c.scripts.size(), journal_.Count("start")) << "every source made was started once";
  }
}

// A download that fails for good takes back the install folder made for it
// while it is empty; a folder that was there before, or holds anything, stays.
TEST_F(Chain, AFailedDownloadRemovesTheEmptyFolderMadeForIt) {
  const struct {
    const char* name;
    bool existed;
    bool leavesAFile;  // the script leaves the package's scenario file beside it
    bool stays;
  } cases[] = {
      {"made for this install", false, false, false},
      {"there before", true, false, true},
      {"holds a file", false, true, true},
  };
  for (const auto& c : cases) {
    const std::wstring parent = dir_.File(Utils::ToWide(c.name, CP_UTF8)), folder = parent + L"\\parlomind";
    ASSERT_TRUE(Utils::CreateFolderTree(c.existed ? folder : parent)) << c.name;
    std::vector<Step> script = {{DL_CODE_START, 1.0}};
    if (c.leavesAFile) script.push_back({0, 0, L"exit 0\n"});
    script.push_back({DL_CODE_FAIL, 0, L"LibCurl", 28});
    MakeChain({script});
    StartIn(folder);
    ASSERT_TRUE(journal_.WaitFor("W1004")) << c.name;
    chain_.reset();  // the clean-up after the report is done
    EXPECT_EQ(c.stays, FileExists(folder)) << c.name;
    EXPECT_TRUE(FileExists(parent)) << c.name << ": above the folder";
    journal_.Clear();
  }
}

// What another program trying to change the package gets: the system's
// error for deleting it and for opening it to write, 0 where it succeeded.
struct Tampering {
  DWORD deleteError = 0;
  DWORD writeError = 0;
};
Tampering TryToChange(const std::wstring& path) {
  Tampering t;
  if (!DeleteFileW(path.c_str())) t.deleteError = GetLastError();
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (writer == INVALID_HANDLE_VALUE)
    t.writeError = GetLastError();
  else
    CloseHandle(writer);
  return t;
}

// The package that runs is the package that was checked: from the check on,
// when the download reports success and when the package run begins (the
// last report before its start), nobody can delete the package or write to
// it; it still starts, and it is deleted after its run, started or not.
TEST_F(Chain, TheCheckedPackageCannotBeChangedUntilItStarts) {
  const struct {
    const char* what;
    std::wstring extraArguments;  // too long a command line: the package cannot be started
    int32_t end;
    double endValue;
  } cases[] = {
      {"the package runs", L"", IST_CODE_SUCCESS, 0.0},
      {"the package cannot be started", std::wstring(ChildProcess::kCommandLineCapacity, L'x'), IST_CODE_FAIL, 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    packageArguments_ = c.extraArguments;
    const std::wstring folder = dir_.File(c.end == IST_CODE_SUCCESS ? L"Runs" : L"CannotStart");
    Tampering atSuccess, atRunStart;
    onReport_ = [&](int32_t code, double) {
      if (code == DL_CODE_SUCCESS) atSuccess = TryToChange(PackagePath());
      if (code == IST_CODE_START) atRunStart = TryToChange(PackagePath());
    };
    MakeChain({{{DL_CODE_START, 1.0},
                {0, 0, L"write State=Success\\n\n"},
                {kCheckPackage},
                {DL_CODE_SUCCESS, 0, L"LibCurl"}}});
    StartIn(folder);
    chain_.reset();  // waits for the download and the package run
    onReport_ = nullptr;
    packageArguments_.clear();

    EXPECT_EQ(1u, journal_.Count("accepted"));
    const DWORD refused = ERROR_SHARING_VIOLATION;
    EXPECT_EQ(refused, atSuccess.deleteError) << "deleting, on the download's success";
    EXPECT_EQ(refused, atSuccess.writeError) << "writing, on the download's success";
    EXPECT_EQ(refused, atRunStart.deleteError) << "deleting, as the run begins";
    EXPECT_EQ(refused, atRunStart.writeError) << "writing, as the run begins";
    const std::vector<Report> reports = journal_.Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(c.end, reports.back().code);
    EXPECT_EQ(c.endValue, reports.back().value);
    if (c.end == IST_CODE_SUCCESS) {
      EXPECT_FALSE(ReadRecordCommandLine(PackagePath()).empty()) << "it ran";
    }
    EXPECT_FALSE(FileExists(PackagePath())) << "let go, and deleted, after its run";
    journal_.Clear();
  }
}

class ChainWithOldVersion : public Chain {
 protected:
  void SetUp() override {
    Chain::SetUp();
    temp_ = Utils::GetInstallerTempFolder();
    ASSERT_FALSE(temp_.empty());
    copy_ = temp_ + L"\\" + kOldUninstallerCopyName;
    old_ = dir_.File(L"Old");
    CreateDirectoryW(old_.c_str(), nullptr);
    ASSERT_TRUE(CopyFileTo(BinDir() + L"\\stand_in_uninstaller.exe", old_ + L"\\uninst.ep"));
  }
  void TearDown() override {
    Chain::TearDown();
    DeleteFileW((copy_ + L".scenario").c_str());
    DeleteFileW((copy_ + L".record").c_str());
  }
  void Scenario(const char* text) { ASSERT_TRUE(WriteFileBytes(copy_ + L".scenario", text)); }
  std::wstring temp_, copy_, old_;
};

TEST_F(ChainWithOldVersion, RemovalRunsTheCopyThenTheDownload) {
  Scenario("write Progress=0.5\\nState=Success\\n\n");
  MakeChain({{{DL_CODE_START, 1.0}, {DL_CODE_FAIL, 0, L"LibCurl", 7}}});
  StartIn(dir_.File(L"New"), old_ + L"\\uninst.ep", old_);
  ASSERT_TRUE(journal_.WaitFor("W1004"));
  chain_.reset();
  const std::vector<std::string> expected = {"W5002", "W5002", "W5003", "start", "W1001", "W1004"};
  EXPECT_EQ(expected, journal_.Events());
  const std::wstring cmd = ReadRecordCommandLine(copy_);
  EXPECT_EQ(0u, cmd.find(copy_ + L" /S -adminact=")) << Utils::ToNarrow(cmd, CP_UTF8);
  EXPECT_NE(std::wstring::npos, cmd.find(L" -console=show _?=" + old_)) << Utils::ToNarrow(cmd, CP_UTF8);
  EXPECT_TRUE(FileExists(copy_)) << "the copy stays for the next removal to overwrite";
}

TEST_F(ChainWithOldVersion, FailedRemovalStopsTheChain) {
  struct Case {
    const char* scenario;
    int32_t code;
  } cases[] = {{"write State=Fail\\n\n", UNIST_CODE_ERROR}, {"write Error=boom\\n\n", UNIST_CODE_ERROR}};
  size_t seen = 0;
  for (const auto& c : cases) {
    Scenario(c.scenario);
    MakeChain({{{DL_CODE_START, 1.0}}});
    StartIn(dir_.File(L"New"), old_ + L"\\uninst.ep", old_);
    chain_.reset();  // waits for the uninstaller's run
    EXPECT_EQ(++seen, journal_.Count("W" + std::to_string(c.code))) << c.scenario;
    EXPECT_EQ(0u, journal_.Count("W5003")) << c.scenario;
    EXPECT_EQ(0u, journal_.Count("start")) << c.scenario;
  }
}

TEST_F(ChainWithOldVersion, InstallOverWaitsForTheRunningProduct) {
  Scenario("write State=Success\\n\n");
  installOverRunningProduct_ = true;
  STARTUPINFOW si = {sizeof(si)};
  PROCESS_INFORMATION pi = {};
  std::wstring product = Quote(BinDir() + L"\\parlomind.exe");
  ASSERT_TRUE(CreateProcessW(nullptr, product.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  for (int i = 0; i < 100 && !Utils::FindRunningProcess(L"parlomind.exe"); ++i) Sleep(20);
  ASSERT_NE(0u, Utils::FindRunningProcess(L"parlomind.exe"));
  std::thread closer([&] {
    Sleep(400);
    TerminateProcess(pi.hProcess, 0);
  });
  MakeChain({{}});
  StartIn(dir_.File(L"New"), old_ + L"\\uninst.ep", old_);
  EXPECT_EQ(0u, Utils::FindRunningProcess(L"parlomind.exe")) << "Start returns only once the product is gone";
  closer.join();
  CloseHandle(pi.hProcess);
  ASSERT_TRUE(journal_.WaitFor("start"));
}

}  // namespace
