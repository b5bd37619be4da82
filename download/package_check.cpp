#include "download/package_check.h"

#include "download/package_signature.h"
#include "utils/log.h"

namespace Download {

void RemoveFile(const std::wstring& path) {
  if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
    WriteLog(L"DeleteFile failed:%lu:%s\r\n", GetLastError(), path.c_str());
}

PackageCheck CheckDownloadedPackage(const std::string& expectedDigest, const std::wstring& path,
                                    const PublisherPin& pin) {
  PackageCheck check;
  check.digest = CheckFileDigest(expectedDigest, path);
  if (check.digest == DigestCheck::Mismatch || pin.Empty()) return check;

  const SignatureCheck signature = CheckPackageSignature(path, pin.thumbprint);
  if (signature.Accepted()) {
    WriteLog(L"package signature verified: %s\r\n", signature.text.c_str());
    return check;
  }
  check.signatureRefused = true;
  check.signatureResult = signature.result;
  WriteLog(L"package refused, it will not run: %s\r\n", signature.text.c_str());
  RemoveFile(path);
  return check;
}

}  // namespace Download
