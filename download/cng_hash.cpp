/*
 * Wraps one CNG hash object. The constructor opens the algorithm provider, reads the digest length
 * and creates the hash, and sets ok_ only when all three succeed. Add feeds data while ok_ holds.
 * FinishHex ends the hash once and turns the digest into lowercase hex. Any failure clears ok_, so
 * later calls answer false or "". Two small helpers check and lower hexadecimal text.
 */
#include "download/cng_hash.h"

#include "utils/log.h"

namespace Download {

CngHash::CngHash(const wchar_t* algorithm) {
  NTSTATUS st = BCryptOpenAlgorithmProvider(algorithm_.Receive(), algorithm, nullptr, 0);
  if (st != 0) {
    WriteLog(L"BCryptOpenAlgorithmProvider(%s) failed:0x%08lx\r\n", algorithm, static_cast<unsigned long>(st));
    return;
  }
  DWORD got = 0;
  st = BCryptGetProperty(algorithm_.Get(), BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&length_), sizeof(length_),
                         &got, 0);
  // The length must fit the 64-byte buffer FinishHex uses: 16 for MD5, 32 for SHA-256.
  if (st != 0 || length_ == 0 || length_ > 64) {
    WriteLog(L"BCryptGetProperty failed:0x%08lx\r\n", static_cast<unsigned long>(st));
    return;
  }
  st = BCryptCreateHash(algorithm_.Get(), hash_.Receive(), nullptr, 0, nullptr, 0, 0);
  if (st != 0) {
    WriteLog(L"BCryptCreateHash failed:0x%08lx\r\n", static_cast<unsigned long>(st));
    return;
  }
  ok_ = true;
}

bool CngHash::Add(const void* bytes, ULONG size) {
  if (!ok_) return false;
  // CNG takes a non-const pointer but only reads the data.
  const NTSTATUS st = BCryptHashData(hash_.Get(), static_cast<PUCHAR>(const_cast<void*>(bytes)), size, 0);
  if (st != 0) {
    WriteLog(L"BCryptHashData failed:0x%08lx\r\n", static_cast<unsigned long>(st));
    ok_ = false;
  }
  return ok_;
}

std::string CngHash::FinishHex() {
  if (!ok_) return "";
  // Cleared before finishing, so a second call returns "" even when this one fails.
  ok_ = false;  // a finished hash takes no more data
  unsigned char value[64] = {};
  const NTSTATUS st = BCryptFinishHash(hash_.Get(), value, length_, 0);
  if (st != 0) {
    WriteLog(L"BCryptFinishHash failed:0x%08lx\r\n", static_cast<unsigned long>(st));
    return "";
  }
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length_ * 2);
  // Each byte gives two digits, high nibble first: 0x3c becomes "3c".
  for (DWORD i = 0; i < length_; ++i) {
    out += kHex[value[i] >> 4];
    out += kHex[value[i] & 15];
  }
  return out;
}

// An empty string has no non-hex character and so gives true.
bool IsHexDigits(const std::string& text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace Download
