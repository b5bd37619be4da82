#pragma once
// What a downloader asks of a file it has finished, before it may report
// success: the digest the final URL carries (download/digest.h) and, when the
// program carries a publisher pin, the publisher's signature
// (download/package_signature.h). A refused signature counts as a digest
// failure: the downloader retries once, then fails; the refused file is
// deleted here, so it can never be run.
//
// The file is opened once, before anything is checked, and held
// (Utils::FileLock): the digest and the signature are computed through that
// handle, and an accepted file stays held, so that nobody can change,
// replace or delete it between its check and its start (download/package_gate.h).
#include <windows.h>

#include <string>

#include "download/digest.h"
#include "download/package_gate.h"
#include "utils/file_lock.h"

namespace Download {

struct PackageCheck {
  // The file could not be opened and held (the system's reason): nothing was
  // checked, and it is refused.
  DWORD openError = 0;
  DigestCheck digest = DigestCheck::NoDigest;
  bool signatureRefused = false;
  HRESULT signatureResult = S_OK;  // why it was refused (SignatureCheck::result)
  // The accepted file, held until this result is let go, when the gate has
  // no hand-over; nothing when refused or handed over.
  Utils::FileLock package;

  bool Accepted() const { return openError == 0 && digest != DigestCheck::Mismatch && !signatureRefused; }
};

// Deletes `path`; a file already gone is no failure, any other failure is
// logged with the path and otherwise ignored (the callers go on either way).
void RemoveFile(const std::wstring& path);

// Logs the signature's verdict either way. A digest mismatch is returned
// without looking at the signature. An accepted file goes, held, to the
// gate's hand-over.
PackageCheck CheckDownloadedPackage(const std::string& expectedDigest, const std::wstring& path,
                                    const PackageGate& gate);

}  // namespace Download
