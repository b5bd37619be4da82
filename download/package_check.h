#pragma once
// What a downloader asks of a file it has finished, before it may report
// success: the digest the final URL carries (download/digest.h) and, when the
// program carries a publisher pin, the publisher's signature
// (download/package_signature.h). A refused signature counts as a digest
// failure: the downloader retries once, then fails; the refused file is
// deleted here, so it can never be run.
#include <windows.h>

#include <string>

#include "download/digest.h"
#include "download/publisher_pin.h"

namespace Download {

struct PackageCheck {
  DigestCheck digest = DigestCheck::NoDigest;
  bool signatureRefused = false;
  HRESULT signatureResult = S_OK;  // why it was refused (SignatureCheck::result)

  bool Accepted() const { return digest != DigestCheck::Mismatch && !signatureRefused; }
};

// Deletes `path`; a file already gone is no failure, any other failure is
// logged with the path and otherwise ignored (the callers go on either way).
void RemoveFile(const std::wstring& path);

// Logs the signature's verdict either way. A digest mismatch is returned
// without looking at the signature.
PackageCheck CheckDownloadedPackage(const std::string& expectedDigest, const std::wstring& path,
                                    const PublisherPin& pin);

}  // namespace Download
