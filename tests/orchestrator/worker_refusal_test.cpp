// A worker thread the system refuses: every stage still ends with its failure
// report instead of leaving its owner waiting, and -silent ends with the exit
// code of that stage.
#include <gtest/gtest.h>

#include <process.h>

#include <atomic>
#include <functional>

#include "app/command_line.h"
#include "app/install_location.h"
#include "app/settings.h"
#include "app/silent_install.h"
#include "download/curl_downloader.h"
#include "download/mt_curl_downloader.h"
#include "download/win_downloader.h"
#include "install/installer.h"
#include "install/uninstaller.h"
#include "tests/download/test_server.h"
#include "tests/support/process.h"
#include "utils/thread.h"

using namespace DownloadTest;
using TestSupport::TempDir;

namespace {

// Threads granted before the factory starts refusing.
std::atomic<int> g_granted{0};

uintptr_t RefuseAfterGrants(unsigned(__stdcall* entry)(void*), void* argument, unsigned* id) {
  if (g_granted.fetch_sub(1) > 0) return _beginthreadex(nullptr, 0, entry, argument, CREATE_SUSPENDED, id);
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return 0;
}

class RefusingFactory {
 public:
  explicit RefusingFactory(int grants) {
    g_granted = grants;
    Utils::SetThreadFactoryForTests(&RefuseAfterGrants);
  }
  ~RefusingFactory() { Utils::SetThreadFactoryForTests(nullptr); }
};

const int32_t kRefusedCause = static_cast<int32_t>(HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY));

TEST(WorkerRefused, EveryWorkerEndsWithItsStagesFailureReport) {
  TempDir dir;
  const std::wstring target = dir.File(L"pkg.exe");
  const std::wstring url = L"http://127.0.0.1:9/0123456789abcdef0123456789abcdef/pkg.exe";
  struct Case {
    const char* worker;
    std::function<void(StageCallback)> run;  // makes the owner, starts it, ends it
    int32_t code;
    double value;
    int32_t cause;
  } cases[] = {
      {"single-stream download", [&](StageCallback cb) { CCurlDownloader(cb, url, target).Start(); }, DL_CODE_FAIL,
       0.0, kRefusedCause},
      {"two-part download", [&](StageCallback cb) { CMTCurlDownloader(cb, url, target).Start(); }, DL_CODE_FAIL,
       0.0, kRefusedCause},
      {"system download", [&](StageCallback cb) { CWinDownloader(cb, url, target).Start(); }, DL_CODE_FAIL,
       0.0, kRefusedCause},
      {"package run",
       [&](StageCallback cb) { CInstaller(cb, L"\"" + target + L"\"").Start(); },
       IST_CODE_FAIL, 2.0, 0},
      {"removal", [&](StageCallback cb) { UnInstaller(cb, target, dir.Path()).Start(); }, UNIST_CODE_ERROR, 0.0, 0},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    {
      const RefusingFactory refusing(0);
      c.run(recorder.Callback());
    }
    const auto events = recorder.Events();
    ASSERT_EQ(1u, events.size()) << c.worker << ": the failure report and nothing else";
    EXPECT_EQ(c.code, events[0].code) << c.worker;
    EXPECT_EQ(c.value, events[0].value) << c.worker;
    EXPECT_EQ(c.cause, events[0].cause) << c.worker;
  }
}

// The two-part downloader gets its own worker, but neither part threads nor
// the finishing thread: the worker finishes the attempt itself (failed
// parts), the retry finds no worker, and the outcome is DL_CODE_FAIL.
TEST(WorkerRefused, TwoPartDownloadWithoutPartOrFinishingThreadsStillEnds) {
  ASSERT_NE(0, Ports().http) << "the test server is not running";
  DownloadRun<CMTCurlDownloader> run;
  run.outcomeTimeoutMs = 30000;
  std::vector<Event> events;
  {
    const RefusingFactory refusing(1);
    events = run.Download(PackageUrl("id=" + UniqueId() + ",size=300000"), /*answerRetry=*/true);
  }
  EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_RETRY, DL_CODE_FAIL}), run.Codes());
  EXPECT_EQ(kRefusedCause, Find(events, DL_CODE_FAIL).cause);
}

// -silent with no thread to be had: the download stage fails (2); with an
// older version registered, its removal does (4).
TEST(WorkerRefused, SilentInstallEndsWithTheStagesExitCode) {
  struct Case {
    bool oldVersion;
    int exitCode;
  } cases[] = {{false, 2}, {true, 4}};
  for (const auto& c : cases) {
    TempDir dir;
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
    if (c.oldVersion) {
      const std::wstring old = dir.File(L"old");
      ASSERT_TRUE(CreateDirectoryW(old.c_str(), nullptr));
      ASSERT_TRUE(TestSupport::WriteFileBytes(old + L"\\uninst.ep", "an old uninstaller"));
      ASSERT_TRUE(InstallLocation().WriteRegistryString(L"InstallPath", old));
    }
    g_settings.isCheckNet = false;
    g_settings.SetDownloadUrl(L"http://127.0.0.1:9/0123456789abcdef0123456789abcdef/pkg.exe");
    const CommandLineOptions options =
        CommandLineOptions::Parse(L"x -silent -installdir=" + TestSupport::Quote(dir.File(L"new")));
    int exitCode = -100;
    {
      const RefusingFactory refusing(0);
      exitCode = RunSilentInstall(options);
    }
    EXPECT_EQ(c.exitCode, exitCode) << (c.oldVersion ? "with an old version" : "first install");
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
}

}  // namespace
