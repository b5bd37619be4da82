/*
 * Parses the text forms Windows uses for proxy settings: proxy lists, bypass lists and
 * configuration script answers. Split turns a text into non-empty items at any separator
 * character, so repeated separators and empty entries vanish; ProxyForScheme, BypassMatches and
 * ParsePacAnswer all build on it. Every comparison goes through Lower. HostOf and DropScheme strip
 * schemes and ports so that bypass entries and URLs compare by host alone.
 */
#include "download/proxy_route.h"

#include <cwctype>
#include <vector>

namespace Download {
namespace {

std::wstring Lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}

std::vector<std::wstring> Split(const std::wstring& text, const wchar_t* separators) {
  std::vector<std::wstring> items;
  std::wstring item;
  for (wchar_t c : text) {
    // wcschr also finds the string's terminating null, so this test keeps an embedded null
    // character from acting as a separator.
    if (wcschr(separators, c) && c != L'\0') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty()) items.push_back(item);
  return items;
}

std::wstring DropScheme(const std::wstring& address) {
  const size_t mark = address.find(L"://");
  return mark == std::wstring::npos ? address : address.substr(mark + 3);
}

// "host:port", "host", "[::1]:8080" -> the host part.
std::wstring HostOf(const std::wstring& hostAndPort) {
  // "[::1]:8080" gives "::1"; with no closing bracket, everything after '[' is kept.
  if (!hostAndPort.empty() && hostAndPort[0] == L'[') {
    const size_t close = hostAndPort.find(L']');
    return close == std::wstring::npos ? hostAndPort.substr(1) : hostAndPort.substr(1, close - 1);
  }
  const size_t colon = hostAndPort.find(L':');
  // Exactly one colon marks a port ("h:8080" gives "h"); "::1" has several and stays whole.
  if (colon != std::wstring::npos && hostAndPort.find(L':', colon + 1) == std::wstring::npos)
    return hostAndPort.substr(0, colon);
  return hostAndPort;  // no port, or a bare IPv6 address
}

bool WildcardMatch(const wchar_t* pattern, const wchar_t* text) {
  // Iterative matcher with one back-tracking point for the last '*'.
  const wchar_t* star = nullptr;
  const wchar_t* resume = nullptr;
  while (*text) {
    // A '*' records the point to return to; on a later mismatch it absorbs one more character of
    // text. "*.corp.example" against "dl.corp.example" advances resume until ".corp.example" lines
    // up.
    if (*pattern == L'*') {
      star = pattern++;
      resume = text;
    } else if (*pattern == L'?' || (*pattern && *pattern == *text)) {
      ++pattern;
      ++text;
    } else if (star) {
      pattern = star + 1;
      text = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == L'*') ++pattern;
  // Once the text is used up, only trailing stars may remain in the pattern.
  return *pattern == L'\0';
}

}  // namespace

std::wstring ProxyForScheme(const std::wstring& list, const std::wstring& scheme) {
  const std::wstring wanted = Lower(scheme) + L"=";
  std::wstring fallback;
  // White space separates entries too, so "http=a:80 https=b:8080" is read as two entries.
  for (const auto& entry : Split(list, L"; \t\r\n")) {
    const size_t equals = entry.find(L'=');
    if (equals == std::wstring::npos) {
      // Only the first entry without a scheme is kept as the fallback, and a later matching
      // "scheme=" entry still wins.
      if (fallback.empty()) fallback = DropScheme(entry);
    } else if (Lower(entry.substr(0, equals + 1)) == wanted) {
      return DropScheme(entry.substr(equals + 1));
    }
  }
  return fallback;
}

bool BypassMatches(const std::wstring& bypassList, const std::wstring& host) {
  const std::wstring name = Lower(host);
  if (name.empty()) return false;
  for (const auto& raw : Split(bypassList, L";, \t\r\n")) {
    const std::wstring entry = Lower(raw);
    if (entry == L"<local>") {
      if (name.find(L'.') == std::wstring::npos && name.find(L':') == std::wstring::npos) return true;
      continue;
    }
    // Split yields no empty items, so entry[0] exists.
    if (entry[0] == L'<') continue;  // other markers ("<-loopback>") name no host
    const std::wstring pattern = HostOf(DropScheme(entry));
    if (!pattern.empty() && WildcardMatch(pattern.c_str(), name.c_str())) return true;
  }
  return false;
}

bool ParsePacAnswer(const std::wstring& answer, std::wstring* proxy) {
  // Entries are tried in order: "SOCKS s:1080; PROXY a:3128" gives "a:3128".
  for (const auto& entry : Split(answer, L";")) {
    const std::vector<std::wstring> words = Split(entry, L" \t\r\n");
    if (words.empty()) continue;
    const std::wstring kind = Lower(words[0]);
    if (words.size() == 1) {
      if (kind == L"direct") {
        proxy->clear();
        return true;
      }
      // WinHTTP hands a script's "PROXY a:1" on as the bare "a:1".
      if (words[0].find(L':') != std::wstring::npos && words[0].find(L'=') == std::wstring::npos) {
        *proxy = DropScheme(words[0]);
        return true;
      }
      continue;
    }
    // An address without a colon ("PROXY a") is skipped, as is any kind other than PROXY or HTTP.
    if (words.size() == 2 && (kind == L"proxy" || kind == L"http") && words[1].find(L':') != std::wstring::npos) {
      *proxy = words[1];
      return true;
    }
  }
  return false;
}

std::wstring UrlScheme(const std::wstring& url) {
  const size_t mark = url.find(L"://");
  return mark == std::wstring::npos ? std::wstring() : Lower(url.substr(0, mark));
}

std::wstring UrlHost(const std::wstring& url) {
  const size_t mark = url.find(L"://");
  if (mark == std::wstring::npos) return L"";
  std::wstring authority = url.substr(mark + 3);
  // With no '/', '?' or '#', find_first_of gives npos and the whole rest is kept.
  authority = authority.substr(0, authority.find_first_of(L"/?#"));
  const size_t at = authority.rfind(L'@');
  if (at != std::wstring::npos) authority = authority.substr(at + 1);
  return Lower(HostOf(authority));
}

}  // namespace Download
