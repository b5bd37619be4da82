// The single-stream downloader against the loopback test server: every row
// of its failure table, the retry budget with its pauses, the digest paths
// and the retry asked for (and answered) from inside the callback.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "download/curl_downloader.h"
#include "tests/download/test_server.h"
#include "tests/support/process.h"
#include "utils/log.h"

using namespace DownloadTest;
using TestSupport::TempDir;

namespace {

// This is the longest wait for the downloader's outcomes in the test that starts twice. It is used
// with WaitOutcome there.
constexpr DWORD kOutcomeTimeoutMs = 60000;

// Log lines of this process, for the per-attempt "CurlDownLoader Code=" line.
std::mutex g_logMutex;
// Holds every log line written while the sink is installed. It is shared with whichever thread
// logs, hence g_logMutex.
std::vector<std::wstring> g_logLines;
// The line is copied with its given length rather than read up to a null.
void CaptureLog(const wchar_t* line, size_t length) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_logLines.emplace_back(line, length);
}
// Counts the captured lines containing `needle` anywhere. This is how the tests count one log line
// per retried attempt.
int CountLogLines(const std::wstring& needle) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  int n = 0;
  for (const auto& l : g_logLines)
    if (l.find(needle) != std::wstring::npos) ++n;
  return n;
}

class CurlDownloaderTest : public ::testing::Test, public DownloadRun<CCurlDownloader> {
 protected:
  // The captured lines are cleared before the sink is installed, so each test starts counting from
  // zero.
  void SetUp() override {
    ASSERT_NE(0, Ports().http) << "the test server is not running";
    {
      std::lock_guard<std::mutex> lock(g_logMutex);
      g_logLines.clear();
    }
    Log::SetSink(&CaptureLog);
  }
  // The sink is detached so that later tests and teardown logging no longer write into g_logLines.
  void TearDown() override { Log::SetSink(nullptr); }
};

}  // namespace

TEST_F(CurlDownloaderTest, AnEmptyTargetFailsAtOnce) {
  // An empty target fails before any transfer. Both the START and FAIL events carry 1.0 and the
  // FAIL text is empty.
  target.clear();
  const auto events = Download(PackageUrl("id=" + UniqueId()));
  EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_FAIL}), Codes());
  ASSERT_EQ(2u, events.size());
  EXPECT_EQ(1.0, events[0].value);
  EXPECT_EQ(1.0, events[1].value);
  EXPECT_EQ(L"", events[1].text);
}

TEST_F(CurlDownloaderTest, ACorrectPackageSucceedsWithItsDigestChecked) {
  const std::string id = UniqueId();
  // The rate makes the 2 MiB transfer last over a second, which is long enough for progress to be
  // reported.
  const auto events = Download(PackageUrl("id=" + id + ",rate=1500000"));
  EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_SUCCESS}), Codes());
  EXPECT_EQ(kTagLibCurl, Find(events, DL_CODE_SUCCESS).text);
  EXPECT_EQ(0.0, Find(events, DL_CODE_SUCCESS).value);
  EXPECT_EQ(2 * 1048576, SizeOfFile(target));
  EXPECT_EQ(-1, SizeOfFile(target + L".part"));
  const auto progress = recorder->Progress();
  ASSERT_FALSE(progress.empty()) << "a transfer of over a second reports progress";
  for (double p : progress) {
    EXPECT_GT(p, 0.0);
    // Progress is reported as a fraction in (0, 1], not as a percent.
    EXPECT_LE(p, 1.0);
  }
}

// The budget of 12: a partial-file failure (18) costs 1, anything else 2;
// 500 ms between attempts, one log line per failed attempt that is retried.
TEST_F(CurlDownloaderTest, TheRetryBudget) {
  // Trace of the budget of 12. With err=404 each attempt costs 2, giving 6 attempts, of which 5
  // are retried and logged. With cuts at 1 each there are 12 attempts and 11 logged. In the mixed
  // case, four cuts cost 4 and the remaining 8 pay for four errors: 8 attempts, with 4 code-18
  // lines and 3 code-22 lines, since the last error is not retried.
  struct Case {
    const char* name;
    std::string options;
    size_t attempts;
    int32_t failCause;
    int code22Lines, code18Lines;
  } cases[] = {
      {"server errors", "err=404", 6, 22, 5, 0},
      {"partial transfers", "dropafter=65536", 12, 18, 0, 11},
      {"four partial, then errors", "dropafter=65536,dropaftern=1-4,err=500,errn=5-99", 8, 22, 3, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard<std::mutex> lock(g_logMutex);
      g_logLines.clear();
    }
    const std::string id = UniqueId();
    const auto events = Download(PackageUrl("id=" + id + "," + c.options));
    EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_FAIL}), Codes());
    const Event fail = Find(events, DL_CODE_FAIL);
    EXPECT_EQ(c.failCause, fail.cause);
    EXPECT_EQ(0.0, fail.value) << "the cause has a field of its own";
    EXPECT_EQ(kTagLibCurl, fail.text);

    const auto gets = Gets(RequestLog(id));
    ASSERT_EQ(c.attempts, gets.size());
    for (size_t i = 1; i < gets.size(); ++i)
      EXPECT_GE(gets[i].time - gets[i - 1].time, 0.45) << "pause before attempt " << i + 1;
    // Every attempt after a partial one resumes where the part file ends.
    int64_t onDisk = 0;
    for (size_t i = 0; i < gets.size(); ++i) {
      EXPECT_EQ(onDisk == 0 ? std::string() : "bytes=" + std::to_string(onDisk) + "-", gets[i].range) << i;
      // onDisk sums the bytes that 200 and 206 answers delivered. With dropafter=65536, the first
      // GET has no Range and sends 65536 bytes, so the second asks for "bytes=65536-".
      onDisk += gets[i].status == 206 || gets[i].status == 200 ? gets[i].sent : 0;
    }
    EXPECT_EQ(c.code22Lines, CountLogLines(L"CurlDownLoader Code=22"));
    EXPECT_EQ(c.code18Lines, CountLogLines(L"CurlDownLoader Code=18"));
  }
}

TEST_F(CurlDownloaderTest, AUrlWithoutADigestSkipsTheCheck) {
  for (const char* dg : {"none", "short", "long"}) {
    SCOPED_TRACE(dg);
    const auto events = Download(PackageUrl("id=" + UniqueId() + ",dg=" + dg));
    // A URL without a usable digest still succeeds, but a MESSAGE with kMsgCurlNoUrlMd5 comes
    // before the SUCCESS.
    EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_MESSAGE, DL_CODE_SUCCESS}), Codes());
    EXPECT_EQ(kMsgCurlNoUrlMd5, Find(events, DL_CODE_MESSAGE).text);
    EXPECT_EQ(0.0, Find(events, DL_CODE_MESSAGE).value);
    DeleteFileW(target.c_str());
  }
}

TEST_F(CurlDownloaderTest, DigestsInEitherCaseAndSha256AreChecked) {
  for (const char* dg : {"MD5", "sha256", "SHA256"}) {
    SCOPED_TRACE(dg);
    Download(PackageUrl("id=" + UniqueId() + ",dg=" + dg));
    EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_SUCCESS}), Codes());
    DeleteFileW(target.c_str());
  }
}

TEST_F(CurlDownloaderTest, AMismatchAsksForOneRetry) {
  const auto events = Download(PackageUrl("id=" + UniqueId() + ",dg=bad"));
  // The first mismatch ends in RETRY with cause 0 rather than FAIL. Without answerRetry the
  // recorder does not start again, so the codes stop there.
  EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_MESSAGE, DL_CODE_RETRY}), Codes());
  EXPECT_EQ(kMsgCurlMd5Mismatch, Find(events, DL_CODE_MESSAGE).text);
  EXPECT_EQ(0, Find(events, DL_CODE_RETRY).cause);
  EXPECT_EQ(kTagLibCurl, Find(events, DL_CODE_RETRY).text);
}

TEST_F(CurlDownloaderTest, ASecondMismatchFailsInsteadOfASecondRetry) {
  const std::string id = UniqueId();
  // With answerRetry the recorder starts the downloader again after RETRY, and the second mismatch
  // must then end in FAIL.
  const auto events = Download(PackageUrl("id=" + id + ",dg=bad"), /*answerRetry=*/true);
  EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_MESSAGE, DL_CODE_RETRY, DL_CODE_START, DL_CODE_MESSAGE,
                                  DL_CODE_FAIL}),
            Codes());
  EXPECT_EQ(0, Find(events, DL_CODE_FAIL).cause);
  EXPECT_EQ(kTagLibCurl, Find(events, DL_CODE_FAIL).text);
  // The retry downloads the whole file again with the URL resolved before.
  const auto log = RequestLog(id);
  const auto gets = Gets(log);
  ASSERT_EQ(2u, gets.size());
  EXPECT_EQ("", gets[1].range);
  for (const auto& q : log) {
    if (q.method == "HEAD") {
      // Every HEAD predates the first GET, so the retry reused the URL that was resolved the first
      // time.
      EXPECT_LT(q.time, gets[0].time) << "no second resolution";
    }
  }
}

TEST_F(CurlDownloaderTest, ARetryAfterACorruptBodySucceeds) {
  // The body is corrupted only on the first request. The retried download passes the sha256 check.
  const auto events = Download(PackageUrl("id=" + UniqueId() + ",dg=sha256,corrupt=1,corruptn=1"), true);
  EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_MESSAGE, DL_CODE_RETRY, DL_CODE_START, DL_CODE_SUCCESS}),
            Codes());
  EXPECT_EQ(2 * 1048576, SizeOfFile(target));
}

TEST_F(CurlDownloaderTest, AStalePartFileIsNotResumed) {
  // A 1000-byte part file left over from before must not be resumed. The single GET carries no
  // Range.
  ASSERT_TRUE(TestSupport::WriteFileBytes(target + L".part", std::string(1000, 'z')));
  const std::string id = UniqueId();
  Download(PackageUrl("id=" + id));
  EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_SUCCESS}), Codes());
  const auto gets = Gets(RequestLog(id));
  ASSERT_EQ(1u, gets.size());
  EXPECT_EQ("", gets[0].range);
}

TEST_F(CurlDownloaderTest, DestructionStopsAStalledTransfer) {
  const std::string id = UniqueId();
  // The downloader is built directly, not through Download, so that the test decides when it is
  // destroyed.
  downloader = std::make_unique<CCurlDownloader>(recorder->Callback(), PackageUrl("id=" + id + ",stall=60"), target);
  downloader->Start();
  // Wait until the transfer hangs on the silent server.
  for (int i = 0; i < 100 && Gets(RequestLog(id)).empty(); ++i) Sleep(50);
  ASSERT_EQ(1u, Gets(RequestLog(id)).size());
  const DWORD begin = GetTickCount();
  downloader.reset();
  // The server would stay silent for 60 s, so returning within 5 s shows that the destructor
  // interrupted the transfer.
  EXPECT_LT(GetTickCount() - begin, 5000u) << "the stop reached the transfer";
  EXPECT_EQ((std::vector<int32_t>{DL_CODE_START}), Codes()) << "no report once destruction began";
  // Destruction also removes the part file.
  EXPECT_EQ(-1, SizeOfFile(target + L".part"));
}

TEST_F(CurlDownloaderTest, AStartFromAnotherThreadWaitsForTheRunningWorker) {
  // Both runs complete one after the other; their reports never interleave.
  const std::string id = UniqueId();
  downloader = std::make_unique<CCurlDownloader>(recorder->Callback(), PackageUrl("id=" + id + ",rate=4000000"),
                                                 target);
  downloader->Start();
  downloader->Start();  // waits here for the first worker to end
  // WaitOutcome waits until the second outcome has been recorded, or until the timeout passes.
  EXPECT_TRUE(recorder->WaitOutcome(kOutcomeTimeoutMs, 2));
  downloader.reset();
  EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_SUCCESS, DL_CODE_START, DL_CODE_SUCCESS}), Codes());
  // Each run downloads the whole package, so there are two GETs.
  EXPECT_EQ(2u, Gets(RequestLog(id)).size());
}

// The real rule, once: a server that sends 1 KiB every 5 s for 70 s (more than
// twice the 30 s limit) and then the rest is slow but moving. It is never cut:
// one transfer, and the package arrives whole.
TEST_F(CurlDownloaderTest, ASlowServerThatKeepsSendingIsNotCut) {
  const std::string id = UniqueId();
  // The trickle alone lasts 70 s, so the default wait for the outcome is raised to 180 s.
  outcomeTimeoutMs = 180000;
  const DWORD begin = GetTickCount();
  Download(PackageUrl("id=" + id + ",size=1100000,trickle=1024:5:70"));
  EXPECT_GE(GetTickCount() - begin, 70000u);
  EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_SUCCESS}), Codes());
  EXPECT_EQ(1u, Gets(RequestLog(id)).size()) << "never abandoned";
  EXPECT_EQ(1100000, SizeOfFile(target));
}
