#pragma once
// Finds the proxy of the package download the way Windows programs do:
//   1. a proxy named by the command line or the settings file ("-proxy=",
//      "Proxy="): "host:port", or "direct" for none;
//   2. the user's Internet settings (WinHttpGetIEProxyConfigForCurrentUser):
//      with automatic detection or a configuration script URL, the script's
//      answer for the package URL (WinHttpGetProxyForUrl, bounded by
//      kLookupTimeoutMs per step); when that fails, or without either, the
//      named proxy for the URL's scheme unless its host is in the bypass list;
//   3. otherwise a direct connection.
// The answer is looked up once, on the first call, and kept for the rest of
// the resolver's life, a failed lookup included: retries never ask again.
#include <mutex>
#include <string>

#include "download/proxy_route.h"

namespace Download {

class ProxyResolver {
 public:
  // Resolve, connect, send and receive limit of a script download or
  // detection. An unreachable script costs at most a few of these.
  static constexpr int kLookupTimeoutMs = 3000;

  // `setting`: the proxy the command line or the settings file names; empty
  // when neither does. A "user:password@" in it is dropped: passwords never
  // come from a file or a command line.
  explicit ProxyResolver(std::wstring setting = L"");
  ProxyResolver(const ProxyResolver&) = delete;
  ProxyResolver& operator=(const ProxyResolver&) = delete;

  // Any thread; blocks the first caller while the lookup runs.
  ProxyRoute RouteFor(const std::wstring& url);

 private:
  ProxyRoute Resolve(const std::wstring& url) const;

  const std::wstring setting_;
  std::mutex mutex_;
  bool asked_ = false;  // guarded by mutex_
  ProxyRoute answer_;   // guarded by mutex_
};

}  // namespace Download
