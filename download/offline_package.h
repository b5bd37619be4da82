#pragma once
// The package taken from a file beside the installer instead of the network.
// The file must be named as the package URL's last segment; it is used only
// when its MD5 equals the digest the URL carries (the URL as given, or the
// final URL behind its redirects when the given one carries none) and, with
// a publisher pin, when it is signed under that pin. Then it is copied to the
// target path with progress, and the copy goes through the same check as a
// downloaded package (download/package_check.h) before DL_CODE_SUCCESS.
//
// A file that fails either check is ignored: logged, and reported as
// DL_CODE_FAIL (cause 0) so that the owner goes on to the download. The file
// beside the installer is only ever read: it is not ours, and nothing here
// moves, changes or deletes it.
#include <atomic>
#include <memory>
#include <string>

#include "download/downloader.h"
#include "download/package_gate.h"
#include "download/proxy_resolver.h"
#include "download/worker_slot.h"

namespace Download {

// The file name `url`'s last path segment gives (query and fragment left
// out), or "" when it cannot name a file in a folder: empty, "." or "..", or
// holding a path separator, a drive colon or a character file names refuse.
std::wstring OfflinePackageName(const std::wstring& url);

struct OfflinePackageRequest {
  std::wstring sourcePath;  // the file beside the installer
  std::wstring url;         // the package URL as given
  std::wstring targetPath;
  PackageGate gate;
  bool curlReady = true;  // needed only to resolve a URL without a digest
  std::shared_ptr<ProxyResolver> proxy;
};

}  // namespace Download

class COfflinePackage : public CDownloader {
 public:
  static constexpr DWORD kChunkBytes = 256 * 1024;

  COfflinePackage(StageCallback callback, Download::OfflinePackageRequest request);
  ~COfflinePackage() override;

  void Start() override;

 private:
  static unsigned Run(void* self);
  // The digest to check against, or "" (then the file is not used).
  std::string ExpectedDigest();
  // The file beside the installer, checked, then copied; false when it is
  // ignored (logged).
  bool CheckAndCopy(const std::string& expected);
  void Report(int32_t code, double value, const wchar_t* text, int32_t cause = 0);

  StageCallback callback_;
  Download::OfflinePackageRequest request_;
  Download::WorkerSlot worker_;
  std::atomic<bool> stopping_{false};
};
