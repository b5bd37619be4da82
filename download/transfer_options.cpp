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
  if (n == 0 || n >= 16) return kStallSeconds;
  const long value = wcstol(text, nullptr, 10);
  return value >= 1 && value <= kStallSeconds ? value : kStallSeconds;
}
}  // namespace

long StallSeconds() {
  long seconds = g_stallSeconds;
  if (seconds == 0) {
    seconds = StallSecondsFromEnvironment();
    g_stallSeconds = seconds;
  }
  return seconds;
}

long PartStallSeconds() { return StallSeconds() < kPartStallSeconds ? StallSeconds() : kPartStallSeconds; }

void SetStallSecondsForTests(long seconds) {
  g_stallSeconds = seconds >= 1 && seconds <= kStallSeconds ? seconds : 0;
}

int SetStallLimit(CURL* handle, long seconds) {
  int r = curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  r |= curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, seconds);
  return r;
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
  int r = curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  r |= curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!bundle.empty()) {
    r |= curl_easy_setopt(handle, CURLOPT_CAINFO, bundle.c_str());
    // A throw-away test CA publishes no revocation list; the check would
    // fail for every certificate it signs.
    r |= curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_REVOKE));
  }
  return static_cast<CURLcode>(r);
}

std::string UrlBytes(const std::wstring& url) {
  const bool isFile = url.compare(0, 8, L"file:///") == 0;
  return Utils::ToNarrow(url, isFile ? Utils::kActiveCodePage : Utils::kUtf8CodePage);
}

size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }

int SetBodilessRequest(CURL* handle, const std::string& urlBytes) {
  int r = curl_easy_setopt(handle, CURLOPT_URL, urlBytes.c_str());
  r |= curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  r |= curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &DiscardBody);
  r |= curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 60L);
  r |= SetStallLimit(handle, StallSeconds());
  r |= ApplyTlsVerification(handle);
  return r;
}

}  // namespace Download
