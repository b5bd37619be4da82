#pragma once
// Where the libcurl transfers of one package download go: straight to the
// server or through an HTTP proxy, and why. The texts read here are the ones
// Windows keeps for a user's Internet settings: proxy lists that may name a
// proxy per scheme ("http=a:80;https=b:8080"), bypass lists ("<local>;
// *.corp.example;10.*") and the answers of a proxy auto-configuration script
// ("PROXY a:3128; DIRECT").
#include <string>

namespace Download {

struct ProxyRoute {
  std::wstring proxy;   // "host:port"; empty: a direct connection
  std::wstring source;  // where the answer came from, for the log
  // False when nothing was configured anywhere: the transfers are left as
  // libcurl makes them. True when a setting decided, even for "direct".
  bool decided = false;
};

// The proxy a Windows proxy list names for `scheme` ("http", "https"): the
// "scheme=" entry, else the first entry without a scheme; entries are
// separated by ';' or white space and a "http://" in front of an address is
// dropped. Empty when the list names none for that scheme.
std::wstring ProxyForScheme(const std::wstring& list, const std::wstring& scheme);

// Whether `host` is in a Windows bypass list: entries separated by ';', ','
// or white space; "<local>" stands for any host name without a dot; '*'
// matches any run of characters, '?' one; letters match in either case. A
// "scheme://" in front of an entry and a ":port" after the host are ignored.
bool BypassMatches(const std::wstring& bypassList, const std::wstring& host);

// The first usable entry of a proxy auto-configuration answer: "PROXY
// host:port" (or "HTTP host:port", or a bare "host:port" as WinHTTP hands
// the answer on) gives that proxy, "DIRECT" an empty one. Other kinds
// ("SOCKS", "HTTPS") are skipped. False when no entry is usable.
bool ParsePacAnswer(const std::wstring& answer, std::wstring* proxy);

// The scheme ("http") and host ("dl.example.com", "::1" without brackets) of
// a URL, in lower case; empty when the URL has none.
std::wstring UrlScheme(const std::wstring& url);
std::wstring UrlHost(const std::wstring& url);

}  // namespace Download
