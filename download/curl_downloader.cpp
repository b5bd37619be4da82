/*
 * Runs one CurlClient transfer on a worker thread and turns its outcome into stage reports. Start
 * launches dlThreadFun through the worker slot; it reports DL_CODE_START, sets the proxy route,
 * calls CurlClient::Start until it returns 0 or the retry budget runs out, and then checks the
 * file against the final URL's digest and the gate. The destructor and the worker share the
 * stopping flag and stopEvent: stopping silences Report and ends the loop, and the event cuts a
 * retry pause short.
 */
#include "download/curl_downloader.h"

#include "download/digest.h"
#include "download/package_check.h"
#include "download/proxy_options.h"
#include "utils/log.h"

// The client gets this object as its owner and OnClientProgress as its sink, so its progress comes
// back through Report. stopEvent is manual-reset, so once it is set every later Pause returns at
// once.
CCurlDownloader::CCurlDownloader(StageCallback callback, const std::wstring& url, const std::wstring& targetPath,
                                 Download::PackageGate gate, std::shared_ptr<Download::ProxyResolver> proxy)
    : callback(std::move(callback)),
      targetPath(targetPath),
      url(url),
      client(url, targetPath, this, &CCurlDownloader::OnClientProgress),
      gate(std::move(gate)),
      proxy(std::move(proxy)),
      stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  if (!stopEvent) WriteLog(L"CreateEvent failed:%lu\r\n", GetLastError());
  // A new downloader never resumes what another process left behind.
  if (!targetPath.empty()) Download::RemoveFile(client.GetFilePath(true));
}

// The order matters: stopping first, so that no callback can follow; RequestStop, so that a
// running transfer gives up at its next progress call; the event, to end a retry pause; and only
// then the wait on the worker.
CCurlDownloader::~CCurlDownloader() {
  stopping = true;
  client.RequestStop();
  if (stopEvent) SetEvent(stopEvent.Get());
  worker.Close();
}

void CCurlDownloader::Start() {
  if (stopping) return;
  unsigned long error = 0;
  // When destruction has begun while the launch failed, nothing is reported, because the owner is
  // already going away.
  if (worker.Launch(this, &CCurlDownloader::dlThreadFun, &error) || stopping) return;
  WriteLog(L"the download worker did not start:%lu\r\n", error);
  Report(DL_CODE_FAIL, 0.0, kTagLibCurl, NoWorkerFailCause(error));
}

void CCurlDownloader::Report(int32_t code, double value, const wchar_t* text, int32_t cause) {
  if (stopping || !callback) return;
  callback(StageReport{code, value, text, cause});
}

bool CCurlDownloader::Pause(DWORD ms) {
  if (stopping) return false;
  // WAIT_TIMEOUT means the whole pause went by without a stop. Without an event the stop is seen
  // only after the full sleep.
  if (stopEvent) return WaitForSingleObject(stopEvent.Get(), ms) == WAIT_TIMEOUT && !stopping;
  Sleep(ms);
  return !stopping;
}

void CCurlDownloader::OnClientProgress(void* owner, double speed, double, double percent) {
  // Progress is passed on only while bytes arrive and the percentage is at most 100. It is scaled
  // to a fraction, so 42.0 percent goes out as 0.42.
  if (speed > 0.0 && percent <= 100.0)
    static_cast<CCurlDownloader*>(owner)->Report(DL_CODE_PROGRESS, percent / 100.0, L"");
}

unsigned CCurlDownloader::dlThreadFun(void* downloader) {
  auto* self = static_cast<CCurlDownloader*>(downloader);
  self->Report(DL_CODE_START, 1.0, L"");
  if (self->targetPath.empty()) {
    self->Report(DL_CODE_FAIL, 1.0, L"");
    return 0;
  }

  if (self->proxy) self->client.SetProxyRoute(self->proxy->RouteFor(self->url));
  // A budget of 12 gives six attempts when every failure costs 2 (12, 10, ... 0 after the sixth)
  // and twelve when each is a partial-file failure.
  int budget = kRetryBudget;
  int result = self->client.Start();
  while (result != 0) {
    if (self->stopping) return 0;
    // A proxy refusal fails the download at once and costs nothing from the budget. The code is
    // passed on as the cause.
    if (result == CurlClient::kProxyAuthRequired) {
      WriteLog(L"%s\r\n", kMsgProxyAuthRequired);
      self->Report(DL_CODE_FAIL, 0.0, kMsgProxyAuthRequired, result);
      return 0;
    }
    budget -= result == CURLE_PARTIAL_FILE ? 1 : 2;
    if (budget <= 0) {
      // Failed for good: the part file goes now, not when the downloader
      // does, so that nothing of the download is left in the folder.
      Download::RemoveFile(self->client.GetFilePath(true));
      self->Report(DL_CODE_FAIL, 0.0, kTagLibCurl, result);
      return 0;
    }
    WriteLog(L"CurlDownLoader Code=%d proxy=%s\r\n", result,
             Download::ProxyForLog(self->client.ProxyRouteInUse()).c_str());
    if (!self->Pause(kRetryPauseMs)) return 0;
    result = self->client.Start();
  }

  // RealUrl is the URL after redirects that the client kept, so the digest comes from the last
  // path segment but one of the address actually fetched.
  const std::string expected = Download::GetUrlMd5(self->client.RealUrl());
  const Download::PackageCheck check = Download::CheckDownloadedPackage(expected, self->targetPath, self->gate);
  if (check.digest == Download::DigestCheck::NoDigest) self->Report(DL_CODE_MESSAGE, 0.0, kMsgCurlNoUrlMd5);
  if (!check.Accepted()) {
    self->Report(DL_CODE_MESSAGE, 0.0, kMsgCurlMd5Mismatch);
    // retried lives as long as the downloader, so the first rejected file asks for one retry and
    // any later rejection fails for good.
    if (self->retried) {
      self->Report(DL_CODE_FAIL, 0.0, kTagLibCurl);
    } else {
      self->retried = true;
      self->Report(DL_CODE_RETRY, 0.0, kTagLibCurl);
    }
    return 0;
  }
  self->Report(DL_CODE_SUCCESS, 0.0, kTagLibCurl);
  return 0;
}

std::string CCurlDownloader::GetUrlMd5(const std::string& url) { return Download::GetUrlMd5(url); }

std::string CCurlDownloader::GetFileMd5(const std::string& path) { return Download::GetFileMd5(path); }
