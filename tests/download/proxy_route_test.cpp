// The texts Windows keeps for a user's proxy settings, read the way Windows
// programs read them: per-scheme proxy lists, bypass lists and the answers of
// proxy auto-configuration scripts.
#include <gtest/gtest.h>

#include "download/proxy_resolver.h"
#include "download/proxy_route.h"

using namespace Download;

namespace {

// Table-driven checks of the proxy helpers: ProxyForScheme picks a scheme's proxy from a proxy
// list, BypassMatches tests a host against a bypass list, ParsePacAnswer reduces a script's answer
// to one proxy, and UrlScheme and UrlHost extract the parts these lookups take. A ProxyResolver
// given a named setting must settle the route itself. Each failing row prints its inputs.
TEST(ProxyRoute, ProxyListNamesTheProxyOfAScheme) {
  // Entries split on semicolons or spaces, the scheme matches in any case and a scheme prefix on
  // the proxy is dropped; a list without = serves every scheme, and an entry without a scheme
  // serves any scheme that has none of its own.
  struct Case {
    const wchar_t* list;
    const wchar_t* scheme;
    const wchar_t* proxy;
  } cases[] = {
      {L"127.0.0.1:3128", L"http", L"127.0.0.1:3128"},
      {L"127.0.0.1:3128", L"https", L"127.0.0.1:3128"},
      {L"http=a:80;https=b:8080", L"https", L"b:8080"},
      {L"http=a:80;https=b:8080", L"http", L"a:80"},
      {L"http=a:80", L"https", L""},  // only http goes through a proxy
      {L"HTTP=a:80 ftp=c:21", L"http", L"a:80"},
      {L"http=http://a:80", L"http", L"a:80"},
      {L"ftp=c:21;d:3128", L"https", L"d:3128"},  // the entry without a scheme serves the rest
      {L"https=b:1;d:3128", L"https", L"b:1"},
      {L"", L"http", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.proxy, ProxyForScheme(c.list, c.scheme)) << c.list << " " << c.scheme;
}

TEST(ProxyRoute, BypassListMatchesHostsAsWindowsDoes) {
  struct Case {
    const wchar_t* list;
    const wchar_t* host;
    bool bypassed;
  } cases[] = {
      {L"<local>", L"intranet", true},
      {L"<local>", L"dl.example.com", false},
      {L"<local>", L"127.0.0.1", false},
      {L"*.example.com", L"dl.example.com", true},
      {L"*.example.com", L"example.com", false},
      {L"10.*", L"10.1.2.3", true},
      {L"10.*", L"110.1.2.3", false},
      {L"1?7.0.0.1", L"127.0.0.1", true},
      {L"DL.Example.COM", L"dl.example.com", true},
      {L"a.com; b.com ,c.com", L"c.com", true},
      {L"a.com; b.com ,c.com", L"d.com", false},
      {L"http://dl.example.com:8080", L"dl.example.com", true},
      {L"<-loopback>", L"loopback", false},
      {L"*", L"any.host", true},
      {L"", L"any.host", false},
      {L"*.example.com", L"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.bypassed, BypassMatches(c.list, c.host)) << c.list << " " << c.host;
}

TEST(ProxyRoute, ScriptAnswerGivesTheFirstUsableEntry) {
  // Entries are tried in order: PROXY host:port wins, DIRECT gives an empty proxy, SOCKS and HTTPS
  // entries are skipped and a bare host:port counts as a proxy; with no usable entry the result is
  // false.
  struct Case {
    const wchar_t* answer;
    bool usable;
    const wchar_t* proxy;
  } cases[] = {
      {L"PROXY a:1; DIRECT", true, L"a:1"},
      {L"DIRECT", true, L""},
      {L"  direct  ", true, L""},
      {L"PROXY a:1;PROXY b:2", true, L"a:1"},
      {L"SOCKS s:1; PROXY p:2", true, L"p:2"},
      {L"HTTPS s:443; DIRECT", true, L""},
      {L"a:1;b:2", true, L"a:1"},  // as WinHTTP hands a script's answer on
      {L"garbage", false, L""},
      {L"", false, L""},
      {L"PROXY", false, L""},
      {L"PROXY nohostport", false, L""},
      {L"SOCKS s:1", false, L""},
  };
  for (const auto& c : cases) {
    // Preset so a usable answer visibly overwrites it, DIRECT included with an empty string.
    std::wstring proxy = L"unchanged";
    EXPECT_EQ(c.usable, ParsePacAnswer(c.answer, &proxy)) << c.answer;
    if (c.usable) {
      EXPECT_EQ(c.proxy, proxy) << c.answer;
    }
  }
}

TEST(ProxyRoute, UrlSchemeAndHost) {
  // Scheme and host come back lowercased, without user info, port or IPv6 brackets; a text without
  // a scheme gives empty parts.
  struct Case {
    const wchar_t* url;
    const wchar_t* scheme;
    const wchar_t* host;
  } cases[] = {
      {L"http://127.0.0.1:8080/a/b.exe", L"http", L"127.0.0.1"},
      {L"HTTPS://user:pw@Dl.Example.com/x?y=1", L"https", L"dl.example.com"},
      {L"http://[::1]:80/", L"http", L"::1"},
      {L"http://intranet", L"http", L"intranet"},
      {L"no-scheme", L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.scheme, UrlScheme(c.url)) << c.url;
    EXPECT_EQ(c.host, UrlHost(c.url)) << c.url;
  }
}

// A proxy named by the command line or the settings file wins over the
// user's settings, and never carries a password along.
TEST(ProxyRoute, NamedSettingDecidesWithoutAskingWindows) {
  struct Case {
    const wchar_t* setting;
    const wchar_t* proxy;
  } cases[] = {
      {L"proxy.corp:8080", L"proxy.corp:8080"},
      {L"direct", L""},
      {L"DIRECT", L""},
      {L"user:secret@proxy.corp:8080", L"proxy.corp:8080"},
  };
  for (const auto& c : cases) {
    ProxyResolver resolver(c.setting);
    const ProxyRoute route = resolver.RouteFor(L"http://dl.example.com/p.exe");
    // Every row, the direct one included, is decided by the setting alone, and user:secret@ is cut
    // down to host:port.
    EXPECT_TRUE(route.decided) << c.setting;
    EXPECT_EQ(c.proxy, route.proxy) << c.setting;
  }
}

}  // namespace
