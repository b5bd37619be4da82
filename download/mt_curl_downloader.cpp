/*
 * Downloads the package as up to two ranged libcurl transfers running side by side. Start runs
 * Start_Down on the worker: it resolves the final URL and length with a body-less request, splits
 * the length into ranges, appends to part files "<target>_0" and "<target>_1", starts one thread
 * per unfinished part and then a finishing thread. That thread waits until runningCount falls to
 * zero, joins the parts into the target, checks the package and sends the single outcome.
 * progressMutex guards lastPercent and lastProgressTime, threadsMutex guards the thread list, and
 * stopping with stopEvent ends every wait and transfer.
 */
#include "download/mt_curl_downloader.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "download/digest.h"
#include "download/package_check.h"
#include "download/proxy_options.h"
#include "download/transfer_options.h"
#include "utils/log.h"
#include "utils/text.h"

namespace {
// Lets UniqueResource own a C runtime FILE and fclose it.
struct CrtFileTraits {
  static FILE* Invalid() { return nullptr; }
  static void Close(FILE* f) { fclose(f); }
};
using UniqueCrtFile = Utils::UniqueResource<CrtFileTraits>;
}  // namespace

// partsDoneEvent is auto-reset: each SetEvent wakes one wait of the finisher, which then checks
// runningCount again. The target and both part files are removed, so a new downloader never
// resumes older files.
CMTCurlDownloader::CMTCurlDownloader(StageCallback callback, const std::wstring& url, const std::wstring& targetPath,
                                     Download::PackageGate gate, bool curlReady,
                                     std::shared_ptr<Download::ProxyResolver> proxy)
    : callback(std::move(callback)), targetPath(targetPath), url(url), gate(std::move(gate)), curlReady(curlReady),
      proxy(std::move(proxy)),
      stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      partsDoneEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  if (!stopEvent || !partsDoneEvent) WriteLog(L"CreateEvent failed:%lu\r\n", GetLastError());
  if (!targetPath.empty()) {
    Download::RemoveFile(targetPath);
    DeletePartFiles();
  }
}

// stopping makes StopCheck and OnPartProgress abort every transfer and silences Report; the event
// wakes the pauses and the finisher. The worker is closed before the attempt threads are taken,
// because the worker is the one that creates them.
CMTCurlDownloader::~CMTCurlDownloader() {
  stopping = true;
  if (stopEvent) SetEvent(stopEvent.Get());
  worker.Close();
  JoinAttemptThreads();
  ClearParts();
}

void CMTCurlDownloader::Start() {
  if (stopping) return;
  unsigned long error = 0;
  if (worker.Launch(this, &CMTCurlDownloader::Start_Down, &error) || stopping) return;
  WriteLog(L"the download worker did not start:%lu\r\n", error);
  Report(DL_CODE_FAIL, 0.0, kTagLibCurl, NoWorkerFailCause(error));
}

// Example: "C:\\pkg.exe" with index 1 gives "C:\\pkg.exe_1".
std::wstring CMTCurlDownloader::PartPath(int index) const { return targetPath + L"_" + std::to_wstring(index); }

// Only indexes 0 and 1 exist, because SplitRanges makes at most two ranges.
void CMTCurlDownloader::DeletePartFiles() {
  Download::RemoveFile(PartPath(0));
  Download::RemoveFile(PartPath(1));
}

void CMTCurlDownloader::ClearParts() {
  for (auto& part : parts) {
    if (part->file) fclose(part->file);
    part->file = nullptr;
  }
  parts.clear();
}

// The lists are emptied into locals under threadsMutex and let go only after the lock is dropped,
// so the lock is not held while the threads are given up.
void CMTCurlDownloader::JoinAttemptThreads() {
  std::vector<std::unique_ptr<Utils::Thread>> threads;
  std::unique_ptr<Utils::Thread> last;
  {
    std::lock_guard<std::mutex> lock(threadsMutex);
    threads.swap(partThreads);
    last = std::move(finisher);
  }
  threads.clear();
  last.reset();  // the finisher may still be returning from the retry request
}

void CMTCurlDownloader::Report(int32_t code, double value, const wchar_t* text, int32_t cause) {
  if (stopping || !callback) return;
  callback(StageReport{code, value, text, cause});
}

bool CMTCurlDownloader::Pause(DWORD ms) {
  if (stopping) return false;
  if (stopEvent) return WaitForSingleObject(stopEvent.Get(), ms) == WAIT_TIMEOUT && !stopping;
  Sleep(ms);
  return !stopping;
}

// The ranges are inclusive byte ranges as HTTP asks for them, and the last one takes the
// remainder. Example: with n = 2, a length of 1001 gives size 500, then [0, 499] and [500, 1000].
// A length of 0 or less gives no ranges.
std::vector<std::pair<int64_t, int64_t>> CMTCurlDownloader::SplitRanges(int64_t length) {
  std::vector<std::pair<int64_t, int64_t>> ranges;
  if (length <= 0) return ranges;
  int64_t n = length / kPartUnit;
  if (n < 1) n = 1;
  if (n > 2) n = 2;
  const int64_t size = length / n;
  int64_t offset = 0;
  for (int64_t i = 0; i < n; ++i) {
    const int64_t partSize = i == n - 1 ? size + length % n : size;
    ranges.emplace_back(offset, offset + partSize - 1);
    offset += partSize;
  }
  return ranges;
}

bool CMTCurlDownloader::getRealDownloadUrl(const std::string& urlBytes, bool* proxyAuthRefused) {
  *proxyAuthRefused = false;
  realUrl.clear();
  expectedMd5.clear();
  fileLength = 0;
  if (!curlReady) {
    WriteLog(L"libcurl is not initialised\r\n");
    return false;
  }
  Download::UniqueCurlList headers;  // outlives the handle that points to it
  Download::UniqueCurl h(curl_easy_init());
  if (!h) {
    WriteLog(L"curl_easy_init failed\r\n");
    return false;
  }
  if (!Download::AppendHeader(headers, "Connection: keep-alive")) WriteLog(L"curl_slist_append failed\r\n");
  const CURLcode prepared = SetResolveOptions(h.Get(), headers.Get(), urlBytes);
  if (prepared != CURLE_OK) {
    WriteLog(L"setopt:%d:%hs\r\n", prepared, curl_easy_strerror(prepared));
    return false;
  }
  const CURLcode performed = curl_easy_perform(h.Get());
  // The proxy's refusal is checked before the transfer result, so it is told apart from an
  // ordinary failure.
  if (Download::ProxyRefusedAuthentication(h.Get())) {
    WriteLog(L"the proxy requires authentication: %s\r\n", Download::ProxyForLog(proxyRoute).c_str());
    *proxyAuthRefused = true;
    return false;
  }
  if (performed != CURLE_OK) {
    WriteLog(L"error:%d:%hs\r\n", performed, curl_easy_strerror(performed));
    return false;
  }
  char* effective = nullptr;
  if (curl_easy_getinfo(h.Get(), CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective && *effective) {
    realUrl = effective;
    WriteLog(L"Download File real url %s\r\n", Utils::ToWide(realUrl, Utils::kUtf8CodePage).c_str());
    expectedMd5 = Download::GetUrlMd5(realUrl);
  }
  curl_off_t length = -1;
  long status = 0;
  const CURLcode rl = curl_easy_getinfo(h.Get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  const CURLcode rs = curl_easy_getinfo(h.Get(), CURLINFO_RESPONSE_CODE, &status);
  // A length counts only with a 2xx or 3xx final status. Otherwise fileLength stays 0, and the
  // call fails unless the length reaches kMinLength.
  if (rl == CURLE_OK && rs == CURLE_OK && status >= 200 && status < 400 && length >= 0) {
    fileLength = static_cast<int64_t>(length);
    WriteLog(L"Download File Length %lld\r\n", static_cast<long long>(fileLength));
  } else {
    WriteLog(L"no length: %d %d status %ld\r\n", rl, rs, status);
  }
  return !realUrl.empty() && fileLength >= kMinLength;
}

// Runs once for each Start on the worker thread.
unsigned CMTCurlDownloader::Start_Down(void* downloader) {
  auto* self = static_cast<CMTCurlDownloader*>(downloader);
  self->Report(DL_CODE_START, 1.0, L"");
  WriteLog(L"start download\r\n");
  // The threads of the previous attempt have ended or are about to (the
  // finisher may be returning from the retry request that started us).
  self->JoinAttemptThreads();
  self->ClearParts();
  if (self->stopping) return 0;

  const std::string urlBytes = Download::UrlBytes(self->url);
  Download::RemoveFile(self->targetPath);
  double lastPercent;
  {
    std::lock_guard<std::mutex> lock(self->progressMutex);
    lastPercent = self->lastPercent;
  }
  // A lastPercent of 0 means no progress was recorded in the last attempt, so leftover part files
  // are dropped. Otherwise they stay and their bytes are resumed below.
  if (lastPercent == 0.0) self->DeletePartFiles();

  if (self->proxy) self->proxyRoute = self->proxy->RouteFor(self->url);
  // A retry after a good resolution reuses the URL and length kept from the earlier attempt.
  if (self->realUrl.empty() || self->fileLength < kMinLength) {
    bool proxyAuthRefused = false;
    if (!self->getRealDownloadUrl(urlBytes, &proxyAuthRefused)) {
      WriteLog(L"no final URL and length; proxy=%s\r\n", Download::ProxyForLog(self->proxyRoute).c_str());
      self->DeletePartFiles();
      self->Report(DL_CODE_FAIL, 0.0, proxyAuthRefused ? kMsgProxyAuthRequired : kTagLibCurl);
      return 0;
    }
  }

  const auto ranges = SplitRanges(self->fileLength);
  for (size_t i = 0; i < ranges.size(); ++i) {
    auto part = std::make_unique<DownloadPartNode>();
    part->partPath = self->PartPath(static_cast<int>(i));
    struct _stat64 st;
    // A part file's size moves the start of its range. Example: range [0, 499] with 200 bytes on
    // disk asks for 200-499 and counts 200 as received. A file that already covers the range
    // leaves start past end, so the part is done (status 0) and gets no thread.
    const int64_t existing = _wstat64(part->partPath.c_str(), &st) == 0 ? st.st_size : 0;
    part->received = existing;
    part->rangeStart = ranges[i].first + existing;
    part->rangeEnd = ranges[i].second;
    // A null handle is caught in downloadExe, which gives CURLE_FAILED_INIT.
    part->handle.Reset(curl_easy_init());
    part->url = self->realUrl;
    if (part->rangeStart > part->rangeEnd) {
      part->status = 0;
    } else {
      part->status = DownloadPartNode::kPending;
      part->file = _wfopen(part->partPath.c_str(), L"ab+");
      if (!part->file) {
        WriteLog(L"open part file failed:%d:%s\r\n", errno, part->partPath.c_str());
        part->status = DownloadPartNode::kFileError;
      }
    }
    self->parts.push_back(std::move(part));
  }

  for (auto& part : self->parts) {
    if (part->status != DownloadPartNode::kPending) continue;
    DownloadPartNode* node = part.get();
    // The count goes up before the thread exists, so its decrement in downloadThreadFun always has
    // a matching increment. A part that never started is taken back off by hand.
    ++self->runningCount;
    auto thread = std::make_unique<Utils::Thread>(self, L"ABDEF", [node](void* p) {
      return downloadThreadFun(static_cast<CMTCurlDownloader*>(p), node);
    });
    if (!thread->Started() || !thread->Resume()) {
      // Counted as a failed part, so the finishing step reports the outcome.
      WriteLog(L"part thread did not start:%lu:%s\r\n", thread->Error(), Utils::SystemErrorText(thread->Error()).c_str());
      if (thread->Started()) TerminateThread(thread->Handle(), 1);
      node->status = CURLE_FAILED_INIT;
      --self->runningCount;
    }
    {
      std::lock_guard<std::mutex> lock(self->threadsMutex);
      self->partThreads.push_back(std::move(thread));
    }
    // The gap spaces out the part starts. A stop ends it early, and the threads that are already
    // running see stopping themselves.
    self->Pause(kPartStartGapMs);
  }

  auto finishing = std::make_unique<Utils::Thread>(self, L"ABDEF", &CMTCurlDownloader::waitForFinishThreadFun);
  Utils::Thread* raw = finishing.get();
  {
    std::lock_guard<std::mutex> lock(self->threadsMutex);
    self->finisher = std::move(finishing);
  }
  if (!raw->Started() || !raw->Resume()) {
    // The outcome must still be sent: this worker waits for the parts itself.
    WriteLog(L"finishing thread did not start:%lu:%s\r\n", raw->Error(), Utils::SystemErrorText(raw->Error()).c_str());
    if (raw->Started()) TerminateThread(raw->Handle(), 1);
    waitForFinishThreadFun(self);
  }
  return 0;
}

int CMTCurlDownloader::StopCheck(void* downloader, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<CMTCurlDownloader*>(downloader)->stopping ? 1 : 0;
}

// Returning less than size * count makes libcurl end the transfer with CURLE_WRITE_ERROR. The
// status is checked only on the first write of an attempt, which is when rangeStart still equals
// attemptStart.
size_t CMTCurlDownloader::WritePart(char* data, size_t size, size_t count, void* p) {
  auto* part = static_cast<DownloadPartNode*>(p);
  if (!part->file || part->rangeStart > part->rangeEnd) return 0;
  if (part->rangeStart == part->attemptStart) {
    // A server that ignores the range answers 200 with the file from its
    // first byte: only a part that starts there may take that body.
    long status = 0;
    curl_easy_getinfo(part->handle.Get(), CURLINFO_RESPONSE_CODE, &status);
    if (status != 206 && !(status == 200 && part->attemptStart == 0)) {
      WriteLog(L"unexpected status %ld for a ranged request\r\n", status);
      return 0;
    }
  }
  // The write is clipped to what the range still needs. Example: with 100 bytes left, a 16384-byte
  // block writes 100 and returns 100, and downloadExe treats the resulting write error as success.
  // A short fwrite also ends the transfer.
  const int64_t room = part->rangeEnd - part->rangeStart + 1;
  const int64_t block = static_cast<int64_t>(size) * static_cast<int64_t>(count);
  const size_t take = static_cast<size_t>(block > room ? room : block);
  const size_t written = fwrite(data, 1, take, part->file);
  part->rangeStart += static_cast<int64_t>(written);
  part->received += static_cast<int64_t>(written);
  return written;
}

// Any nonzero return aborts the calling transfer, so a stop reaches every part. The report goes
// out at most once per second of time(), over the bytes of all parts together, and only when it
// has grown by at least one point. Example: a length of 2,000,000 with 500,000 and 300,000 bytes
// received is 40 percent, sent as 0.4 when the last report was 39 or less.
int CMTCurlDownloader::OnPartProgress(void* downloader, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* self = static_cast<CMTCurlDownloader*>(downloader);
  if (self->stopping) return 1;
  std::lock_guard<std::mutex> lock(self->progressMutex);
  const int64_t now = static_cast<int64_t>(time(nullptr));
  if (now <= self->lastProgressTime) return 0;
  self->lastProgressTime = now;
  double percent = 0.0;
  if (self->fileLength >= kMinLength) {
    for (const auto& part : self->parts) {
      const int64_t received = part->received;
      if (received > 0) percent += static_cast<double>(received) * 100.0 / static_cast<double>(self->fileLength);
    }
    if (percent > 100.0) return 0;
  }
  if (percent - self->lastPercent < 1.0) return 0;
  self->lastPercent = percent;
  self->Report(DL_CODE_PROGRESS, percent / 100.0, L"");
  return 0;
}

// Each step returns the first option that failed (any nonzero CURLcode). StopCheck lets a stop end
// the body-less request too.
CURLcode CMTCurlDownloader::SetResolveOptions(CURL* h, curl_slist* headers, const std::string& urlBytes) {
  CURLcode result = curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  if (result) return result;
  result = Download::SetBodilessRequest(h, urlBytes);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CMTCurlDownloader::StopCheck);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
  if (result) return result;
  return Download::ApplyProxyRoute(h, proxyRoute);
}

// TIMEOUT 0 sets no limit on the whole transfer, so a long download is limited only by the stall
// limit. FAILONERROR turns an HTTP status of 400 or more into a libcurl error. NOSIGNAL is needed
// because the parts run on threads of their own.
CURLcode CMTCurlDownloader::SetPartOptions(CMTCurlDownloader* self, DownloadPartNode* part, const char* range) {
  CURL* h = part->handle.Get();
  CURLcode result = curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_URL, part->url.c_str());
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_TIMEOUT, 0L);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CMTCurlDownloader::WritePart);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_WRITEDATA, part);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CMTCurlDownloader::OnPartProgress);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_XFERINFODATA, self);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 60L);
  if (result) return result;
  result = Download::ApplyTlsVerification(h);
  if (result) return result;
  result = Download::ApplyProxyRoute(h, self->proxyRoute);
  if (result) return result;
  result = Download::SetStallLimit(h, Download::PartStallSeconds());
  if (result) return result;
  result = curl_easy_setopt(h, CURLOPT_RANGE, range);
  if (result) return result;
  return curl_easy_setopt(h, CURLOPT_BUFFERSIZE, Download::kReceiveBufferBytes);
}

int CMTCurlDownloader::downloadExe(CMTCurlDownloader* self, DownloadPartNode* part) {
  CURL* h = part->handle.Get();
  if (!h) return CURLE_FAILED_INIT;
  // The range is "start-end" with both ends included, e.g. "200-499" after 200 bytes were resumed.
  char range[64] = {};
  snprintf(range, sizeof(range), "%lld-%lld", static_cast<long long>(part->rangeStart),
           static_cast<long long>(part->rangeEnd));
  part->attemptStart = part->rangeStart;
  CURLcode result = SetPartOptions(self, part, range);
  if (result != CURLE_OK) {
    WriteLog(L"setopt:%d:%hs\r\n", result, curl_easy_strerror(result));
    return result;
  }

  result = curl_easy_perform(h);
  if (result == CURLE_WRITE_ERROR && part->rangeStart > part->rangeEnd) {
    // The server sent more than the range; everything the part needs is on
    // disk, so the surplus refused by WritePart is no failure.
    result = CURLE_OK;
  }
  if (result != CURLE_OK)
    WriteLog(L"error:%d:%hs\r\n", result, curl_easy_strerror(result));
  else
    WriteLog(L"curl_easy_cleanup\r\n");
  // The reset clears the options, and the handle stays for the next attempt, which sets every
  // option again.
  curl_easy_reset(h);
  // Closing on success flushes the part to disk. If the close fails, the part counts as a write
  // error and is retried.
  if (result == CURLE_OK && part->file) {
    if (fclose(part->file) != 0) {
      WriteLog(L"closing the part file failed:%d\r\n", errno);
      result = CURLE_WRITE_ERROR;
    }
    part->file = nullptr;
  }
  // status is what the finisher reads to judge the part.
  part->status = result;
  return result;
}

unsigned CMTCurlDownloader::downloadThreadFun(CMTCurlDownloader* self, DownloadPartNode* part) {
  // The check comes before the charge, so each of 12, 10, ..., 2 pays for one retry: failures that
  // cost 2 each give seven attempts in all.
  int budget = kRetryBudget;
  int r = downloadExe(self, part);
  while (r != 0 && budget > 0 && !self->stopping) {
    budget -= r == CURLE_PARTIAL_FILE ? 1 : 2;
    WriteLog(L"CurlDownLoader Code=%d\r\n", r);
    if (!self->Pause(kRetryPauseMs)) break;
    r = downloadExe(self, part);
  }
  if (part->file) {
    fclose(part->file);
    part->file = nullptr;
  }
  // The last part to finish wakes the finisher.
  if (--self->runningCount == 0 && self->partsDoneEvent) SetEvent(self->partsDoneEvent.Get());
  return 0;
}

// Appends parts 1 and on, in kJoinBlock pieces, to the end of part 0, which was opened for
// appending. Part 0 is then moved over the target, replacing it, and the remaining part files are
// deleted. No parts, or any open, read, write, close or move that fails, gives kFileError.
int CMTCurlDownloader::JoinParts() {
  if (parts.empty()) return DownloadPartNode::kFileError;
  UniqueCrtFile first(_wfopen(parts[0]->partPath.c_str(), L"ab+"));
  if (!first) {
    WriteLog(L"open part file failed:%d:%s\r\n", errno, parts[0]->partPath.c_str());
    return DownloadPartNode::kFileError;
  }
  std::vector<char> block(kJoinBlock);
  for (size_t i = 1; i < parts.size(); ++i) {
    UniqueCrtFile next(_wfopen(parts[i]->partPath.c_str(), L"rb+"));
    if (!next) {
      WriteLog(L"open part file failed:%d:%s\r\n", errno, parts[i]->partPath.c_str());
      return DownloadPartNode::kFileError;
    }
    size_t n;
    while ((n = fread(block.data(), 1, block.size(), next.Get())) > 0) {
      if (fwrite(block.data(), 1, n, first.Get()) != n) {
        WriteLog(L"write to the first part failed:%d\r\n", errno);
        return DownloadPartNode::kFileError;
      }
    }
    if (ferror(next.Get())) {
      WriteLog(L"read of a part failed:%d\r\n", errno);
      return DownloadPartNode::kFileError;
    }
    WriteLog(L"partPath::%s\r\n", parts[i]->partPath.c_str());
  }
  if (fclose(first.Release()) != 0) {
    WriteLog(L"closing the first part failed:%d\r\n", errno);
    return DownloadPartNode::kFileError;
  }
  if (!MoveFileExW(parts[0]->partPath.c_str(), targetPath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    WriteLog(L"MoveFileEx failed:%lu\r\n", GetLastError());
    return DownloadPartNode::kFileError;
  }
  DeletePartFiles();
  return 0;
}

unsigned CMTCurlDownloader::waitForFinishThreadFun(void* downloader) {
  auto* self = static_cast<CMTCurlDownloader*>(downloader);
  // The wait times out every kFinishPollMs, so the count is checked again even when no event came.
  while (self->runningCount > 0 && !self->stopping) {
    if (self->partsDoneEvent && self->stopEvent) {
      const HANDLE wake[] = {self->stopEvent.Get(), self->partsDoneEvent.Get()};
      WaitForMultipleObjects(2, wake, FALSE, kFinishPollMs);
    } else {
      Sleep(kFinishPollMs);
    }
  }
  if (self->stopping) return 0;

  // The first part, in order, with a nonzero status decides the failure cause.
  int firstError = 0;
  for (const auto& part : self->parts) {
    if (part->status != 0) {
      firstError = part->status;
      break;
    }
  }
  if (firstError == 0) {
    {
      std::lock_guard<std::mutex> lock(self->progressMutex);
      // Resetting lastPercent means that a retry after a rejected package starts with fresh part
      // files instead of resuming these.
      self->lastPercent = 0.0;
    }
    for (auto& part : self->parts) {
      if (part->file) fclose(part->file);
      part->file = nullptr;
    }
    firstError = self->JoinParts();
    if (firstError != 0) {
      // Half-joined part files cannot be resumed; the retry starts over.
      self->DeletePartFiles();
    }
  }
  if (firstError == 0) {
    const Download::PackageCheck check =
        Download::CheckDownloadedPackage(self->expectedMd5, self->targetPath, self->gate);
    if (check.digest == Download::DigestCheck::NoDigest) self->Report(DL_CODE_MESSAGE, 0.0, kMsgMtCurlNoUrlMd5);
    if (!check.Accepted()) {
      self->Report(DL_CODE_MESSAGE, 0.0, kMsgMtCurlMd5Mismatch);
      Download::RemoveFile(self->targetPath);
      self->ClearParts();
      // retried is shared with the failure path below, so this downloader sends DL_CODE_RETRY at
      // most once whatever the reason.
      if (self->retried) {
        WriteLog(L"finish recv, md5 chaek failed and retry failed.\r\n");
        self->Report(DL_CODE_FAIL, 0.0, kTagLibCurl);
      } else {
        self->retried = true;
        WriteLog(L"finish recv, md5 chaek failed retry once.\r\n");
        self->Report(DL_CODE_RETRY, 0.0, kTagLibCurl);
      }
      return 0;
    }
    WriteLog(L"finish recv\r\n");
    self->ClearParts();
    self->Report(DL_CODE_SUCCESS, 0.0, kTagLibCurl);
    return 0;
  }

  self->ClearParts();
  // Part files with recorded progress are kept, so that the retry resumes them.
  bool keep;
  {
    std::lock_guard<std::mutex> lock(self->progressMutex);
    keep = self->lastPercent != 0.0;
  }
  if (!keep) self->DeletePartFiles();
  if (self->retried) {
    {
      std::lock_guard<std::mutex> lock(self->progressMutex);
      self->lastPercent = 0.0;
    }
    // The download has failed for good: nothing is left to resume, and the
    // part files may fill a drive that is needed elsewhere.
    self->DeletePartFiles();
    self->Report(DL_CODE_FAIL, 0.0, kTagLibCurl, firstError);
  } else {
    self->retried = true;
    self->Report(DL_CODE_RETRY, 0.0, kTagLibCurl, firstError);
  }
  return 0;
}
