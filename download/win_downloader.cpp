/*
 * Downloads one URL into a target file through the system URL moniker, on a worker thread that
 * Start resumes once. DownloadThread runs up to kAttempts attempts. Each attempt opens the target,
 * gives it a fresh CBindCallback, and calls Bind, which starts an asynchronous BindToStorage and
 * pumps this thread's messages until OnStopBinding, the stall deadline or a stop. The callback
 * writes each delivered block to the file and records the response status, the unencoded
 * Content-Length and the last redirect address. Attempt then rejects error statuses and short
 * bodies, and Verify checks the file against the final URL's digest and the gate. The destructor
 * sets stopping and stopEvent, which both the wait loop and the attempt pause watch.
 */
#include "download/win_downloader.h"

#include <cwchar>
#include <new>

#include "download/digest.h"
#include "download/package_check.h"
#include "download/transfer_options.h"
#include "download/urlmon_library.h"
#include "utils/log.h"
#include "utils/text.h"

namespace {
// Upper bound of one IStream::Read. buffer_ grows to this size once and is reused by every later
// OnDataAvailable.
constexpr size_t kReadBlock = 64 * 1024;

// The value of header `name` in a block of "Name: value\r\n" lines; false
// when it is absent. Header names compare without regard to case.
bool HeaderValue(const wchar_t* headers, const wchar_t* name, std::wstring* value) {
  // OnResponse may pass no header block at all.
  if (!headers) return false;
  const size_t nameLength = wcslen(name);
  for (const wchar_t* line = headers; *line;) {
    const wchar_t* end = wcschr(line, L'\n');
    const size_t length = end ? static_cast<size_t>(end - line) : wcslen(line);
    // The colon must follow the name directly, so "Content-Length-X: 5" and "Content-Length : 5"
    // do not match. For "Content-Length: 42\r" the text " 42\r" goes to Utils::Trim.
    if (length > nameLength && _wcsnicmp(line, name, nameLength) == 0 && line[nameLength] == L':') {
      *value = Utils::Trim(std::wstring(line + nameLength + 1, length - nameLength - 1));
      return true;
    }
    // A last line without '\n' ends the scan.
    if (!end) break;
    line = end + 1;
  }
  return false;
}

// urlmon's notifications for the bind arrive as window messages to this thread, so each one must
// be dispatched for a callback method to run.
void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}
}  // namespace

// The stall clock starts when the callback is created, so a bind that never sends a notification
// still times out.
CWinDownloader::CBindCallback::CBindCallback(HANDLE file, StageCallback progress)
    : progress_(std::move(progress)), file_(file), lastActivity_(GetTickCount()) {}

Utils::UniqueCom<CWinDownloader::CBindCallback> CWinDownloader::CBindCallback::Create(HANDLE file,
                                                                                     StageCallback progress) {
  // With std::nothrow an allocation failure gives an empty UniqueCom, which Attempt checks.
  // references_ starts at 1, which is the caller's reference.
  return Utils::UniqueCom<CBindCallback>(new (std::nothrow) CBindCallback(file, std::move(progress)));
}

STDMETHODIMP_(ULONG) CWinDownloader::CBindCallback::AddRef() { return ++references_; }

// The moniker may release its last reference after the attempt has ended, so the object deletes
// itself here and not in Attempt.
STDMETHODIMP_(ULONG) CWinDownloader::CBindCallback::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP CWinDownloader::CBindCallback::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  // Answering for the interfaces it implements keeps the moniker from
  // falling back to a binding without progress.
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IBindStatusCallback) ||
      IsEqualIID(riid, IID_IBindStatusCallbackEx)) {
    *object = static_cast<IBindStatusCallbackEx*>(this);
  } else if (IsEqualIID(riid, IID_IHttpNegotiate)) {
    *object = static_cast<IHttpNegotiate*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();  // the caller releases what it was given
  return S_OK;
}

// Clears the status and length so that values from an earlier response in the same bind never
// survive into the next transaction.
STDMETHODIMP CWinDownloader::CBindCallback::BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* additionalHeaders) {
  if (additionalHeaders) *additionalHeaders = nullptr;
  if (detached_) return E_ABORT;
  httpStatus_ = 0;
  announcedLength_ = -1;
  return S_OK;
}

STDMETHODIMP CWinDownloader::CBindCallback::OnResponse(DWORD responseCode, LPCWSTR responseHeaders, LPCWSTR,
                                                       LPWSTR* additionalHeaders) {
  if (additionalHeaders) *additionalHeaders = nullptr;
  if (detached_) return E_ABORT;
  httpStatus_ = responseCode;
  lastActivity_ = GetTickCount();
  // A decoded body has another length than the one announced.
  std::wstring length, encoding;
  announcedLength_ = -1;
  // The length is kept only when Content-Encoding is absent, empty or "identity". For example,
  // "Content-Length: 1000" with "Content-Encoding: gzip" leaves -1, and Attempt then skips the
  // truncation check.
  if (HeaderValue(responseHeaders, L"Content-Length", &length) &&
      !(HeaderValue(responseHeaders, L"Content-Encoding", &encoding) && !encoding.empty() &&
        _wcsicmp(encoding.c_str(), L"identity") != 0)) {
    wchar_t* end = nullptr;
    const long long value = wcstoll(length.c_str(), &end, 10);
    // Rejects "", "12abc" and negative values, all of which leave -1.
    if (end && *end == L'\0' && !length.empty() && value >= 0) announcedLength_ = value;
  }
  return S_OK;
}

STDMETHODIMP CWinDownloader::CBindCallback::OnStartBinding(DWORD, IBinding* b) {
  if (detached_) return E_ABORT;
  // binding_ takes a reference of its own here. Abort uses it, and OnStopBinding or Detach drops
  // it.
  if (b) b->AddRef();
  binding_.Reset(b);
  lastActivity_ = GetTickCount();
  // A failure here would end the bind before it began.
  return S_OK;
}

STDMETHODIMP CWinDownloader::CBindCallback::OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode,
                                                       LPCWSTR statusText) {
  if (detached_) return E_ABORT;
  lastActivity_ = GetTickCount();
  // The digest travels in the final URL; the moniker tells each new address.
  if (statusCode == BINDSTATUS_REDIRECTING && statusText) redirectUrl_ = statusText;
  // A total of 0 means the size is unknown. The notification still counted as activity, but no
  // fraction is reported.
  if (progressMax == 0) return S_OK;
  // For example, 500 of 2000 reports 0.25.
  if (progress_) progress_(StageReport{DL_CODE_PROGRESS, static_cast<double>(progress) / static_cast<double>(progressMax)});
  return S_OK;
}

STDMETHODIMP CWinDownloader::CBindCallback::OnStopBinding(HRESULT hr, LPCWSTR) {
  // After Detach, only the binding reference is dropped; the results the attempt already read stay
  // as they were.
  if (detached_) {
    binding_.Reset();
    return S_OK;
  }
  // A failure to store the data stays the attempt's result.
  if (result_ == S_OK) result_ = hr;
  // Setting this ends Bind's wait loop.
  stopped_ = true;
  binding_.Reset();
  return S_OK;
}

STDMETHODIMP CWinDownloader::CBindCallback::GetBindInfo(DWORD* flags, BINDINFO* info) {
  // Asynchronous, so that the downloading thread keeps the clock between
  // notifications; pulled from a stream, so that the data goes straight to
  // the target; never from or into the cache, so that a retry fetches afresh.
  if (flags)
    *flags = BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE | BINDF_PULLDATA | BINDF_GETNEWESTVERSION | BINDF_NOWRITECACHE |
             BINDF_PRAGMA_NO_CACHE;
  if (info) info->dwCodePage = 65001;
  return S_OK;
}

STDMETHODIMP CWinDownloader::CBindCallback::GetBindInfoEx(DWORD* flags, BINDINFO* info, DWORD* flags2,
                                                          DWORD* reserved) {
  if (flags2) *flags2 = 0;
  if (reserved) *reserved = 0;
  return GetBindInfo(flags, info);
}

STDMETHODIMP CWinDownloader::CBindCallback::OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM* medium) {
  if (detached_) return E_ABORT;
  lastActivity_ = GetTickCount();
  // Other media count as a sign of life but write nothing.
  if (!medium || medium->tymed != TYMED_ISTREAM || !medium->pstm) return S_OK;
  if (buffer_.size() < kReadBlock) buffer_.resize(kReadBlock);
  // Everything available now must be read, or no further data is announced.
  for (;;) {
    ULONG read = 0;
    const HRESULT hr = medium->pstm->Read(buffer_.data(), static_cast<ULONG>(buffer_.size()), &read);
    if (read > 0) {
      DWORD done = 0;
      if (file_ == INVALID_HANDLE_VALUE || !WriteFile(file_, buffer_.data(), read, &done, nullptr) || done != read) {
        const DWORD error = file_ == INVALID_HANDLE_VALUE ? ERROR_INVALID_HANDLE : GetLastError();
        WriteLog(L"WriteFile failed:%lu:%s\r\n", error, Utils::SystemErrorText(error).c_str());
        // Returned, the failure stops the bind and comes back as its result.
        result_ = HRESULT_FROM_WIN32(error ? error : ERROR_WRITE_FAULT);
        return result_;
      }
      written_ += read;
    }
    // S_OK with data means more may be readable right away, so the loop reads again.
    if (hr != S_OK || read == 0) break;  // S_FALSE: the end; E_PENDING: more later
  }
  return S_OK;
}

void CWinDownloader::CBindCallback::Detach() {
  // Set first, so that every handler that checks it answers E_ABORT from now on. file_ is dropped
  // because Attempt closes the file right after Detach.
  detached_ = true;
  binding_.Reset();
  file_ = INVALID_HANDLE_VALUE;
  progress_ = nullptr;
}

bool CWinDownloader::CBindCallback::Abort() {
  // There is nothing to abort before OnStartBinding or after OnStopBinding.
  if (!binding_) return false;
  const HRESULT hr = binding_.Get()->Abort();
  if (FAILED(hr)) WriteLog(L"IBinding::Abort failed:0x%08lx\r\n", static_cast<unsigned long>(hr));
  return SUCCEEDED(hr);
}

CWinDownloader::CWinDownloader(StageCallback callback, const std::wstring& url, const std::wstring& targetPath,
                               Download::PackageGate gate)
    : callback(std::move(callback)),
      targetPath(targetPath),
      url(url),
      gate(std::move(gate)),
      stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      worker(this, L"ABDEF", &CWinDownloader::DownloadThread) {
  // A missing stop event is tolerated: Bind then waits on messages alone and DownloadThread sleeps
  // instead.
  if (!stopEvent) WriteLog(L"CreateEvent failed:%lu\r\n", GetLastError());
  if (!worker.Started())
    WriteLog(L"thread creation failed:%lu:%s\r\n", worker.Error(), Utils::SystemErrorText(worker.Error()).c_str());
}

CWinDownloader::~CWinDownloader() {
  stopping = true;
  if (stopEvent) SetEvent(stopEvent.Get());
  // A worker that was never started is still suspended; let it run to its
  // first check so that it can be joined.
  if (!started.exchange(true)) worker.Resume();
  worker.Join();
}

void CWinDownloader::Start() {
  // Only the first call to Start or to the destructor resumes the worker.
  if (started.exchange(true)) return;
  if (worker.Resume()) return;
  // Without its worker nothing else would ever report.
  WriteLog(L"the download worker did not start:%lu:%s\r\n", worker.Error(),
           Utils::SystemErrorText(worker.Error()).c_str());
  if (worker.Started()) {
    TerminateThread(worker.Handle(), 1);  // suspended for good: it could never be joined
    worker.Join();
  }
  Report(DL_CODE_FAIL, 0.0, kTagUrlDownload, NoWorkerFailCause(worker.Error()));
}

void CWinDownloader::Report(int32_t code, double value, const wchar_t* text, int32_t cause) {
  // Once destruction has begun, no report reaches the owner.
  if (stopping || !callback) return;
  callback(StageReport{code, value, text, cause});
}

// For example, "a b/é" becomes the bytes "a b/" C3 A9, which encode as "a+b/%C3%A9".
std::wstring CWinDownloader::EncodeUrl(const std::wstring& url) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string bytes = Utils::ToNarrow(url, Utils::kUtf8CodePage);
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x21 && c <= 0x7E) {
      out += static_cast<char>(c);
    } else if (c == 0x20) {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return Utils::ToWide(out, Utils::kUtf8CodePage);
}

HRESULT CWinDownloader::Bind(const std::wstring& target, CBindCallback* bindCallback) {
  const Download::UrlmonEntries& urlmon = Download::LoadUrlmon();
  if (FAILED(urlmon.result)) return urlmon.result;
  Utils::UniqueCom<IMoniker> moniker;
  HRESULT hr = urlmon.createUrlMonikerEx(nullptr, target.c_str(), moniker.Receive(), URL_MK_UNIFORM);
  if (FAILED(hr)) {
    WriteLog(L"CreateURLMonikerEx failed:0x%08lx\r\n", static_cast<unsigned long>(hr));
    return hr;
  }
  Utils::UniqueCom<IBindCtx> context;
  hr = urlmon.createAsyncBindCtx(0, static_cast<IBindStatusCallbackEx*>(bindCallback), nullptr, context.Receive());
  if (FAILED(hr)) {
    WriteLog(L"CreateAsyncBindCtx failed:0x%08lx\r\n", static_cast<unsigned long>(hr));
    return hr;
  }
  Utils::UniqueCom<IStream> stream;
  hr = moniker.Get()->BindToStorage(context.Get(), nullptr, IID_IStream, reinterpret_cast<void**>(stream.Receive()));
  if (FAILED(hr)) {
    WriteLog(L"BindToStorage failed:0x%08lx\r\n", static_cast<unsigned long>(hr));
    return hr;
  }
  if (bindObserver) bindObserver(bindCallback);

  // Notifications arrive as messages to this thread; between them the wait
  // has a deadline: the latest sign of life plus the stall limit.
  const DWORD stallMs = static_cast<DWORD>(Download::StallSeconds()) * 1000;
  bool stalled = false;
  bool aborting = false;
  DWORD abortedAt = 0;
  while (!bindCallback->Stopped()) {
    const DWORD now = GetTickCount();
    DWORD wait = 0;
    if (!aborting) {
      // Unsigned subtraction stays correct when GetTickCount wraps around.
      const DWORD quiet = now - bindCallback->LastActivity();
      if (stopping || quiet >= stallMs) {
        // A stop also aborts the bind, but the attempt is not counted as stalled.
        stalled = !stopping;
        if (stalled) WriteLog(L"no sign of life for %lu ms: the attempt is abandoned\r\n", quiet);
        aborting = true;
        abortedAt = now;
        // When nothing could be aborted, the loop ends and the function returns kStalled or
        // E_ABORT.
        if (!bindCallback->Abort()) break;
        continue;
      }
      // For example, with 30000 allowed and 12000 quiet, the wait is 18000.
      wait = stallMs - quiet;
    } else {
      const DWORD since = now - abortedAt;
      if (since >= kAbortGraceMs) {
        WriteLog(L"the aborted bind did not stop within %lu ms\r\n", kAbortGraceMs);
        break;
      }
      wait = kAbortGraceMs - since;
    }
    // The stop event stays set once destruction began; after the abort only
    // messages matter.
    const HANDLE stop = stopEvent.Get();
    const bool watchStop = stop && !aborting;
    // Returns on the stop event, a queued message or the deadline. The loop then checks Stopped
    // and the clock again.
    MsgWaitForMultipleObjects(watchStop ? 1 : 0, watchStop ? &stop : nullptr, FALSE, wait, QS_ALLINPUT);
    PumpMessages();
  }
  // A stall outranks whatever the bind reported. A bind that never stopped gives E_ABORT.
  if (stalled) return kStalled;
  if (!bindCallback->Stopped()) return E_ABORT;
  return bindCallback->Result();
}

HRESULT CWinDownloader::Attempt(const std::wstring& target, std::wstring* finalUrl) {
  *finalUrl = target;
  // CREATE_ALWAYS empties any earlier content. Share mode 0 keeps other openers out until the file
  // is closed.
  Utils::UniqueFile file(
      CreateFileW(targetPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    WriteLog(L"CreateFile failed:%lu:%s\r\n", error, Utils::SystemErrorText(error).c_str());
    return HRESULT_FROM_WIN32(error);
  }
  // This attempt's own callback: whatever its bind delivers after the
  // attempt is over finds it detached, never the next attempt's file.
  const Utils::UniqueCom<CBindCallback> bindCallback = CBindCallback::Create(
      file.Get(), [this](const StageReport& report) { Report(report.code, report.value, report.text, report.cause); });
  if (!bindCallback) {
    WriteLog(L"no memory for the bind-status callback\r\n");
    return E_OUTOFMEMORY;
  }
  HRESULT hr = Bind(target, bindCallback.Get());
  // Detach comes before the handle closes, so late data from this bind never writes to a closed or
  // reused handle.
  bindCallback.Get()->Detach();
  // A close failure replaces only a success and never an earlier failure.
  if (!CloseHandle(file.Release()) && hr == S_OK) {
    const DWORD error = GetLastError();
    WriteLog(L"CloseHandle failed:%lu\r\n", error);
    hr = HRESULT_FROM_WIN32(error);
  }
  // The redirect is recorded even when the attempt fails.
  if (!bindCallback.Get()->RedirectUrl().empty()) *finalUrl = bindCallback.Get()->RedirectUrl();
  if (hr != S_OK) return hr;

  const DWORD status = bindCallback.Get()->HttpStatus();
  // The moniker treats an error page as a successful download, so the status decides.
  if (status >= 400) {
    WriteLog(L"HTTP status %lu\r\n", status);
    return kHttpError;
  }
  const int64_t announced = bindCallback.Get()->AnnouncedLength();
  // Checked only when the length is known. For example, 900 written of an announced 1000 gives
  // kTruncated.
  if (announced >= 0 && bindCallback.Get()->Written() != static_cast<uint64_t>(announced)) {
    WriteLog(L"received %llu of %lld bytes\r\n", static_cast<unsigned long long>(bindCallback.Get()->Written()),
             static_cast<long long>(announced));
    return kTruncated;
  }
  return S_OK;
}

HRESULT CWinDownloader::Verify(const std::wstring& finalUrl) {
  const std::string expected = Download::GetUrlMd5(Utils::ToNarrow(finalUrl, Utils::kUtf8CodePage));
  const Download::PackageCheck check = Download::CheckDownloadedPackage(expected, targetPath, gate);
  // A URL without a digest is reported as a message, and the gate still decides whether to accept.
  if (check.digest == Download::DigestCheck::NoDigest) Report(DL_CODE_MESSAGE, 0.0, kMsgUrlDownloadNoUrlMd5);
  if (check.Accepted()) return S_OK;
  if (check.digest == Download::DigestCheck::Mismatch)
    WriteLog(L"the file does not match the digest of %s\r\n", finalUrl.c_str());
  Report(DL_CODE_MESSAGE, 0.0, kMsgUrlDownloadMd5Mismatch);
  // A refused signature returns its own code; any other rejection returns kDigestMismatch.
  return check.signatureRefused ? check.signatureResult : kDigestMismatch;
}

unsigned CWinDownloader::DownloadThread(void* downloader) {
  auto* self = static_cast<CWinDownloader*>(downloader);
  // A worker that the destructor resumed only so it could be joined exits here.
  if (self->stopping) return 0;
  // The apartment lasts for the whole thread. A failure is logged and the attempts still run.
  const Utils::ComApartment com;
  if (!com) WriteLog(L"CoInitializeEx failed:0x%08lx\r\n", static_cast<unsigned long>(com.Result()));
  self->Report(DL_CODE_START, 1.0, L"");
  if (self->targetPath.empty()) {
    self->Report(DL_CODE_FAIL, 1.0, L"");
    return 0;
  }
  std::wstring target = self->url;
  if (target.compare(0, 8, L"file:///") != 0) target = EncodeUrl(target);

  HRESULT first = S_OK;
  for (int attempt = 1; attempt <= kAttempts && !self->stopping; ++attempt) {
    std::wstring finalUrl;
    HRESULT hr = self->Attempt(target, &finalUrl);
    if (hr == S_OK) hr = self->Verify(finalUrl);
    if (hr == S_OK) {
      self->Report(DL_CODE_SUCCESS, 0.0, kTagUrlDownload);
      return 0;
    }
    // The first failure becomes the cause of DL_CODE_FAIL.
    if (first == S_OK) first = hr;
    WriteLog(L"attempt %d failed:0x%08lx:%s\r\n", attempt, static_cast<unsigned long>(hr),
             Utils::SystemErrorText(static_cast<unsigned long>(hr)).c_str());
    // What failed is never handed over, not even to the next attempt.
    Download::RemoveFile(self->targetPath);
    // The pause ends early when the destructor sets the stop event.
    if (self->stopEvent)
      WaitForSingleObject(self->stopEvent.Get(), kAttemptPauseMs);
    else
      Sleep(kAttemptPauseMs);
    // Only the last attempt reports failure. While stopping, the loop exits first, and Report
    // would drop the message anyway.
    if (attempt == kAttempts)
      self->Report(DL_CODE_FAIL, 0.0, kTagUrlDownload, static_cast<int32_t>(first));
  }
  return 0;
}
