// Unattended installs behind a proxy, with both libcurl downloaders: the
// proxy comes from the user's Internet settings in this Wine prefix, the
// proxies are Debian's tinyproxy (proxy_server.py) and the package server
// refuses what should have come through a proxy and did not, or the reverse.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "app/install_location.h"
#include "tests/e2e/installer_copy.h"
#include "tests/support/process.h"
#include "tests/support/user_proxy_settings.h"
#include "utils/text.h"

using namespace TestSupport;

namespace {
const std::wstring kStateDir = Utils::ToWide(E2E_STATE_DIR, CP_UTF8);
const std::wstring kProxyDir = Utils::ToWide(PROXY_STATE_DIR, CP_UTF8);

std::string ReadText(const std::wstring& path) {
  std::string s;
  ReadFileBytes(path, &s);
  return s;
}

std::string PackagePort() { return ReadText(kStateDir + L"\\port"); }

int g_unique = 0;

// /o/<id,options>/<md5>/demo_package.exe; `id` names the request in the logs.
std::wstring Url(const std::string& options, std::string* id) {
  std::istringstream urls(ReadText(kStateDir + L"\\urls"));
  std::string file, path;
  while (urls >> file >> path)
    if (file == "demo_package.exe") break;
  *id = "px" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++g_unique);
  return Utils::ToWide("http://127.0.0.1:" + PackagePort() + "/o/id=" + *id + "," + options + path, CP_UTF8);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class ProxyInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(0, ProxyPort(kProxyDir, "open")) << "the proxies are not running";
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
  }
  void TearDown() override {
    RemoveUserProxySettings();
    SetEnvironmentVariableW(L"PARLOMIND_TEST_STALL_SECONDS", nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
  }
  DWORD Run(int type, const std::wstring& url, DWORD timeoutMs, DWORD* elapsedMs) {
    dir_ = std::make_unique<TempDir>();
    logPath_ = dir_->File(L"setup.log");
    const std::wstring command = Quote(InstallerCopy()) + L" -silent -log=" + Quote(logPath_) +
                                 L" -downloadtype=" + std::to_wstring(type) + L" -downloadurl=" + url +
                                 L" -installdir=" + Quote(dir_->Path());
    const DWORD begin = GetTickCount();
    const DWORD code = RunAndWait(command, timeoutMs);
    *elapsedMs = GetTickCount() - begin;
    return code;
  }
  bool Installed() const { return FileExists(dir_->File(L"parlomind") + L"\\parlomind.exe"); }
  std::string Log() const { return ReadText(logPath_); }

  std::unique_ptr<TempDir> dir_;
  std::wstring logPath_;
};

// Every way the user's settings route the download, with both libcurl
// downloaders; the package server refuses a request that took the wrong way.
TEST_F(ProxyInstall, UserSettingsRouteTheDownload) {
  const std::string open = "127.0.0.1:" + std::to_string(ProxyPort(kProxyDir, "open"));
  const std::string pac = "http://127.0.0.1:" + PackagePort() + "/pac/" + std::to_string(ProxyPort(kProxyDir, "open"));
  const std::string deadScript = "http://127.0.0.1:" + std::to_string(ProxyPort(kProxyDir, "dead")) + "/proxy.pac";
  struct Case {
    const char* name;
    unsigned flags;
    std::string proxy, bypass, script;
    bool viaProxy;
    DWORD withinMs;  // start-up, resolution and a 4 MiB loopback install
  } cases[] = {
      {"named proxy", 3, open, "<local>", "", true, 60000},
      {"per-scheme list", 3, "https=127.0.0.1:1;http=" + open, "", "", true, 60000},
      {"package host in the bypass list", 3, open, "<local>;127.0.0.*", "", false, 60000},
      {"configuration script", 5, "", "", pac, true, 60000},
      // An unreachable script gives a direct connection after a bounded wait.
      {"unreachable script", 5, "", "", deadScript, false, 60000},
  };
  const std::string proxyLog = "\\open.log";
  for (int type : {1, 3}) {
    for (const auto& c : cases) {
      ASSERT_TRUE(WriteUserProxySettings({c.flags, c.proxy, c.bypass, c.script}));
      std::string id;
      const std::wstring url = Url(c.viaProxy ? "proxied=1" : "direct=1", &id);
      DWORD elapsed = 0;
      const DWORD code = Run(type, url, 180000, &elapsed);
      printf("[ measured ] -downloadtype=%d, %s: exit %lu after %.1f s\n", type, c.name, code, elapsed / 1000.0);
      EXPECT_EQ(0u, code) << type << " " << c.name << "\n" << Log();
      EXPECT_TRUE(Installed()) << type << " " << c.name;
      EXPECT_LT(elapsed, c.withinMs) << type << " " << c.name;
      const std::string seen = ReadText(kProxyDir + Utils::ToWide(proxyLog, CP_UTF8));
      EXPECT_EQ(c.viaProxy, Count(seen, id) > 0) << type << " " << c.name << ": the proxy's log";
      if (c.viaProxy) {
        EXPECT_NE(std::string::npos, Log().find("proxy: " + open)) << type << " " << c.name;
      }
      RemoveUserProxySettings();
    }
  }
}

// A proxy that demands credentials the installer does not have, and a proxy
// that is not there: the download fails (exit 2) in bounded time and the log
// names the proxy and the reason. The proxy that demands credentials is asked
// a bounded number of times, never in a loop.
TEST_F(ProxyInstall, UnusableProxyFailsTheDownload) {
  const std::string auth = "127.0.0.1:" + std::to_string(ProxyPort(kProxyDir, "auth"));
  const std::string dead = "127.0.0.1:" + std::to_string(ProxyPort(kProxyDir, "dead"));
  struct Case {
    const char* name;
    std::string proxy;
    std::string reason;  // in the log
    DWORD withinMs;
  } cases[] = {
      // Wine completes no Negotiate or NTLM handshake against a Basic-only
      // proxy: the one more request is not even sent, the reason is clear.
      {"proxy demands authentication", auth, "the proxy requires authentication", 30000},
      // Refused connections cost no stall wait: the retry budget's pauses.
      {"dead proxy", dead, "proxy=" + dead, 60000},
  };
  for (int type : {1, 3}) {
    for (const auto& c : cases) {
      ASSERT_TRUE(WriteUserProxySettings({kProxyDirect | kProxyNamed, c.proxy, "", ""}));
      std::string id;
      DWORD elapsed = 0;
      const DWORD code = Run(type, Url("proxied=1", &id), 300000, &elapsed);
      printf("[ measured ] -downloadtype=%d, %s: exit %lu after %.1f s\n", type, c.name, code, elapsed / 1000.0);
      const std::string log = Log();
      EXPECT_EQ(2u, code) << type << " " << c.name << "\n" << log;
      EXPECT_FALSE(Installed()) << type << " " << c.name;
      EXPECT_LT(elapsed, c.withinMs) << type << " " << c.name;
      EXPECT_NE(std::string::npos, log.find(c.proxy)) << type << " " << c.name << ": the proxy is named";
      EXPECT_NE(std::string::npos, log.find(c.reason)) << type << " " << c.name << "\n" << log;
      if (c.proxy == auth) {
        const size_t asked = Count(ReadText(kProxyDir + L"\\auth.log"), id);
        EXPECT_GE(asked, 1u) << type;
        EXPECT_LE(asked, 2u) << type << ": asked again and again";
      }
      RemoveUserProxySettings();
    }
  }
}

}  // namespace
