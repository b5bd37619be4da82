/*
 * Sets the libcurl options the download transfers share: stall limits, TLS verification and
 * bodiless requests. The stall limit is read once from an environment variable that can only
 * shorten it, then kept in an atomic; tests may set it directly. A CA bundle path set by tests is
 * kept under a mutex and copied out for each handle.
 */
#include "download/transfer_options.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "utils/text.h"

namespace Download {
namespace {
std::mutex g_caMutex;
std::string g_caBundle;  // guarded by g_caMutex

// 0: not decided yet; otherwise the shortening in force (kStallSeconds when none).
std::atomic<long> g_stallSeconds{0};

long StallSecondsFromEnvironment() {
  wchar_t text[16] = {};
  const DWORD n = GetEnvironmentVariableW(L"PARLOMIND_TEST_STALL_SECONDS", text, 16);
  // Zero means the variable is unset or empty; 16 or more means it does not fit the buffer. Both
  // give the default.
  if (n == 0 || n >= 16) return kStallSeconds;
  const long value = wcstol(text, nullptr, 10);
  // wcstol gives 0 for text that is not a number, so that falls back too; the variable can only
  // shorten the limit.
  return value >= 1 && value <= kStallSeconds ? value : kStallSeconds;
}
}  // namespace

long StallSeconds() {
  // First callers racing here at worst read the environment twice and store the same value.
  long seconds = g_stallSeconds;
  if (seconds == 0) {
    seconds = StallSecondsFromEnvironment();
    g_stallSeconds = seconds;
  }
  return seconds;
}

// The smaller of the overall and per-part limits.
long PartStallSeconds() { return StallSeconds() < kPartStallSeconds ? StallSeconds() : kPartStallSeconds; }

void SetStallSecondsForTests(long seconds) {
  // Out of range resets to 0, so the next StallSeconds reads the environment again.
  g_stallSeconds = seconds >= 1 && seconds <= kStallSeconds ? seconds : 0;
}

CURLcode SetStallLimit(CURL* handle, long seconds) {
  // A rate below 1 byte per second for `seconds` aborts the transfer: in effect, no data for that
  // long.
  CURLcode result = curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  if (result) return result;
  return curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, seconds);
}

void SetCaBundleForTests(const std::string& pemPath) {
  std::lock_guard<std::mutex> lock(g_caMutex);
  g_caBundle = pemPath;
}

CURLcode ApplyTlsVerification(CURL* handle) {
  std::string bundle;
  {
    std::lock_guard<std::mutex> lock(g_caMutex);
    bundle = g_caBundle;
  }
  CURLcode result = curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  if (result) return result;
  result = curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  // Peer and host verification are always on; the bundle replaces the CA store only when a test
  // set one.
  if (result || bundle.empty()) return result;
  result = curl_easy_setopt(handle, CURLOPT_CAINFO, bundle.c_str());
  if (result) return result;
  // A throw-away test CA publishes no revocation list; the check would fail
  // for every certificate it signs.
  return curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_REVOKE));
}

std::string UrlBytes(const std::wstring& url) {
  // A local file URL goes to libcurl in the active code page; every other URL goes as UTF-8.
  const bool isFile = url.compare(0, 8, L"file:///") == 0;
  return Utils::ToNarrow(url, isFile ? Utils::kActiveCodePage : Utils::kUtf8CodePage);
}

// Returning the full size keeps libcurl from treating the write as failed.
size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }

CURLcode SetBodilessRequest(CURL* handle, const std::string& urlBytes) {
  CURLcode result = curl_easy_setopt(handle, CURLOPT_URL, urlBytes.c_str());
  if (result) return result;
  result = curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  if (result) return result;
  result = curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &DiscardBody);
  if (result) return result;
  result = curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 60L);
  if (result) return result;
  result = SetStallLimit(handle, StallSeconds());
  if (result) return result;
  return ApplyTlsVerification(handle);
}

}  // namespace Download
