/*
 * Decides whether a local file may stand in for the package download, and copies it to the target
 * when it may. Start runs Run on a worker; Run gets the expected digest from ExpectedDigest, then
 * CheckAndCopy holds the source, checks it and copies it, and last the copy goes through
 * CheckDownloadedPackage like a downloaded file. stopping_ is shared by the destructor and the
 * worker: once set, Report sends nothing and the copy loop stops, removing its partial target.
 * Every failure path reports DL_CODE_FAIL with cause 0, except a worker that could not be
 * launched.
 */
#include "download/offline_package.h"

#include "download/curl_client.h"
#include "download/digest.h"
#include "download/package_check.h"
#include "download/package_signature.h"
#include "utils/file_lock.h"
#include "utils/handle.h"
#include "utils/log.h"
#include "utils/text.h"

namespace Download {

std::wstring OfflinePackageName(const std::wstring& url) {
  // When there is neither a query nor a fragment, find_first_of gives npos, and substr(0, npos)
  // keeps the whole URL.
  const size_t end = url.find_first_of(L"?#");
  const std::wstring path = url.substr(0, end);
  const size_t slash = path.rfind(L'/');
  if (slash == std::wstring::npos) return L"";
  const std::wstring name = path.substr(slash + 1);
  if (name.empty() || name == L"." || name == L"..") return L"";
  if (name.find_first_of(L"\\:*?\"<>|") != std::wstring::npos) return L"";
  for (wchar_t c : name)
    if (c < 0x20) return L"";
  return name;
}

}  // namespace Download

COfflinePackage::COfflinePackage(StageCallback callback, Download::OfflinePackageRequest request)
    : callback_(std::move(callback)), request_(std::move(request)) {}

COfflinePackage::~COfflinePackage() {
  // Set before the worker is closed, so a running Run stops its copy and sends no further reports.
  stopping_ = true;
  worker_.Close();
}

void COfflinePackage::Start() {
  if (stopping_) return;
  unsigned long error = 0;
  // Launch returning true means Run is under way. A failed launch is reported only when
  // destruction has not begun, with a cause built from the system error.
  if (worker_.Launch(this, &COfflinePackage::Run, &error) || stopping_) return;
  WriteLog(L"the offline package worker did not start:%lu\r\n", error);
  Report(DL_CODE_FAIL, 0.0, kTagOfflinePackage, NoWorkerFailCause(error));
}

void COfflinePackage::Report(int32_t code, double value, const wchar_t* text, int32_t cause) {
  if (stopping_ || !callback_) return;
  callback_(StageReport{code, value, text, cause});
}

std::string COfflinePackage::ExpectedDigest() {
  std::string digest = Download::GetUrlMd5(Utils::ToNarrow(request_.url, CP_UTF8));
  // The digest carried by the URL as given is preferred; the network is used only when it carries
  // none.
  if (Download::KindOfDigest(digest) != Download::DigestKind::None) return digest;
  // Without libcurl's set-up the final URL cannot be found, so "" is returned and the file is not
  // used.
  if (!request_.curlReady) return {};
  // The digest of the final URL, as the downloaders take it.
  CurlClient client(request_.url, L"", nullptr);
  if (request_.proxy) client.SetProxyRoute(request_.proxy->RouteFor(request_.url));
  const std::string finalUrl = client.GetRealUrl_Str(Utils::ToNarrow(request_.url, CP_UTF8));
  WriteLog(L"offline package: the final URL is %s\r\n", Utils::ToWide(finalUrl, CP_UTF8).c_str());
  digest = Download::GetUrlMd5(finalUrl);
  // A final URL that carries no recognised digest also gives "".
  return Download::KindOfDigest(digest) != Download::DigestKind::None ? digest : std::string();
}

bool COfflinePackage::CheckAndCopy(const std::string& expected) {
  const std::wstring& source = request_.sourcePath;
  // Held while it is checked and copied, so that the copy is the file checked.
  const Utils::FileLock file = Utils::FileLock::Hold(source);
  if (!file) {
    WriteLog(L"offline package ignored, it cannot be read:%lu:%s:%s\r\n", file.Error(),
             Utils::SystemErrorText(file.Error()).c_str(), source.c_str());
    return false;
  }
  // The digest is read through the held handle before anything is written to the target.
  if (Download::CheckFileDigest(expected, file.Get()) != Download::DigestCheck::Match) {
    WriteLog(L"offline package ignored, its digest is not the URL's: %s\r\n", source.c_str());
    return false;
  }
  if (!request_.gate.pin.Empty()) {
    const Download::SignatureCheck signature = Download::CheckPackageSignature(file, request_.gate.pin.thumbprint);
    if (!signature.Accepted()) {
      WriteLog(L"offline package ignored, its signature: %s: %s\r\n", signature.text.c_str(), source.c_str());
      return false;
    }
  }

  LARGE_INTEGER size = {};
  LARGE_INTEGER zero = {};
  // The digest and signature checks read through the same handle, so the pointer goes back to the
  // start before the copy. The size is only used for the percentages.
  if (!GetFileSizeEx(file.Get(), &size) || !SetFilePointerEx(file.Get(), zero, nullptr, FILE_BEGIN)) {
    const DWORD error = GetLastError();
    WriteLog(L"offline package ignored, it cannot be read:%lu:%s\r\n", error, Utils::SystemErrorText(error).c_str());
    return false;
  }
  // CREATE_ALWAYS replaces any earlier target, and share mode 0 keeps others out while it is
  // written.
  Utils::UniqueFile target(CreateFileW(request_.targetPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!target) {
    const DWORD error = GetLastError();
    WriteLog(L"offline package not copied, the target cannot be made:%lu:%s:%s\r\n", error,
             Utils::SystemErrorText(error).c_str(), request_.targetPath.c_str());
    return false;
  }
  // A copy that stops half way is removed: only a whole, checked copy stays.
  const auto dropCopy = [&] {
    target.Reset();
    Download::RemoveFile(request_.targetPath);
    return false;
  };
  std::string buffer(kChunkBytes, '\0');
  const double total = static_cast<double>(size.QuadPart);
  int64_t copied = 0;
  int lastPercent = -1;
  for (;;) {
    if (stopping_) return dropCopy();
    DWORD got = 0;
    if (!ReadFile(file.Get(), &buffer[0], kChunkBytes, &got, nullptr)) {
      const DWORD error = GetLastError();
      WriteLog(L"offline package not copied, reading failed:%lu:%s\r\n", error, Utils::SystemErrorText(error).c_str());
      return dropCopy();
    }
    if (got == 0) break;
    DWORD put = 0;
    if (!WriteFile(target.Get(), buffer.data(), got, &put, nullptr) || put != got) {
      const DWORD error = GetLastError();
      WriteLog(L"offline package not copied, writing failed:%lu:%s\r\n", error, Utils::SystemErrorText(error).c_str());
      return dropCopy();
    }
    copied += got;
    // With a 1,000,000-byte file, the first 262,144-byte chunk gives 26, reported as 0.26. A
    // report goes out only when the whole percent changes, so there are at most 101 progress
    // reports.
    const int percent = total > 0 ? static_cast<int>(copied * 100.0 / total) : 100;
    if (percent != lastPercent) {
      lastPercent = percent;
      Report(DL_CODE_PROGRESS, percent / 100.0, L"");
    }
  }
  // The target is closed before CheckDownloadedPackage holds it, since that check refuses a file
  // it cannot hold.
  target.Reset();
  return true;
}

unsigned COfflinePackage::Run(void* parameter) {
  auto* self = static_cast<COfflinePackage*>(parameter);
  self->Report(DL_CODE_START, 1.0, L"");
  const std::wstring& source = self->request_.sourcePath;
  const std::string expected = self->ExpectedDigest();
  if (expected.empty()) {
    WriteLog(L"offline package not used, no digest to check it against: %s\r\n", source.c_str());
    self->Report(DL_CODE_FAIL, 0.0, kTagOfflinePackage);
    return 0;
  }
  if (!self->CheckAndCopy(expected)) {
    self->Report(DL_CODE_FAIL, 0.0, kTagOfflinePackage);
    return 0;
  }
  // The copy is checked as a download is, and handed over held.
  const Download::PackageCheck check =
      Download::CheckDownloadedPackage(expected, self->request_.targetPath, self->request_.gate);
  if (!check.Accepted()) {
    // RemoveFile treats a file already gone as no failure, so this is harmless after a signature
    // refusal has already deleted the copy.
    Download::RemoveFile(self->request_.targetPath);
    WriteLog(L"offline package ignored, its copy did not pass the check: %s\r\n", source.c_str());
    self->Report(DL_CODE_FAIL, 0.0, kTagOfflinePackage);
    return 0;
  }
  WriteLog(L"offline package used, nothing downloaded: %s\r\n", source.c_str());
  // The held copy is now either in the gate's hand-over or in `check`, and `check` lets it go at
  // return.
  self->Report(DL_CODE_SUCCESS, 0.0, kTagOfflinePackage);
  return 0;
}
