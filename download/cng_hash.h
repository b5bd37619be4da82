#pragma once
// One CNG hash (MD5 or SHA-256) fed in pieces, ending in lowercase hex; the
// shared ground of the file digests and the certificate thumbprints.
#include <windows.h>
#include <bcrypt.h>

#include <string>

#include "utils/handle.h"

namespace Download {

class CngHash {
 public:
  // `algorithm`: BCRYPT_MD5_ALGORITHM or BCRYPT_SHA256_ALGORITHM. A hash that
  // could not be set up logs why and answers false to every call.
  explicit CngHash(const wchar_t* algorithm);

  bool Add(const void* bytes, ULONG size);
  // The lowercase hexadecimal value, or "" after any failure.
  std::string FinishHex();

  explicit operator bool() const { return ok_; }

 private:
  struct AlgorithmTraits {
    static BCRYPT_ALG_HANDLE Invalid() { return nullptr; }
    static void Close(BCRYPT_ALG_HANDLE h) { BCryptCloseAlgorithmProvider(h, 0); }
  };
  struct HashTraits {
    static BCRYPT_HASH_HANDLE Invalid() { return nullptr; }
    static void Close(BCRYPT_HASH_HANDLE h) { BCryptDestroyHash(h); }
  };

  Utils::UniqueResource<AlgorithmTraits> algorithm_;
  Utils::UniqueResource<HashTraits> hash_;  // after the algorithm: destroyed first
  DWORD length_ = 0;
  bool ok_ = false;
};

// True when every character of `text` is a hexadecimal digit.
bool IsHexDigits(const std::string& text);
// `text` with the ASCII capitals made small.
std::string LowerAscii(std::string text);

}  // namespace Download
