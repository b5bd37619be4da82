/*
 * Decides, once per resolver, whether the package download goes straight to the server or through
 * a proxy. RouteFor serialises callers on a mutex and keeps the first answer Resolve gives.
 * Resolve tries the setting given at construction first. Next it tries the current user's Internet
 * settings: automatic detection or a configuration script through LookUpScript, then the named
 * proxy list filtered by the bypass list. Strings that WinHTTP allocates are held by GlobalText so
 * they are freed on every return path.
 */
#include "download/proxy_resolver.h"

#include <windows.h>
#include <winhttp.h>

#include "utils/handle.h"
#include "utils/log.h"
#include "utils/text.h"

namespace Download {
namespace {

// Lets the session in LookUpScript be closed by its holder on every return.
struct WinHttpTraits {
  static HINTERNET Invalid() { return nullptr; }
  static void Close(HINTERNET h) { WinHttpCloseHandle(h); }
};
using UniqueWinHttp = Utils::UniqueResource<WinHttpTraits>;

// WinHTTP hands its texts over in GlobalAlloc'ed memory owned by the caller.
struct GlobalText {
  LPWSTR text = nullptr;
  GlobalText() = default;
  // Copying is deleted so that no two holders free the same block.
  GlobalText(const GlobalText&) = delete;
  GlobalText& operator=(const GlobalText&) = delete;
  ~GlobalText() {
    if (text) GlobalFree(text);
  }
  // A null pointer reads as empty text.
  std::wstring Get() const { return text ? text : L""; }
};

// Holds the three strings WinHttpGetIEProxyConfigForCurrentUser allocates, so Resolve frees them
// whichever way it returns.
struct UserSettings {
  BOOL autoDetect = FALSE;
  GlobalText scriptUrl;
  GlobalText proxy;
  GlobalText bypass;
};

// "user:secret@host:port" -> "host:port".
std::wstring WithoutUserInfo(const std::wstring& address) {
  // The last '@' ends the user info, so "a@b@host:8080" gives "host:8080" and a password
  // containing '@' is dropped whole.
  const size_t at = address.rfind(L'@');
  return at == std::wstring::npos ? address : address.substr(at + 1);
}

// The script's or detection's answer; false when the lookup failed.
bool LookUpScript(const std::wstring& url, bool autoDetect, const std::wstring& scriptUrl, std::wstring* proxy,
                  std::wstring* bypass) {
  // The session itself goes direct; it serves only detection and the script download.
  UniqueWinHttp session(WinHttpOpen(L"Parlomind", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) {
    WriteLog(L"proxy: WinHttpOpen failed:%lu\r\n", GetLastError());
    return false;
  }
  // One limit for resolve, connect, send and receive. A failure to set it is only logged and the
  // lookup runs with WinHTTP's own limits.
  const int t = ProxyResolver::kLookupTimeoutMs;
  if (!WinHttpSetTimeouts(session.Get(), t, t, t, t))
    WriteLog(L"proxy: WinHttpSetTimeouts failed:%lu\r\n", GetLastError());

  WINHTTP_AUTOPROXY_OPTIONS options = {};
  if (autoDetect) {
    options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  if (!scriptUrl.empty()) {
    options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = scriptUrl.c_str();
  }
  // Lets WinHTTP answer an authentication challenge from the script server with the user's
  // credentials.
  options.fAutoLogonIfChallenged = TRUE;

  WINHTTP_PROXY_INFO info = {};
  const DWORD begin = GetTickCount();
  const BOOL ok = WinHttpGetProxyForUrl(session.Get(), url.c_str(), &options, &info);
  const DWORD error = ok ? 0 : GetLastError();
  // Ownership passes to the holders right after the call and before any return, so both strings
  // are freed whether or not they are used; on failure they stay null.
  GlobalText infoProxy, infoBypass;
  infoProxy.text = info.lpszProxy;
  infoBypass.text = info.lpszProxyBypass;
  WriteLog(L"proxy: WinHttpGetProxyForUrl %s after %lu ms:%lu\r\n", ok ? L"answered" : L"failed",
           GetTickCount() - begin, error);
  if (!ok) return false;
  // Any access type other than a named proxy is taken as the script choosing a direct connection;
  // bypass is left untouched.
  if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
    proxy->clear();
    return true;
  }
  // ParsePacAnswer takes the first usable entry. An answer naming only SOCKS or HTTPS proxies
  // counts as a failed lookup, so Resolve falls back to the named proxy.
  if (!ParsePacAnswer(infoProxy.Get(), proxy)) {
    WriteLog(L"proxy: the script's answer is not usable: %s\r\n", infoProxy.Get().c_str());
    return false;
  }
  *bypass = infoBypass.Get();
  return true;
}

}  // namespace

// Trimmed before the user info is dropped: " u:p@h:1 " becomes "h:1".
ProxyResolver::ProxyResolver(std::wstring setting) : setting_(WithoutUserInfo(Utils::Trim(setting))) {}

ProxyRoute ProxyResolver::RouteFor(const std::wstring& url) {
  // The lock is held through Resolve, so concurrent first callers wait for the one lookup. The
  // first caller's url decides the route for every later url.
  std::lock_guard<std::mutex> lock(mutex_);
  if (!asked_) {
    answer_ = Resolve(url);
    // Set even when the lookup failed, so no later call asks again.
    asked_ = true;
    if (answer_.proxy.empty())
      WriteLog(L"proxy: direct connection (%s)\r\n", answer_.source.c_str());
    else
      WriteLog(L"proxy: %s (%s)\r\n", answer_.proxy.c_str(), answer_.source.c_str());
  }
  return answer_;
}

ProxyRoute ProxyResolver::Resolve(const std::wstring& url) const {
  ProxyRoute route;
  if (!setting_.empty()) {
    route.decided = true;
    route.source = L"named by the command line or the settings file";
    // "DIRECT" in any case gives a decided route with an empty proxy: libcurl is told to use no
    // proxy rather than left to its defaults.
    if (_wcsicmp(setting_.c_str(), L"direct") != 0) route.proxy = setting_;
    return route;
  }

  UserSettings user;
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config = {};
  // The route stays undecided here, so the transfers keep libcurl's defaults.
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) {
    const DWORD error = GetLastError();
    WriteLog(L"proxy: WinHttpGetIEProxyConfigForCurrentUser failed:%lu\r\n", error);
    route.source = L"the user's Internet settings could not be read";
    return route;
  }
  user.autoDetect = config.fAutoDetect;
  user.scriptUrl.text = config.lpszAutoConfigUrl;
  user.proxy.text = config.lpszProxy;
  user.bypass.text = config.lpszProxyBypass;
  WriteLog(L"proxy: user settings: automatic detection %s, script \"%s\", proxy \"%s\", bypass \"%s\"\r\n",
           user.autoDetect ? L"on" : L"off", user.scriptUrl.Get().c_str(), user.proxy.Get().c_str(),
           user.bypass.Get().c_str());

  const std::wstring host = UrlHost(url);
  const std::wstring scriptUrl = user.scriptUrl.Get();
  if (user.autoDetect || !scriptUrl.empty()) {
    std::wstring proxy, bypass;
    if (LookUpScript(url, user.autoDetect != FALSE, scriptUrl, &proxy, &bypass)) {
      route.decided = true;
      route.source = scriptUrl.empty() ? L"automatic detection" : L"configuration script " + scriptUrl;
      if (!BypassMatches(bypass, host)) route.proxy = proxy;
      return route;
    }
    // As Windows does: without a script's answer the named proxy, if any,
    // else a direct connection.
    route.decided = !scriptUrl.empty();
    route.source = scriptUrl.empty() ? L"automatic detection found no script"
                                     : L"configuration script " + scriptUrl + L" gave no answer";
  }

  // For an https URL and the list "http=a:80;b:8080" this gives "b:8080".
  const std::wstring named = ProxyForScheme(user.proxy.Get(), UrlScheme(url));
  if (!named.empty()) {
    route.decided = true;
    // A bypassed host gets a decided route with no proxy, so libcurl does not take one from the
    // environment.
    if (BypassMatches(user.bypass.Get(), host)) {
      route.source = L"the host " + host + L" is in the user's bypass list";
    } else {
      route.proxy = named;
      route.source = L"the user's Internet settings";
    }
    return route;
  }
  // Keeps the reason a failed lookup left in source.
  if (route.source.empty()) route.source = L"no proxy in the user's Internet settings";
  return route;
}

}  // namespace Download
