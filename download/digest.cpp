/*
 * Gets the expected package digest from a URL and computes MD5 or SHA-256 digests of files with a
 * CNG hash, reading 256 KiB blocks. CheckFileDigest picks the algorithm from the length of the
 * expected value, computes the file's digest through one of the FileDigest overloads, and compares
 * the two without regard to case. The path overload opens the file and hands the handle to the
 * handle overload.
 */
#include "download/digest.h"

#include <windows.h>

#include <new>
#include <vector>

#include "download/cng_hash.h"
#include "utils/handle.h"
#include "utils/log.h"
#include "utils/text.h"

namespace Download {
namespace {

// Reads of 256 KiB keep the digest at md5sum's speed under Wine (1 MiB was
// no faster, scripts/bench-download); the hash itself does not care about
// the block size.
constexpr DWORD kReadBlock = 256 * 1024;

}  // namespace

std::string GetUrlMd5(const std::string& url) {
  const size_t a = url.rfind('/');
  if (url.empty() || a == std::string::npos || a == 0) return "";
  const std::string prefix = url.substr(0, a);
  const size_t b = prefix.rfind('/');
  if (b == std::string::npos) return "";
  return prefix.substr(b + 1);
}

DigestKind KindOfDigest(const std::string& digest) {
  if (digest.size() == 32) return DigestKind::Md5;
  // A 64-character value is taken as SHA-256 only when it is all hexadecimal digits; any other
  // length means the URL carries no digest.
  if (digest.size() == 64 && IsHexDigits(digest)) return DigestKind::Sha256;
  return DigestKind::None;
}

std::string FileDigest(const std::wstring& path, DigestKind kind) {
  if (path.empty() || kind == DigestKind::None) return "";
  // FILE_SHARE_READ lets other readers in but no writer while the file is hashed. The handle
  // closes when file goes out of scope.
  Utils::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    WriteLog(L"CreateFile failed:%lu\r\n", GetLastError());
    return "";
  }
  return FileDigest(file.Get(), kind);
}

std::string FileDigest(HANDLE file, DigestKind kind) {
  if (file == INVALID_HANDLE_VALUE || !file || kind == DigestKind::None) return "";
  LARGE_INTEGER start = {};
  // Rewinding makes the digest cover the file from its first byte, whatever an earlier reader left
  // the position at.
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
    WriteLog(L"SetFilePointerEx failed:%lu\r\n", GetLastError());
    return "";
  }
  CngHash hash(kind == DigestKind::Md5 ? BCRYPT_MD5_ALGORITHM : BCRYPT_SHA256_ALGORITHM);
  if (!hash) return "";
  std::vector<unsigned char> buffer;
  // A failed allocation returns "", which Compare treats as a mismatch.
  try {
    buffer.resize(kReadBlock);
  } catch (const std::bad_alloc&) {
    WriteLog(L"out of memory\r\n");
    return "";
  }
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, buffer.data(), kReadBlock, &read, nullptr)) {
      WriteLog(L"ReadFile failed:%lu\r\n", GetLastError());
      return "";
    }
    // A successful read of 0 bytes is the end of the file.
    if (read == 0) break;
    if (!hash.Add(buffer.data(), read)) return "";
  }
  return hash.FinishHex();
}

std::string GetFileMd5(const std::string& path) {
  return FileDigest(Utils::ToWide(path, Utils::kActiveCodePage), DigestKind::Md5);
}

std::string GetFileSha256(const std::string& path) {
  return FileDigest(Utils::ToWide(path, Utils::kActiveCodePage), DigestKind::Sha256);
}

namespace {
DigestCheck Compare(const std::string& expected, const std::string& actual) {
  // A file that could not be read was not verified, so it must not pass.
  if (actual.empty()) return DigestCheck::Mismatch;
  // Only the expected value is lowercased, because FinishHex already gives lowercase hexadecimal.
  // So "ABC1..." and "abc1..." match.
  return actual == LowerAscii(expected) ? DigestCheck::Match : DigestCheck::Mismatch;
}
}  // namespace

DigestCheck CheckFileDigest(const std::string& expected, const std::wstring& path) {
  const DigestKind kind = KindOfDigest(expected);
  if (kind == DigestKind::None) return DigestCheck::NoDigest;
  return Compare(expected, FileDigest(path, kind));
}

DigestCheck CheckFileDigest(const std::string& expected, HANDLE file) {
  const DigestKind kind = KindOfDigest(expected);
  if (kind == DigestKind::None) return DigestCheck::NoDigest;
  return Compare(expected, FileDigest(file, kind));
}

}  // namespace Download
