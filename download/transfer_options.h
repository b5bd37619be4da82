#pragma once
// Settings shared by every libcurl transfer of the downloaders: TLS peer and
// host verification, and the URL bytes handed to libcurl.
#include <curl/curl.h>

#include <string>

namespace Download {

// Turns on peer and host verification. When a CA bundle has been set with
// SetCaBundleForTests, the transfer trusts exactly that bundle instead of the
// system store. Returns the ORed results of the options it set.
CURLcode ApplyTlsVerification(CURL* handle);

// Receive buffer of the body transfers. Under Wine every socket read is a
// round trip to the server process; libcurl's default 16 KiB buffer caps a
// loopback transfer far below what the disk takes. 2 MiB a transfer costs
// about 1.7 MiB of working set over 512 KiB (scripts/bench-download prints
// it), and keeps the single stream clear of curl's own speed, where 512 KiB
// and 1 MiB were measured at 0.86 to 0.94 x curl.
constexpr long kReceiveBufferBytes = 2 * 1024 * 1024;

// A transfer that delivers less than 1 byte per second for this long is
// abandoned, and so is a body-less request; the system downloader gives up
// an attempt after as long without any sign of life. Ranged parts of the
// multi-part downloader use the shorter kPartStallSeconds. A silent server
// must not hold the installer, a slow one that keeps sending must finish.
constexpr long kStallSeconds = 30;
constexpr long kPartStallSeconds = 5;

// The limits in force. The environment variable PARLOMIND_TEST_STALL_SECONDS
// (1 to 30) or SetStallSecondsForTests shortens every one of them to at most
// that many seconds, so tests can show a stall without waiting half a minute
// per attempt; nothing can lengthen them.
long StallSeconds();
long PartStallSeconds();
// 0 restores the limits (and the environment's value is read again).
void SetStallSecondsForTests(long seconds);

// Applies the stall limit (CURLOPT_LOW_SPEED_LIMIT 1 byte per second for
// `seconds`). Returns the first option that failed, or CURLE_OK.
CURLcode SetStallLimit(CURL* handle, long seconds);

// Test seam: a PEM bundle that replaces the system store for all later
// transfers of this process (an empty path restores the system store). Wine's
// default store accepts any self-signed certificate, so tests need a store
// they control to show that foreign certificates are refused.
void SetCaBundleForTests(const std::string& pemPath);

// The URL as libcurl takes it: UTF-8, except that a "file:///" URL is
// converted with the active code page (libcurl opens it as a local path).
std::string UrlBytes(const std::wstring& url);

// libcurl write callback that keeps nothing (body-less requests).
size_t DiscardBody(char* data, size_t size, size_t count, void* user);

// The options every body-less request (final URL, length) shares: the URL, no
// body, nothing kept of one, a 60 s connect limit, the stall limit and TLS
// verification. Returns the first option that failed, or CURLE_OK.
CURLcode SetBodilessRequest(CURL* handle, const std::string& urlBytes);

}  // namespace Download
