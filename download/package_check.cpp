/*
 * Removes files and runs the check a finished package must pass. The file is held first, then its
 * digest is compared, then its signature is checked only under a pin. Keep decides who owns the
 * held file afterwards.
 */
#include "download/package_check.h"

#include "download/package_signature.h"
#include "utils/log.h"
#include "utils/text.h"

namespace Download {

void RemoveFile(const std::wstring& path) {
  if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
    WriteLog(L"DeleteFile failed:%lu:%s\r\n", GetLastError(), path.c_str());
}

namespace {
// With a hand-over, the lock moves there and check.package stays empty; otherwise the result owns
// it.
void Keep(PackageCheck& check, Utils::FileLock package, const PackageGate& gate) {
  if (gate.handOver)
    gate.handOver->Put(std::move(package));
  else
    check.package = std::move(package);
}
}  // namespace

PackageCheck CheckDownloadedPackage(const std::string& expectedDigest, const std::wstring& path,
                                    const PackageGate& gate) {
  const PublisherPin& pin = gate.pin;
  PackageCheck check;
  Utils::FileLock package = Utils::FileLock::Hold(path);
  if (!package) {
    // Held open for writing elsewhere, or gone: what would be checked now
    // need not be what runs later.
    check.openError = package.Error();
    WriteLog(L"package refused, it cannot be held for its check:%lu:%s\r\n", check.openError,
             Utils::SystemErrorText(check.openError).c_str());
    return check;
  }
  check.digest = CheckFileDigest(expectedDigest, package.Get());
  // NoDigest is not a mismatch, so such a file goes on to the pin check.
  if (check.digest == DigestCheck::Mismatch) return check;
  if (pin.Empty()) {
    Keep(check, std::move(package), gate);
    return check;
  }

  const SignatureCheck signature = CheckPackageSignature(package, pin.thumbprint);
  if (signature.Accepted()) {
    WriteLog(L"package signature verified: %s\r\n", signature.text.c_str());
    Keep(check, std::move(package), gate);
    return check;
  }
  check.signatureRefused = true;
  check.signatureResult = signature.result;
  WriteLog(L"package refused, it will not run: %s\r\n", signature.text.c_str());
  package.Close();  // a held file cannot be deleted
  RemoveFile(path);
  return check;
}

}  // namespace Download
