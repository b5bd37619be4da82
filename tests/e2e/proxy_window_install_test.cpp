// The real installer with its window installs behind a proxy that only the
// user's Internet settings name (no -proxy= on its command line), with both
// libcurl downloaders. The window is driven from another process through
// Active Accessibility (acc_client): "立即安装", then "安装完成". The package
// server answers 403 to any request that did not come through a proxy, and
// every request it saw must be in the proxy's own log.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "app/install_location.h"
#include "tests/e2e/installer_copy.h"
#include "tests/support/process.h"
#include "tests/support/product_shortcuts.h"
#include "tests/support/user_proxy_settings.h"
#include "utils/handle.h"
#include "utils/text.h"

using namespace TestSupport;

namespace {

const std::wstring kStateDir = Utils::ToWide(E2E_STATE_DIR, CP_UTF8);
const std::wstring kProxyDir = Utils::ToWide(PROXY_STATE_DIR, CP_UTF8);
constexpr wchar_t kMainTitle[] = L"Parlomind";
constexpr wchar_t kPromptTitle[] = L"消息框";

std::string ReadText(const std::wstring& path) {
  std::string s;
  ReadFileBytes(path, &s);
  return s;
}

std::string PackagePort() { return ReadText(kStateDir + L"\\port"); }

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// acc_client's verb on the installer's window of that title; true when it
// did it. Windows are looked up in the installer's process alone: the
// product titles its window "Parlomind" too.
bool Accessible(DWORD process, const wchar_t* verb, const wchar_t* title, const wchar_t* name, DWORD waitMs) {
  const std::wstring command = Quote(BinDir() + L"\\acc_client.exe") + L" --pid=" + std::to_wstring(process) + L" " +
                               verb + L" " + Quote(title) + L" " + Quote(name) + L" " + std::to_wstring(waitMs);
  return RunAndWait(command, waitMs + 30000) == 0;
}

bool Visible(DWORD process, const wchar_t* title) {
  for (HWND hwnd = nullptr; (hwnd = ::FindWindowExW(nullptr, hwnd, nullptr, title)) != nullptr;) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(hwnd, &owner);
    if (owner == process && ::IsWindowVisible(hwnd)) return true;
  }
  return false;
}

std::wstring InstalledFolder() {
  InstallLocation location;
  std::wstring value;
  location.ReadRegistryString(L"InstallPath", &value);
  return value;
}

class ProxyWindowInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(0, ProxyPort(kProxyDir, "open")) << "the proxies are not running";
    EndProcessesNamed(L"parlomind.exe");
    Clean();
  }
  void TearDown() override {
    EndInstaller();
    RemoveUserProxySettings();
    Clean();
  }
  void Clean() {
    const std::wstring installed = InstalledFolder();
    if (!installed.empty()) RemoveTree(installed);
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
    DeleteFileW(DesktopLink().c_str());
    DeleteFileW(QuickLaunchLink().c_str());
  }
  void EndInstaller() {
    if (!setup_) return;
    if (::WaitForSingleObject(setup_.Get(), 0) == WAIT_TIMEOUT) ::TerminateProcess(setup_.Get(), 98);
    ::WaitForSingleObject(setup_.Get(), 10000);
    setup_.Reset();
  }

  // The installer as a user starts it, with no proxy of its own, in Chinese
  // (the texts the test presses); waits for its window.
  void Start(int type, const std::wstring& url) {
    log_ = std::make_unique<TempDir>();
    std::wstring command = Quote(InstallerCopy()) + L" -log=" + Quote(log_->File(L"setup.log")) +
                           L" -language=1 -downloadtype=" + std::to_wstring(type) + L" -downloadurl=" + url;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    setup_.Reset(pi.hProcess);
    process_ = pi.dwProcessId;
    ::CloseHandle(pi.hThread);
    for (int i = 0; i < 300 && !Visible(process_, kMainTitle); ++i) ::Sleep(100);
    ASSERT_TRUE(Visible(process_, kMainTitle)) << "no window\n" << Log();
  }

  // Until the finished page shows; false as soon as a prompt (the failed
  // download's) shows instead, the installer ends or the time is up.
  bool Finished(DWORD withinMs) {
    const DWORD begin = ::GetTickCount();
    while (::GetTickCount() - begin < withinMs) {
      if (Visible(process_, kPromptTitle)) return false;
      if (::WaitForSingleObject(setup_.Get(), 0) != WAIT_TIMEOUT) return false;
      if (Accessible(process_, L"wait", kMainTitle, L"安装完成", 2000)) return true;
    }
    return false;
  }

  DWORD ExitCode(DWORD waitMs = 30000) {
    if (::WaitForSingleObject(setup_.Get(), waitMs) != WAIT_OBJECT_0) return 0xFFFFFFF1;
    DWORD code = 0xFFFFFFF0;
    ::GetExitCodeProcess(setup_.Get(), &code);
    return code;
  }

  std::string Log() const { return log_ ? ReadText(log_->File(L"setup.log")) : std::string(); }

  Utils::UniqueHandle setup_;
  DWORD process_ = 0;
  std::unique_ptr<TempDir> log_;
};

// A one-click install from the window, through the proxy the settings name
// or their configuration script answers.
TEST_F(ProxyWindowInstall, OneClickInstallGoesThroughTheUsersProxy) {
  const std::string open = "127.0.0.1:" + std::to_string(ProxyPort(kProxyDir, "open"));
  const std::string pac = "http://127.0.0.1:" + PackagePort() + "/pac/" + std::to_string(ProxyPort(kProxyDir, "open"));
  struct Case {
    const char* name;
    int type;
    UserProxySettings settings;
  } cases[] = {
      {"named proxy", 1, {kProxyDirect | kProxyNamed, open, "<local>", ""}},
      {"named proxy", 3, {kProxyDirect | kProxyNamed, open, "<local>", ""}},
      {"configuration script", 3, {kProxyDirect | kProxyScript, "", "", pac}},
  };
  std::istringstream urls(ReadText(kStateDir + L"\\urls"));
  std::string file, path;
  while (urls >> file >> path)
    if (file == "demo_package.exe") break;
  ASSERT_EQ(file, "demo_package.exe") << "the package is not served";

  int unique = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", -downloadtype=" + std::to_string(c.type));
    ASSERT_TRUE(WriteUserProxySettings(c.settings));
    // The id ends at the comma, so that no id is the start of another.
    const std::string id = "id=pw" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++unique) + ",";
    const std::wstring url = Utils::ToWide("http://127.0.0.1:" + PackagePort() + "/o/" + id + "proxied=1" + path,
                                           CP_UTF8);
    ASSERT_NO_FATAL_FAILURE(Start(c.type, url));
    const DWORD begin = ::GetTickCount();
    ASSERT_TRUE(Accessible(process_, L"press", kMainTitle, L"立即安装", 20000));
    const bool finished = Finished(120000);
    printf("[ measured ] -downloadtype=%d, %s: finished %d after %.1f s\n", c.type, c.name, finished,
           (::GetTickCount() - begin) / 1000.0);
    EXPECT_TRUE(finished) << Log();
    EXPECT_NE(std::string::npos, Log().find("proxy: " + open)) << Log();

    // Every request the package server saw came through the proxy.
    const size_t served = Count(ReadText(kStateDir + L"\\requests.log"), id);
    const size_t proxied = Count(ReadText(kProxyDir + L"\\open.log"), id);
    EXPECT_GT(served, 0u);
    EXPECT_EQ(served, proxied);

    if (finished) {
      EXPECT_FALSE(InstalledFolder().empty());
      ASSERT_TRUE(Accessible(process_, L"press", kMainTitle, L"关闭", 20000));
      EXPECT_EQ(ExitCode(), 0u);
    }
    EndInstaller();
    RemoveUserProxySettings();
    Clean();
  }
}

}  // namespace
