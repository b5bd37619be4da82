#pragma once
// Download type 2: the system's URL moniker download. The moniker fetches the
// file on this downloader's worker thread and a bind-status callback writes
// what arrives into the target, turns progress notifications into
// DL_CODE_PROGRESS and follows redirects to learn the final URL.
//
// The bind runs asynchronously, with the worker pumping its messages, so that
// the worker keeps the clock: an attempt without any sign of life for
// Download::StallSeconds() is aborted. (A synchronous URLDownloadToFileW calls
// nothing of ours while a server holds the connection silent, so it could
// wait for ever.)
//
// A finished file is checked like the libcurl downloaders check theirs: an
// HTTP error status, a body shorter than its Content-Length, or a digest that
// differs from the final URL's digest segment fails the attempt and the file
// is deleted; a URL without a digest segment gets DL_CODE_MESSAGE and no
// check. No resume, never DL_CODE_RETRY: up to three attempts, each failure
// followed by a one-second pause, then DL_CODE_FAIL whose cause is the first
// failure's HRESULT. Only the first Start has an effect.
#include <urlmon.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "download/downloader.h"
#include "download/package_gate.h"
#include "utils/com.h"
#include "utils/handle.h"
#include "utils/thread.h"

class CWinDownloader : public CDownloader {
 public:
  static constexpr int kAttempts = 3;
  static constexpr DWORD kAttemptPauseMs = 1000;
  // How long an aborted bind may take to say it has stopped.
  static constexpr DWORD kAbortGraceMs = 5000;

  // One attempt's bind-status callback. The moniker holds references to it
  // for as long as its bind lives, and that can outlast the attempt: a bind
  // that does not stop within its grace after an abort still delivers
  // notifications later. So every attempt has an object of its own, counted
  // by references, and once its attempt is over (Detach) it writes nothing,
  // reports nothing and answers what could go on with E_ABORT; a late
  // notification never reaches the next attempt's file or state, nor a
  // downloader that is gone.
  //
  // It also takes part in the HTTP negotiation to learn the response status
  // and length: the moniker hands over an error page (404, 500) or a cut
  // body as if it were the file. Notifications arrive on the thread that
  // started the bind (it pumps their messages); Detach runs there too.
  class CBindCallback final : public IBindStatusCallbackEx, public IHttpNegotiate {
   public:
    // A new callback holding one reference for the caller; empty when out
    // of memory. Received data goes to `file` (not owned: it must stay open
    // until Detach), DL_CODE_PROGRESS to `progress`.
    static Utils::UniqueCom<CBindCallback> Create(HANDLE file, StageCallback progress);
    CBindCallback(const CBindCallback&) = delete;
    CBindCallback& operator=(const CBindCallback&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP OnStartBinding(DWORD reserved, IBinding* binding) override;
    STDMETHODIMP GetPriority(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnLowResource(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) override;
    STDMETHODIMP OnStopBinding(HRESULT result, LPCWSTR error) override;
    STDMETHODIMP GetBindInfo(DWORD* flags, BINDINFO* info) override;
    STDMETHODIMP OnDataAvailable(DWORD flags, DWORD size, FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }
    STDMETHODIMP GetBindInfoEx(DWORD* flags, BINDINFO* info, DWORD* flags2, DWORD* reserved) override;
    STDMETHODIMP BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* additionalHeaders) override;
    STDMETHODIMP OnResponse(DWORD responseCode, LPCWSTR responseHeaders, LPCWSTR, LPWSTR* additionalHeaders) override;

    // Ends the attempt: lets go of the binding, the file and the progress
    // callback. The results below stay readable.
    void Detach();
    // Aborts the running bind; false when there is none to abort.
    bool Abort();

    bool Stopped() const { return stopped_; }
    // OnStopBinding's result, or the failure to store the data.
    HRESULT Result() const { return result_; }
    DWORD LastActivity() const { return lastActivity_; }  // GetTickCount of the latest notification
    // The address of the latest redirect; empty when there was none.
    const std::wstring& RedirectUrl() const { return redirectUrl_; }
    uint64_t Written() const { return written_; }
    // The response's Content-Length when its body is not encoded; -1 unknown.
    int64_t AnnouncedLength() const { return announcedLength_; }
    DWORD HttpStatus() const { return httpStatus_; }  // of the latest response; 0 = none

   private:
    CBindCallback(HANDLE file, StageCallback progress);
    ~CBindCallback() = default;  // by the last Release

    std::atomic<ULONG> references_{1};
    std::atomic<bool> detached_{false};
    StageCallback progress_;
    Utils::UniqueCom<IBinding> binding_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::vector<char> buffer_;
    bool stopped_ = false;
    HRESULT result_ = S_OK;
    std::atomic<DWORD> lastActivity_{0};
    std::wstring redirectUrl_;
    uint64_t written_ = 0;
    int64_t announcedLength_ = -1;
    std::atomic<DWORD> httpStatus_{0};
  };

  // Without a pin in the gate only the URL's digest is checked
  // (download/package_check.h).
  CWinDownloader(StageCallback callback, const std::wstring& url, const std::wstring& targetPath,
                 Download::PackageGate gate = {});
  ~CWinDownloader() override;

  void Start() override;

  // Test seam: called on the downloading thread with each attempt's
  // bind-status callback once its bind is under way. Set before Start.
  using BindObserver = std::function<void(IBindStatusCallback* callback)>;
  void ObserveBindsForTests(BindObserver observer) { bindObserver = std::move(observer); }

  // Printable ASCII except space stays, a space becomes "+", every other
  // UTF-8 byte "%XX" (uppercase). Reserved characters and existing escapes
  // are left alone.
  static std::wstring EncodeUrl(const std::wstring& url);

  // The HRESULTs of attempts that the moniker itself took for a success.
  static constexpr HRESULT kHttpError = INET_E_DOWNLOAD_FAILURE;               // status 400 and above
  static constexpr HRESULT kStalled = static_cast<HRESULT>(0x800705B4);         // ERROR_TIMEOUT: no sign of life
  static constexpr HRESULT kTruncated = static_cast<HRESULT>(0x80070026);       // ERROR_HANDLE_EOF: body cut short
  static constexpr HRESULT kDigestMismatch = static_cast<HRESULT>(0x80091007);  // CRYPT_E_HASH_VALUE

 private:
  static unsigned DownloadThread(void* downloader);
  // One attempt into targetPath: S_OK when the whole body is there;
  // `finalUrl` gets the address the body came from.
  HRESULT Attempt(const std::wstring& target, std::wstring* finalUrl);
  HRESULT Bind(const std::wstring& target, CBindCallback* bindCallback);
  // Checks a complete file against the final URL's digest segment and the
  // publisher pin: kDigestMismatch, or the signature's refusal code.
  HRESULT Verify(const std::wstring& finalUrl);
  void Report(int32_t code, double value, const wchar_t* text, int32_t cause = 0);

  StageCallback callback;
  std::wstring targetPath;
  std::wstring url;
  Download::PackageGate gate;
  BindObserver bindObserver;
  std::atomic<bool> started{false};
  std::atomic<bool> stopping{false};
  Utils::UniqueHandle stopEvent;
  Utils::Thread worker;  // last: destroyed (joined) before everything it uses
};
