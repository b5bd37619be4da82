// The HTTP client of the single-stream downloader against the loopback test
// server: resolution behind redirects, the 1 MiB floor, the part file and its
// resume, failures, content decoding and progress.
#include <gtest/gtest.h>

#include <ctime>
#include <mutex>

#include "download/curl_client.h"
#include "download/curl_handle.h"
#include "download/transfer_options.h"
#include "tests/download/test_server.h"
#include "tests/support/process.h"
#include "utils/text.h"

using namespace DownloadTest;
using TestSupport::TempDir;

namespace {

std::string DigestOf(const std::string& realUrl) {
  const size_t a = realUrl.rfind('/');
  const size_t b = realUrl.rfind('/', a - 1);
  return realUrl.substr(b + 1, a - b - 1);
}

// Collects every progress report with the calendar second it arrived in. The mutex guards
// `reports` against the test reading it while Sink may still be appending.
struct ProgressLog {
  std::mutex mutex;
  std::vector<std::pair<double, int64_t>> reports;  // percent, calendar second
  static void Sink(void* owner, double, double reserved, double percent) {
    auto* self = static_cast<ProgressLog*>(owner);
    std::lock_guard<std::mutex> lock(self->mutex);
    // Every report must pass 0 in the middle argument. Only the percent is compared.
    EXPECT_EQ(0.0, reserved);
    self->reports.emplace_back(percent, static_cast<int64_t>(time(nullptr)));
  }
};

class CurlClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(0, Ports().http) << "the test server is not running"; }
  TempDir dir;
  // `target` is built from `dir`, so `dir` must stay declared first and be constructed before it.
  std::wstring target = dir.File(L"pkg.exe");
};

}  // namespace

TEST_F(CurlClientTest, TheLengthFloorIsOneMebibyte) {
  struct Case {
    int64_t size;
    int result;
  } cases[] = {{1048575, CurlClient::kBadLength}, {1048576, 0}, {1048577, 0}};
  for (const auto& c : cases) {
    const std::string id = UniqueId();
    {
      CurlClient client(PackageUrl("id=" + id + ",size=" + std::to_string(c.size)), target, nullptr);
      EXPECT_EQ(c.result, client.Start()) << c.size;
      if (c.result == CurlClient::kBadLength) {
        EXPECT_EQ(-1, SizeOfFile(client.GetFilePath(true))) << "no part file for a refused length";
        EXPECT_EQ(-1, SizeOfFile(target));
        // A refused length leaves no part file, no target and no GET in the request log, so the
        // length is judged before any body request.
        EXPECT_TRUE(Gets(RequestLog(id)).empty());
      } else {
        EXPECT_EQ(c.size, SizeOfFile(target));
        EXPECT_EQ(DigestOf(client.RealUrl()), Md5OfFile(target));
        // On success the part file has been renamed to the target, so only the target exists.
        EXPECT_EQ(-1, SizeOfFile(client.GetFilePath(true))) << "the part file was renamed";
      }
    }
    DeleteFileW(target.c_str());
  }
}

TEST_F(CurlClientTest, ResolvesTheFinalUrlAndSendsTheTransferHeaders) {
  const std::string id = UniqueId();
  CurlClient client(PackageUrl("id=" + id + ",hops=2"), target, nullptr);
  ASSERT_EQ(0, client.Start());
  EXPECT_NE(std::string::npos, client.RealUrl().find("/s/id=" + id));
  EXPECT_EQ(32u, DigestOf(client.RealUrl()).size());
  // FileLength returns a double. The package's default size is 2 MiB.
  EXPECT_EQ(2.0 * 1048576, client.FileLength());

  const auto gets = Gets(RequestLog(id));
  ASSERT_EQ(1u, gets.size());
  // The first GET carries no Range header because no part file existed yet.
  EXPECT_EQ("", gets[0].range);
  EXPECT_EQ("keep-alive", gets[0].connection);
  EXPECT_EQ("gzip, deflate", gets[0].acceptEncoding);
}

TEST_F(CurlClientTest, ASecondStartResumesThePartFileAndSkipsResolution) {
  const std::string id = UniqueId();
  // The server cuts the first body at 1,000,000 bytes, leaving exactly that many bytes in the part
  // file.
  CurlClient client(PackageUrl("id=" + id + ",dropat=1000000,dropatn=1"), target, nullptr);
  EXPECT_EQ(CURLE_PARTIAL_FILE, client.Start());
  EXPECT_EQ(1000000, SizeOfFile(client.GetFilePath(true)));
  // ResumeOffset stays 0 on a Start that found no part file.
  EXPECT_EQ(0, client.ResumeOffset());
  const size_t requestsAfterFirst = RequestLog(id).size();

  ASSERT_EQ(0, client.Start());
  EXPECT_EQ(1000000, client.ResumeOffset());
  EXPECT_EQ(DigestOf(client.RealUrl()), Md5OfFile(target));

  const auto log = RequestLog(id);
  // The second Start reuses the URL resolved by the first and sends one ranged GET, answered 206
  // from byte 1,000,000.
  ASSERT_EQ(requestsAfterFirst + 1, log.size()) << "the second Start sends only the resumed GET";
  EXPECT_EQ("GET", log.back().method);
  EXPECT_EQ("bytes=1000000-", log.back().range);
  EXPECT_EQ(206, log.back().status);
}

TEST_F(CurlClientTest, FailuresKeepThePartFile) {
  const std::string id = UniqueId();
  CurlClient client(PackageUrl("id=" + id + ",err=404"), target, nullptr);
  EXPECT_EQ(CURLE_HTTP_RETURNED_ERROR, client.Start());
  // A 404 still leaves an empty part file, and the target is never created.
  EXPECT_EQ(0, SizeOfFile(client.GetFilePath(true)));
  EXPECT_EQ(-1, SizeOfFile(target));

  CurlClient noLength(PackageUrl("id=" + id + "b,nolength=1"), dir.File(L"b.exe"), nullptr);
  // An answer without a length is treated the same as a length below the floor.
  EXPECT_EQ(CurlClient::kBadLength, noLength.Start());

  CurlClient headRefused(PackageUrl("id=" + id + "c,headerr=500"), dir.File(L"c.exe"), nullptr);
  EXPECT_EQ(CurlClient::kBadLength, headRefused.Start()) << "the length of an error answer is not the file's";
}

TEST_F(CurlClientTest, AFinishedTransferThatCannotTakeTheTargetNameIsAWriteError) {
  // A directory at the target path makes the rename of the finished part file fail.
  ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));  // a folder where the package should go
  CurlClient client(PackageUrl("id=" + UniqueId()), target, nullptr);
  EXPECT_EQ(CURLE_WRITE_ERROR, client.Start());
  EXPECT_EQ(2 * 1024 * 1024, SizeOfFile(client.GetFilePath(true))) << "the data stays in the part file";
  RemoveDirectoryW(target.c_str());
}

TEST_F(CurlClientTest, TheDestructorDeletesThePartFile) {
  std::wstring part;
  {
    CurlClient client(PackageUrl("id=" + UniqueId() + ",err=500"), target, nullptr);
    part = client.GetFilePath(true);
    // The part file is always the target path with ".part" appended. GetFilePath(false) gives the
    // target itself.
    EXPECT_EQ(target + L".part", part);
    EXPECT_EQ(target, client.GetFilePath(false));
    EXPECT_EQ(CURLE_HTTP_RETURNED_ERROR, client.Start());
    EXPECT_EQ(0, SizeOfFile(part));
  }
  // The part file that was left by the failed Start is gone once the client is destroyed.
  EXPECT_EQ(-1, SizeOfFile(part));
}

TEST_F(CurlClientTest, AGzipBodyIsStoredDecoded) {
  const std::string id = UniqueId();
  CurlClient client(PackageUrl("id=" + id + ",gzip=1"), target, nullptr);
  ASSERT_EQ(0, client.Start());
  EXPECT_EQ(2 * 1048576, SizeOfFile(target));
  EXPECT_EQ(DigestOf(client.RealUrl()), Md5OfFile(target));
  const auto gets = Gets(RequestLog(id));
  ASSERT_EQ(1u, gets.size());
  EXPECT_EQ("gzip", gets[0].encoding) << "the server really sent it compressed";
}

// A compressed answer is stored decoded, so the part file counts bytes of the
// file itself. Resuming it must ask for the file uncompressed: the same range
// of the compressed body holds other bytes.
TEST_F(CurlClientTest, AResumeAfterACompressedAnswerAsksForTheUncompressedFile) {
  const std::string id = UniqueId();
  CurlClient client(PackageUrl("id=" + id + ",gzip=entity,dropafter=1000000,dropaftern=1"), target, nullptr);
  // Only some failure is required here. The exact code of a cut compressed body is not pinned
  // down.
  EXPECT_NE(0, client.Start());
  const int64_t kept = SizeOfFile(client.GetFilePath(true));
  ASSERT_GT(kept, 0);

  ASSERT_EQ(0, client.Start());
  EXPECT_EQ(kept, client.ResumeOffset());
  EXPECT_EQ(DigestOf(client.RealUrl()), Md5OfFile(target));
  const auto gets = Gets(RequestLog(id));
  ASSERT_EQ(2u, gets.size());
  EXPECT_EQ("gzip, deflate", gets[0].acceptEncoding);
  EXPECT_EQ("gzip", gets[0].encoding) << "the first answer really was compressed";
  EXPECT_EQ("bytes=" + std::to_string(kept) + "-", gets[1].range);
  // The resumed GET asks for "identity", and its answer comes back with no Content-Encoding, so
  // the range counts bytes of the file itself.
  EXPECT_EQ("identity", gets[1].acceptEncoding);
  EXPECT_EQ("", gets[1].encoding);
}

TEST_F(CurlClientTest, UnresolvableUrlsComeBackUnchanged) {
  // Nothing answers on loopback port 9 in this test. Resolution therefore returns the URL
  // unchanged, and the length comes back as -1.0.
  CurlClient client(L"http://127.0.0.1:9/x/pkg.exe", target, nullptr);
  EXPECT_EQ("http://127.0.0.1:9/x/pkg.exe", client.GetRealUrl_Str("http://127.0.0.1:9/x/pkg.exe"));
  EXPECT_EQ(-1.0, client.GetDownloadFileLength_Str("http://127.0.0.1:9/x/pkg.exe"));
  EXPECT_EQ(CurlClient::kBadLength, client.Start());
}

TEST_F(CurlClientTest, AFileUrlIsRefusedByThisHttpOnlyLibcurl) {
  // libcurl is built for HTTP only, so a "file:///" URL can be neither
  // resolved nor sized: it ends as an unknown length, without a part file.
  const std::wstring source = dir.File(L"source.bin");
  ASSERT_TRUE(TestSupport::WriteFileBytes(source, std::string(1048576 + 5, 'x')));
  std::wstring url = L"file:///" + source;
  // A file URL needs forward slashes, so each backslash of the Windows path is replaced.
  for (auto& c : url)
    if (c == L'\\') c = L'/';
  // Head and the _Str methods take a narrow URL, so the URL is narrowed with the active code page.
  const std::string bytes = Utils::ToNarrow(url, Utils::kActiveCodePage);
  CurlClient client(url, target, nullptr);
  // Head still hands back a valid handle for the unsupported scheme. The length read from that
  // handle is -1.0.
  Download::UniqueCurl head(client.Head(bytes));
  ASSERT_TRUE(head.Valid());
  EXPECT_EQ(-1.0, CurlClient::GetDownloadFileLength(head.Get()));
  EXPECT_EQ(-1.0, client.GetDownloadFileLength_Str(bytes));
  EXPECT_EQ(CurlClient::kBadLength, client.Start());
  EXPECT_EQ(-1, SizeOfFile(client.GetFilePath(true)));
}

TEST_F(CurlClientTest, ProgressCountsResumedBytesAtMostOncePerSecond) {
  // 2 MiB at 600 KB/s, dropped at 1.2 MB: both attempts last over a second.
  const std::string id = UniqueId();
  ProgressLog progress;
  CurlClient client(PackageUrl("id=" + id + ",rate=600000,dropat=1200000,dropatn=1"), target, &progress,
                    &ProgressLog::Sink);
  EXPECT_EQ(CURLE_PARTIAL_FILE, client.Start());
  // This counts the reports that the first, cut Start produced.
  const size_t firstAttempt = progress.reports.size();
  ASSERT_EQ(0, client.Start());

  std::lock_guard<std::mutex> lock(progress.mutex);
  ASSERT_GE(firstAttempt, 1u);
  ASSERT_GT(progress.reports.size(), firstAttempt) << "the resumed transfer reported too";
  // 1200000 / 2097152 * 100 is about 57.22 percent. The first report of the resumed attempt must
  // reach that, minus 0.001 for rounding, because the bytes already on disk count.
  EXPECT_GE(progress.reports[firstAttempt].first, 1200000.0 / 2097152 * 100 - 0.001)
      << "the resumed bytes count towards the percent";
  for (size_t i = 1; i < progress.reports.size(); ++i) {
    EXPECT_GE(progress.reports[i].first, progress.reports[i - 1].first) << i;
    // Strictly rising seconds mean no two reports share a calendar second, across both attempts.
    EXPECT_GT(progress.reports[i].second, progress.reports[i - 1].second) << "one report per calendar second";
  }
  for (const auto& r : progress.reports) EXPECT_LE(r.first, 100.0);
}

// A server that holds the connection silent is abandoned once the stall limit
// (shortened here) has passed, for the body and for the body-less requests
// alike; what the body delivered stays in the part file for the next Start.
TEST_F(CurlClientTest, ASilentServerIsAbandoned) {
  // The shortened limit is set for this test only. The destructor puts 0 back on every exit,
  // including an early return from a failed ASSERT.
  struct StallLimit {
    StallLimit() { Download::SetStallSecondsForTests(1); }
    ~StallLimit() { Download::SetStallSecondsForTests(0); }
  } limit;
  struct Case {
    const char* options;
    int result;
    int64_t partBytes;
  } cases[] = {
      {"size=3000000,holdafter=100000", CURLE_OPERATION_TIMEDOUT, 100000},
      // Resolution, its second stage and the length request: three waits.
      {"headhold=600", CurlClient::kBadLength, -1},
  };
  for (const auto& c : cases) {
    CurlClient client(PackageUrl("id=" + UniqueId() + "," + c.options), target, nullptr);
    const DWORD begin = GetTickCount();
    EXPECT_EQ(c.result, client.Start()) << c.options;
    // The limit plus libcurl's five-second window for judging the speed.
    EXPECT_LT(GetTickCount() - begin, 20000u) << c.options;
    // A partBytes of -1 means the part file must not exist.
    EXPECT_EQ(c.partBytes, SizeOfFile(client.GetFilePath(true))) << c.options;
  }
}
