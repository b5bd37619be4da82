// The package file beside the installer: which name a URL gives it, and the
// copy that stands in for a download (without a publisher pin here; the pin's
// cases run end to end in tests/e2e).
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "download/digest.h"
#include "download/offline_package.h"
#include "tests/support/process.h"

using namespace TestSupport;

namespace {

// Checks two parts of the offline package code: the file name OfflinePackageName takes from a URL,
// and a COfflinePackage copy that reports its stages through a callback. RunCopy fills a request,
// starts the copy and blocks on a Heard record until the callback sees DL_CODE_SUCCESS or
// DL_CODE_FAIL, then returns every report in arrival order. The copy test runs one source file
// under three URLs and judges the reports, the target and the untouched source.
TEST(OfflinePackageName, IsTheLastSegmentWhenItCanNameAFile) {
  // Per this table, the query and fragment are cut off before the last segment is taken
  // (setup.exe?x=1/2#frag gives setup.exe), while an empty, dot or dot-dot segment, one holding a
  // backslash, colon or asterisk, or a text with no scheme gives an empty name.
  const struct {
    const wchar_t* url;
    const wchar_t* name;
  } cases[] = {
      {L"http://h/0123456789abcdef0123456789abcdef/setup.exe", L"setup.exe"},
      {L"https://h/software/381", L"381"},
      {L"http://h/d/setup.exe?x=1/2#frag", L"setup.exe"},
      {L"http://h/d/", L""},
      {L"http://h/d/..", L""},
      {L"http://h/d/.", L""},
      {L"http://h/d/..\\..\\evil.exe", L""},
      {L"http://h/d/c:evil.exe", L""},
      {L"http://h/d/a*b.exe", L""},
      {L"setup.exe", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(std::wstring(c.name), Download::OfflinePackageName(c.url)) << c.url;
}

// Shared by the callback and RunCopy's waiting thread: mutex guards reports and ended, and changed
// wakes the waiter after each report.
struct Heard {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<StageReport> reports;
  bool ended = false;
  bool WaitForEnd() {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is rechecked under the lock, so an end reported before the wait began is still
    // seen; the result is false after 20 seconds without one.
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return ended; });
  }
};

// Runs one copy and returns what it reported.
std::vector<StageReport> RunCopy(const std::wstring& source, const std::wstring& url, const std::wstring& target) {
  Heard heard;
  Download::OfflinePackageRequest request;
  request.sourcePath = source;
  request.url = url;
  request.targetPath = target;
  request.curlReady = false;  // nothing may be resolved over the network here
  COfflinePackage copy(
      [&](const StageReport& r) {
        std::lock_guard<std::mutex> lock(heard.mutex);
        // The text is stored as an empty literal, so the saved report does not keep the callback's
        // text pointer.
        heard.reports.push_back(StageReport{r.code, r.value, L"", r.cause});
        // Only success or failure ends the wait; start and progress reports wake the waiter, which
        // sleeps again.
        if (r.code == DL_CODE_SUCCESS || r.code == DL_CODE_FAIL) heard.ended = true;
        heard.changed.notify_all();
      },
      request);
  copy.Start();
  EXPECT_TRUE(heard.WaitForEnd());
  std::lock_guard<std::mutex> lock(heard.mutex);
  return heard.reports;
}

TEST(OfflinePackage, CopiesAMatchingFileAndLeavesItAsItWas) {
  TempDir dir;
  // Several chunks, so that progress moves.
  std::string bytes(3 * COfflinePackage::kChunkBytes + 1234, '\0');
  // Multiplying by 7 and wrapping to a byte varies the content, so a dropped or swapped chunk
  // shows in the comparison; byte 37 becomes 259 mod 256 = 3.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  const std::wstring source = dir.File(L"setup.exe"), target = dir.File(L"__Package_parlomind.exe");
  ASSERT_TRUE(WriteFileBytes(source, bytes));
  const std::string md5 = Download::FileDigest(source, Download::DigestKind::Md5);
  const std::wstring wrong = L"http://h/0123456789abcdef0123456789abcdef/setup.exe";
  const struct {
    const char* name;
    std::wstring url;
    bool used;
  } cases[] = {
      {"the URL's digest", L"http://h/" + std::wstring(md5.begin(), md5.end()) + L"/setup.exe", true},
      {"another digest", wrong, false},
      {"no digest, none to be had", L"http://h/software/setup.exe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileW(target.c_str());
    const std::vector<StageReport> reports = RunCopy(source, c.url, target);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(DL_CODE_START, reports.front().code);
    // The copy is used only when the URL names the file's own MD5; another digest or none ends in
    // a failure.
    EXPECT_EQ(c.used ? DL_CODE_SUCCESS : DL_CODE_FAIL, reports.back().code);
    std::vector<double> progress;
    for (const StageReport& r : reports)
      if (r.code == DL_CODE_PROGRESS) progress.push_back(r.value);
    std::string copied;
    if (c.used) {
      // The file spans more than three chunks, so at least three progress values arrive, rising
      // and ending at 1.0.
      ASSERT_GE(progress.size(), 3u);
      EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
      EXPECT_DOUBLE_EQ(1.0, progress.back());
      EXPECT_TRUE(ReadFileBytes(target, &copied));
      EXPECT_TRUE(copied == bytes) << "the copy is the file";
    } else {
      EXPECT_TRUE(progress.empty()) << "nothing was copied";
      // INVALID_FILE_ATTRIBUTES means no target exists, so a refused copy leaves nothing behind.
      EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(target.c_str()));
    }
    std::string after;
    EXPECT_TRUE(ReadFileBytes(source, &after));
    EXPECT_TRUE(after == bytes) << "the file beside the installer stays as it was";
  }
}

}  // namespace
