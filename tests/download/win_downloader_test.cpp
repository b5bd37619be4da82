// The system downloader: URL escaping, its three attempts one second apart,
// progress from the bind-status callback, that only the first Start runs,
// and that nothing unverified, cut short or stalled is handed over.
#include <gtest/gtest.h>

#include <memory>

#include "download/transfer_options.h"
#include "download/win_downloader.h"
#include "tests/download/test_server.h"
#include "tests/support/process.h"
#include "utils/com.h"

using namespace DownloadTest;
using TestSupport::TempDir;

namespace {

constexpr DWORD kOutcomeTimeoutMs = 60000;

struct ShortStallLimit {
  explicit ShortStallLimit(long seconds) { Download::SetStallSecondsForTests(seconds); }
  ~ShortStallLimit() { Download::SetStallSecondsForTests(0); }
};

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

class WinDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(0, Ports().http) << "the test server is not running"; }

  std::vector<Event> Run(const std::wstring& url) {
    auto downloader = std::make_unique<CWinDownloader>(recorder->Callback(), url, target);
    downloader->Start();
    EXPECT_TRUE(recorder->WaitOutcome(kOutcomeTimeoutMs));
    downloader.reset();
    return recorder->Events();
  }

  TempDir dir;
  std::wstring target = dir.File(L"pkg.exe");
  std::unique_ptr<Recorder> recorder = std::make_unique<Recorder>();
};

}  // namespace

TEST(EncodeUrl, EscapesSpacesAndEveryByteOutsidePrintableAscii) {
  struct Case {
    const wchar_t* url;
    const wchar_t* encoded;
  } cases[] = {
      {L"http://h/a b/包.exe", L"http://h/a+b/%E5%8C%85.exe"},
      {L"http://h/p?x=1&y=%41+z", L"http://h/p?x=1&y=%41+z"},  // reserved characters and escapes stay
      {L"http://h/\x7f\t", L"http://h/%7F%09"},
      {L"http://h/é", L"http://h/%C3%A9"},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.encoded, CWinDownloader::EncodeUrl(c.url)) << testing::PrintToString(c.url);
}

TEST(BindCallback, ReportsOnlyNotificationsWithAKnownSize) {
  Recorder recorder;
  const auto callback = CWinDownloader::CBindCallback::Create(INVALID_HANDLE_VALUE, recorder.Callback());
  ASSERT_TRUE(callback);
  EXPECT_EQ(S_OK, callback.Get()->OnProgress(10, 0, BINDSTATUS_DOWNLOADINGDATA, L""));
  EXPECT_EQ(S_OK, callback.Get()->OnProgress(1, 4, BINDSTATUS_DOWNLOADINGDATA, L""));
  EXPECT_EQ(S_OK, callback.Get()->OnProgress(0xFFFFFFFFu, 0xFFFFFFFFu, BINDSTATUS_ENDDOWNLOADDATA, L""));
  EXPECT_EQ((std::vector<double>{0.25, 1.0}), recorder.Progress());
  callback.Get()->Detach();  // the attempt is over
  EXPECT_EQ(E_ABORT, callback.Get()->OnProgress(2, 4, BINDSTATUS_DOWNLOADINGDATA, L""));
  EXPECT_EQ(2u, recorder.Progress().size());

  BINDINFO info = {};
  info.cbSize = sizeof(info);
  DWORD flags = 0;
  callback.Get()->GetBindInfo(&flags, &info);
  EXPECT_EQ(65001u, info.dwCodePage);
}

TEST(BindCallback, KeepsTheLatestRedirectAndTheAnnouncedLength) {
  const auto owner = CWinDownloader::CBindCallback::Create(INVALID_HANDLE_VALUE, nullptr);
  ASSERT_TRUE(owner);
  CWinDownloader::CBindCallback& callback = *owner.Get();
  EXPECT_EQ(L"", callback.RedirectUrl());
  callback.OnProgress(0, 0, BINDSTATUS_REDIRECTING, L"http://h/a/pkg.exe");
  callback.OnProgress(0, 0, BINDSTATUS_REDIRECTING, L"http://h/0123/pkg.exe");
  callback.OnProgress(0, 0, BINDSTATUS_CONNECTING, L"127.0.0.1");
  EXPECT_EQ(L"http://h/0123/pkg.exe", callback.RedirectUrl());

  struct Case {
    const wchar_t* headers;
    int64_t length;
  } cases[] = {
      {L"HTTP/1.1 200 OK\r\nContent-Length: 3000000\r\nServer: x\r\n\r\n", 3000000},
      {L"HTTP/1.1 200 OK\r\ncontent-length:12\r\n", 12},
      {L"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 12\r\n", -1},  // decoded: another length
      {L"HTTP/1.1 200 OK\r\nContent-Length: 12x\r\n", -1},
      {L"HTTP/1.1 200 OK\r\nX-Content-Length: 12\r\n", -1},
      {nullptr, -1},
  };
  for (const auto& c : cases) {
    callback.BeginningTransaction(L"http://h/", nullptr, 0, nullptr);
    callback.OnResponse(200, c.headers, nullptr, nullptr);
    EXPECT_EQ(c.length, callback.AnnouncedLength()) << testing::PrintToString(c.headers ? c.headers : L"(null)");
  }
  callback.Detach();
}

TEST_F(WinDownloaderTest, DownloadsThePackage) {
  const std::string id = UniqueId();
  const auto events = Run(PackageUrl("id=" + id + ",size=3000000,rate=2000000"));
  EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_SUCCESS}), recorder->Codes());
  EXPECT_EQ(kTagUrlDownload, Find(events, DL_CODE_SUCCESS).text);
  EXPECT_EQ(1.0, Find(events, DL_CODE_START).value);
  EXPECT_EQ(3000000, SizeOfFile(target));
  const auto gets = Gets(RequestLog(id));
  ASSERT_EQ(1u, gets.size());
  EXPECT_EQ(gets[0].path.substr(gets[0].path.rfind('/') + 1), "pkg.exe");
  const std::string digest = gets[0].path.substr(0, gets[0].path.rfind('/'));
  EXPECT_EQ(digest.substr(digest.rfind('/') + 1), Md5OfFile(target));
  const auto progress = recorder->Progress();
  ASSERT_FALSE(progress.empty());
  for (double p : progress) {
    EXPECT_GE(p, 0.0);
    EXPECT_LE(p, 1.0);
  }
}

TEST_F(WinDownloaderTest, TheUrlReachesTheServerEscaped) {
  const std::string id = UniqueId();
  Run(PackageUrl("id=" + id + ",size=1000", L"my setup 包.exe"));
  EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_SUCCESS}), recorder->Codes());
  const auto log = RequestLog(id);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ("/go/id=" + id + ",size=1000/my+setup+%E5%8C%85.exe", log[0].path);
}

TEST_F(WinDownloaderTest, ThreeFailedAttemptsOneSecondApart) {
  const std::string id = UniqueId();
  const DWORD begin = GetTickCount();
  const auto events = Run(PackageUrl("id=" + id + ",err=500"));
  const DWORD elapsed = GetTickCount() - begin;
  EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_FAIL}), recorder->Codes());
  const Event fail = Find(events, DL_CODE_FAIL);
  EXPECT_LT(fail.cause, 0) << "a failing HRESULT, as a signed number";
  EXPECT_EQ(0.0, fail.value) << "the cause has a field of its own";
  EXPECT_EQ(kTagUrlDownload, fail.text);
  const auto gets = Gets(RequestLog(id));
  ASSERT_EQ(3u, gets.size());
  for (size_t i = 1; i < gets.size(); ++i) EXPECT_GE(gets[i].time - gets[i - 1].time, 0.95) << i;
  EXPECT_GE(elapsed, 2900u) << "a pause follows every failed attempt, the last one too";
}

TEST_F(WinDownloaderTest, OnlyTheFirstStartRuns) {
  const std::string id = UniqueId();
  auto downloader = std::make_unique<CWinDownloader>(recorder->Callback(), PackageUrl("id=" + id + ",size=1000"),
                                                     target);
  downloader->Start();
  downloader->Start();
  ASSERT_TRUE(recorder->WaitOutcome(kOutcomeTimeoutMs));
  downloader->Start();
  downloader.reset();
  EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_SUCCESS}), recorder->Codes());
  EXPECT_EQ(1u, Gets(RequestLog(id)).size());
}

TEST_F(WinDownloaderTest, AnEmptyTargetFailsAtOnce) {
  target.clear();
  const auto events = Run(PackageUrl("id=" + UniqueId()));
  EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_FAIL}), recorder->Codes());
  EXPECT_EQ(1.0, Find(events, DL_CODE_FAIL).value);
  EXPECT_EQ(0, Find(events, DL_CODE_FAIL).cause) << "no call failed";
  EXPECT_EQ(L"", Find(events, DL_CODE_FAIL).text);
}

TEST_F(WinDownloaderTest, DestructionCancelsARunningDownload) {
  const std::string id = UniqueId();
  auto downloader = std::make_unique<CWinDownloader>(
      recorder->Callback(), PackageUrl("id=" + id + ",size=20000000,rate=1000000"), target);
  downloader->Start();
  for (int i = 0; i < 100 && Gets(RequestLog(id)).empty(); ++i) Sleep(50);
  Sleep(500);
  const DWORD begin = GetTickCount();
  downloader.reset();
  EXPECT_LT(GetTickCount() - begin, 8000u);
  for (const auto code : recorder->Codes()) EXPECT_NE(DL_CODE_SUCCESS, code);
}

TEST(WinDownloader, DestroyedWithoutStartDoesNotWait) {
  Recorder recorder;
  { CWinDownloader downloader(recorder.Callback(), L"http://127.0.0.1:9/x/pkg.exe", L"C:\\nowhere\\pkg.exe"); }
  EXPECT_TRUE(recorder.Events().empty());
}

// The digest comes from the final URL: the redirect's address when the moniker
// followed one, else the URL as given. A file that fails it is deleted, all
// three attempts fail, and the first failure is what DL_CODE_FAIL carries.
TEST_F(WinDownloaderTest, TheFileIsCheckedAgainstTheFinalUrlsDigest) {
  struct Case {
    std::string options;  // a /go/ URL redirects to the digest chosen here
    bool direct;          // a /s/ URL with a wrong digest, no redirect
    int32_t outcome;
    const wchar_t* message;  // DL_CODE_MESSAGE text, or null for none
  } cases[] = {
      {"dg=md5", false, DL_CODE_SUCCESS, nullptr},
      {"dg=MD5", false, DL_CODE_SUCCESS, nullptr},
      {"dg=sha256", false, DL_CODE_SUCCESS, nullptr},
      {"dg=SHA256", false, DL_CODE_SUCCESS, nullptr},
      {"dg=none", false, DL_CODE_SUCCESS, kMsgUrlDownloadNoUrlMd5},
      {"dg=bad", false, DL_CODE_FAIL, kMsgUrlDownloadMd5Mismatch},
      {"corrupt=1", false, DL_CODE_FAIL, kMsgUrlDownloadMd5Mismatch},
      {"", true, DL_CODE_FAIL, kMsgUrlDownloadMd5Mismatch},
  };
  for (const auto& c : cases) {
    const std::string id = UniqueId();
    const std::string options = "id=" + id + ",size=300000" + (c.options.empty() ? "" : "," + c.options);
    const std::wstring url = c.direct ? HttpUrl(L"/s/" + Wide(options) + L"/" + std::wstring(32, L'0') + L"/pkg.exe")
                                      : PackageUrl(options);
    recorder = std::make_unique<Recorder>();
    const auto events = Run(url);
    const std::string label = options + (c.direct ? " direct" : "");
    ASSERT_TRUE(Find(events, c.outcome).code) << label;
    EXPECT_EQ(c.message ? c.message : L"", Find(events, DL_CODE_MESSAGE).text) << label;
    if (c.outcome == DL_CODE_SUCCESS) {
      EXPECT_EQ(300000, SizeOfFile(target)) << label;
      EXPECT_EQ(1u, Gets(RequestLog(id)).size()) << label;
    } else {
      EXPECT_EQ(CWinDownloader::kDigestMismatch, Find(events, DL_CODE_FAIL).cause) << label;
      EXPECT_EQ(-1, SizeOfFile(target)) << label << ": a file that failed is never left behind";
      EXPECT_EQ(3u, Gets(RequestLog(id)).size()) << label;
    }
  }
}

// A body cut short on the first attempt is no success, even without a digest
// to catch it: the next attempt fetches it whole.
TEST_F(WinDownloaderTest, ABodyCutShortIsFetchedAgain) {
  for (const char* digest : {"dg=md5", "dg=none"}) {
    const std::string id = UniqueId();
    recorder = std::make_unique<Recorder>();
    Run(PackageUrl("id=" + id + ",size=3000000,dropafter=100000,dropaftern=1," + digest));
    EXPECT_EQ(DL_CODE_SUCCESS, recorder->Codes().back()) << digest;
    EXPECT_EQ(3000000, SizeOfFile(target)) << digest;
    const auto gets = Gets(RequestLog(id));
    ASSERT_EQ(2u, gets.size()) << digest;
    EXPECT_EQ(100000, gets[0].sent) << digest;
  }
}

// An aborted bind that does not stop within its grace can still deliver
// notifications once the next attempt has begun. Here the first attempt's
// body is cut short; while the second attempt's bind runs, the first
// attempt's callback receives late data, progress and its stop. None of it
// may reach the second attempt: its file, its stop or the reports. The late
// callback stays usable while someone holds it, even after the downloader
// is gone, and answers E_ABORT, which tells a bind to stop.
TEST_F(WinDownloaderTest, LateNotificationsOfAnEarlierAttemptDoNotReachTheNext) {
  const std::string id = UniqueId();
  auto downloader = std::make_unique<CWinDownloader>(
      recorder->Callback(), PackageUrl("id=" + id + ",size=300000,dropafter=100000,dropaftern=1"), target);
  Utils::UniqueCom<IBindStatusCallback> first;
  int binds = 0;
  HRESULT lateData = S_OK, lateProgress = S_OK;
  downloader->ObserveBindsForTests([&](IBindStatusCallback* callback) {
    if (++binds == 1) {
      callback->AddRef();  // held, as the moniker of a bind that will not stop holds it
      first.Reset(callback);
      return;
    }
    if (binds != 2 || !first) return;
    Utils::UniqueCom<IStream> stream;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()));
    const std::string junk(4096, 'x');
    ULONG done = 0;
    ASSERT_EQ(S_OK, stream.Get()->Write(junk.data(), static_cast<ULONG>(junk.size()), &done));
    ASSERT_EQ(S_OK, stream.Get()->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr));
    FORMATETC format = {};
    STGMEDIUM medium = {};
    medium.tymed = TYMED_ISTREAM;
    medium.pstm = stream.Get();
    lateData = first.Get()->OnDataAvailable(BSCF_LASTDATANOTIFICATION, done, &format, &medium);
    lateProgress = first.Get()->OnProgress(1, 2, BINDSTATUS_DOWNLOADINGDATA, L"");
    first.Get()->OnStopBinding(E_ABORT, nullptr);
  });
  downloader->Start();
  ASSERT_TRUE(recorder->WaitOutcome(kOutcomeTimeoutMs));
  downloader.reset();

  EXPECT_EQ(E_ABORT, lateData);
  EXPECT_EQ(E_ABORT, lateProgress);
  EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_SUCCESS}), recorder->Codes());
  EXPECT_EQ(300000, SizeOfFile(target));
  ASSERT_EQ(2u, Gets(RequestLog(id)).size()) << "the second attempt was not disturbed";
  EXPECT_EQ(2, binds);

  // The downloader is gone; the callback it handed out is not.
  ASSERT_TRUE(first);
  const size_t reports = recorder->Events().size();
  EXPECT_EQ(E_ABORT, first.Get()->OnProgress(2, 2, BINDSTATUS_DOWNLOADINGDATA, L""));
  EXPECT_EQ(reports, recorder->Events().size());
  first.Reset();
}

// A server that holds the connection silent after the first bytes: each
// attempt is abandoned once the stall limit (shortened here to 2 s) passes
// without a sign of life, and the downloader ends with DL_CODE_FAIL.
TEST_F(WinDownloaderTest, ASilentServerIsAbandonedAfterEachAttempt) {
  const ShortStallLimit limit(2);
  const std::string id = UniqueId();
  const DWORD begin = GetTickCount();
  const auto events = Run(PackageUrl("id=" + id + ",size=3000000,holdafter=100000"));
  const DWORD elapsed = GetTickCount() - begin;
  EXPECT_EQ(DL_CODE_FAIL, recorder->Codes().back());
  EXPECT_EQ(CWinDownloader::kStalled, Find(events, DL_CODE_FAIL).cause);
  EXPECT_EQ(3u, Gets(RequestLog(id)).size());
  EXPECT_EQ(-1, SizeOfFile(target));
  // Three times the limit and the pauses, and not much more.
  EXPECT_GE(elapsed, 3u * 2000u + 3u * 1000u - 500u);
  EXPECT_LT(elapsed, 3u * (2000u + 1000u) + 10000u);
}

// A slow server that keeps sending (512 bytes every second for 5 s, under a
// limit shortened to 2 s) is never cut.
TEST_F(WinDownloaderTest, ASlowServerThatKeepsSendingIsNotCut) {
  const ShortStallLimit limit(2);
  const std::string id = UniqueId();
  const DWORD begin = GetTickCount();
  Run(PackageUrl("id=" + id + ",size=300000,trickle=512:1:5"));
  EXPECT_GE(GetTickCount() - begin, 5000u);
  EXPECT_EQ((std::vector<int32_t>{DL_CODE_START, DL_CODE_SUCCESS}), recorder->Codes());
  EXPECT_EQ(1u, Gets(RequestLog(id)).size());
  EXPECT_EQ(300000, SizeOfFile(target));
}
