// A screen reader user and a keyboard user install the product: the real
// ParlomindSetup.exe, with its window, against the local package server,
// driven from this process only through what acc_client (Active
// Accessibility, from another process) reads and does, and through keys sent
// to the focused window. Every page and prompt is checked against a table of
// what a screen reader is told.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/install_location.h"
#include "tests/support/process.h"
#include "tests/support/product_shortcuts.h"
#include "utils/disk.h"
#include "utils/handle.h"
#include "utils/text.h"

using namespace TestSupport;

namespace {

const std::wstring kStateDir = Utils::ToWide(E2E_STATE_DIR, CP_UTF8);
constexpr const wchar_t* kMainTitle = L"Parlomind";
constexpr const wchar_t* kPromptTitle = L"消息框";

// The installer under test. Windows are looked up in its process alone: the
// product it installs and starts titles its window "Parlomind" too, and a
// product still closing must not be taken for the installer.
DWORD g_setupProcess = 0;

std::string ReadText(const std::wstring& path) {
  std::string s;
  ReadFileBytes(path, &s);
  return s;
}

// The URL under which the server offers the file of this name.
std::wstring PackageUrl(const std::string& file = "demo_package.exe") {
  const std::string port = ReadText(kStateDir + L"\\port");
  std::istringstream urls(ReadText(kStateDir + L"\\urls"));
  std::string name, path;
  while (urls >> name >> path)
    if (name == file) return Utils::ToWide("http://127.0.0.1:" + port + path, CP_UTF8);
  ADD_FAILURE() << file << " is not served";
  return L"";
}

// One line of acc_client's output.
struct Line {
  int depth = 0;
  std::wstring role, name, value, states;
};

struct ClientRun {
  DWORD exitCode = 0xFFFFFFFF;
  std::vector<Line> lines;
  std::string errors;  // what acc_client said went wrong
};

// Runs acc_client with the arguments and reads its UTF-8 lines.
ClientRun Client(const std::wstring& arguments, DWORD timeoutMs = 30000) {
  ClientRun run;
  SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
  Utils::UniqueHandle readEnd, writeEnd;
  if (!::CreatePipe(readEnd.Receive(), writeEnd.Receive(), &sa, 0)) return run;
  ::SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd.Get();
  si.hStdError = writeEnd.Get();
  si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  std::wstring command = Quote(BinDir() + L"\\acc_client.exe") + L" ";
  if (g_setupProcess != 0) command += L"--pid=" + std::to_wstring(g_setupProcess) + L" ";
  command += arguments;
  PROCESS_INFORMATION pi = {};
  if (!::CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    return run;
  }
  Utils::UniqueHandle process(pi.hProcess), thread(pi.hThread);
  writeEnd.Reset();
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(readEnd.Get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
  if (::WaitForSingleObject(process.Get(), timeoutMs) != WAIT_OBJECT_0) ::TerminateProcess(process.Get(), 99);
  ::GetExitCodeProcess(process.Get(), &run.exitCode);
  std::istringstream text(bytes);
  for (std::string raw; std::getline(text, raw);) {
    if (raw.rfind("acc_client: ", 0) == 0) {
      run.errors += raw + "\n";
      continue;
    }
    std::vector<std::wstring> fields;
    std::wstring wide = Utils::ToWide(raw, CP_UTF8);
    size_t start = 0;
    for (size_t tab; (tab = wide.find(L'\t', start)) != std::wstring::npos; start = tab + 1) {
      fields.push_back(wide.substr(start, tab - start));
    }
    fields.push_back(wide.substr(start));
    if (fields.size() < 6) continue;
    run.lines.push_back(Line{_wtoi(fields[0].c_str()), fields[1], fields[2], fields[3], fields[4]});
  }
  return run;
}

std::wstring Arg(const std::wstring& text) { return Quote(text); }

// Done, or why not: acc_client's exit code and what it said.
::testing::AssertionResult Succeeded(const ClientRun& run) {
  if (run.exitCode == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "acc_client exit code " << run.exitCode << "\n" << run.errors;
}

// What a screen reader is told about a window: "role name [states]" per
// element, the window first. Values are checked apart where they are stable.
std::vector<std::wstring> Tree(const wchar_t* title) {
  const ClientRun run = Client(L"tree " + Arg(title));
  std::vector<std::wstring> told;
  EXPECT_TRUE(Succeeded(run));
  for (const Line& line : run.lines) told.push_back(line.role + L" " + line.name + L" [" + line.states + L"]");
  return told;
}

std::wstring Focused(const wchar_t* title) {
  const ClientRun run = Client(L"focus " + Arg(title));
  return run.lines.empty() ? L"" : run.lines[0].name;
}

::testing::AssertionResult Press(const wchar_t* title, const std::wstring& name) {
  return Succeeded(Client(L"press " + Arg(title) + L" " + Arg(name) + L" 20000"));
}

::testing::AssertionResult WaitFor(const wchar_t* title, const std::wstring& name, DWORD ms = 120000) {
  return Succeeded(Client(L"wait " + Arg(title) + L" " + Arg(name) + L" " + std::to_wstring(ms), ms + 30000));
}

::testing::AssertionResult Gone(const wchar_t* title, DWORD ms = 20000) {
  return Succeeded(Client(L"gone " + Arg(title) + L" " + std::to_wstring(ms), ms + 30000));
}

std::string Show(const std::vector<std::wstring>& lines) {
  std::string out;
  for (const std::wstring& line : lines) out += Utils::ToNarrow(line, CP_UTF8) + "\n";
  return out;
}

// The window's tree as told compared once with the expected one; a mismatch
// shows both (a second reading could differ from the one compared).
::testing::AssertionResult TreeIs(const wchar_t* title, const std::vector<std::wstring>& expected) {
  const std::vector<std::wstring> told = Tree(title);
  if (told == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "told:\n" << Show(told) << "expected:\n" << Show(expected);
}

// Keys as a keyboard user types them, into whatever window has the focus.
void Key(WORD vk, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  ::SendInput(1, &input, sizeof(input));
}
// A key with Alt held, as Alt+Down.
void PressWithAlt(WORD vk) {
  Key(VK_MENU, false);
  Key(vk, false);
  Key(vk, true);
  Key(VK_MENU, true);
  ::Sleep(250);
}
void Press(WORD vk, bool shift = false) {
  if (shift) Key(VK_SHIFT, false);
  Key(vk, false);
  Key(vk, true);
  if (shift) Key(VK_SHIFT, true);
  ::Sleep(250);
}

// The installer's visible window of that title, once it is there.
HWND WindowTitled(const wchar_t* title) {
  for (int i = 0; i < 200; ++i) {
    for (HWND hwnd = nullptr; (hwnd = ::FindWindowExW(nullptr, hwnd, nullptr, title)) != nullptr;) {
      DWORD process = 0;
      ::GetWindowThreadProcessId(hwnd, &process);
      if (::IsWindowVisible(hwnd) && (g_setupProcess == 0 || process == g_setupProcess)) return hwnd;
    }
    ::Sleep(100);
  }
  return nullptr;
}

// The window under the keys: as a user's click on the task bar would.
void BringForward(const wchar_t* title) {
  HWND hwnd = WindowTitled(title);
  ASSERT_NE(hwnd, nullptr);
  ::SetForegroundWindow(hwnd);
  ::Sleep(300);
}

// The win events a screen reader would hear from the installer.
struct HeardEvent {
  DWORD event;
  HWND window;
  LONG child;
};
std::vector<HeardEvent>* g_heard = nullptr;

void CALLBACK Hear(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (g_heard && object == OBJID_CLIENT) g_heard->push_back(HeardEvent{event, window, child});
}

class Listener {
 public:
  explicit Listener(DWORD process) {
    g_heard = &heard;
    hook_ = ::SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_VALUECHANGE, nullptr, &Hear, process, 0,
                              WINEVENT_OUTOFCONTEXT);
  }
  ~Listener() {
    if (hook_) ::UnhookWinEvent(hook_);
    g_heard = nullptr;
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Out-of-context events arrive as this thread's messages.
  void Pump(DWORD ms) {
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < ms) {
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
      ::Sleep(20);
    }
  }
  int Count(DWORD event, HWND window) const {
    int n = 0;
    for (const HeardEvent& e : heard) n += e.event == event && e.window == window;
    return n;
  }
  bool Hooked() const { return hook_ != nullptr; }

  std::vector<HeardEvent> heard;

 private:
  HWINEVENTHOOK hook_ = nullptr;
};

// Ends every process of that executable name (the product the installer
// opened); answers how many there were.
std::wstring RegistryValue(const wchar_t* name) {
  InstallLocation location;
  std::wstring value;
  location.ReadRegistryString(name, &value);
  return value;
}

// The first page as the installer opens it: the keys start on the install
// button; the reminder label is hidden, the logo is an image.
const std::vector<std::wstring> kFirstPage = {
    L"client Parlomind [focusable,focused]",
    L"statictext Parlomind 安装向导 [readonly]",
    L"combobox 语言 [focusable]",
    L"pushbutton 最小化 [focusable]",
    L"pushbutton 关闭 [focusable]",
    L"statictext Parlomind [readonly]",
    L"statictext 轻松安装，即刻开启智能对话 [readonly]",
    L"pushbutton 立即安装 [focusable,focused]",
    L"checkbutton 已同意 [focusable,checked]",
    L"link 《用户许可协议》 [focusable]",
    L"pushbutton 自定义安装 [focusable]",
};

const std::vector<std::wstring> kFinishedPage = {
    L"client Parlomind [focusable,focused]",
    L"statictext Parlomind 安装向导 [readonly]",
    L"pushbutton 最小化 [focusable]",
    L"pushbutton 关闭 [focusable]",
    L"statictext 安装完成 [readonly]",
    L"statictext Parlomind 已成功安装到您的电脑 [readonly]",
    L"pushbutton 立即体验 [focusable,focused]",
};

const std::vector<std::wstring> kExitPrompt = {
    L"dialog 消息框 [focusable,focused]",
    L"statictext 温馨提示 [readonly]",
    L"pushbutton 关闭 [focusable]",
    L"statictext 您确定要退出安装吗？ [readonly]",
    L"pushbutton 是 [focusable,focused]",
    L"pushbutton 否 [focusable]",
};

class ScreenReaderInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // A product left running by an earlier case, or by another suite's
    // install, would make the installer refuse to start.
    EndProcessesNamed(L"parlomind.exe");
    Clean();
  }
  void TearDown() override {
    if (setup_) {
      if (::WaitForSingleObject(setup_.Get(), 0) == WAIT_TIMEOUT) ::TerminateProcess(setup_.Get(), 98);
      ::WaitForSingleObject(setup_.Get(), 10000);
    }
    g_setupProcess = 0;
    EndProcessesNamed(L"parlomind.exe");
    Clean();
  }
  void Clean() {
    const std::wstring installed = RegistryValue(L"InstallPath");
    if (!installed.empty()) RemoveTree(installed);
    RegDeleteTreeW(HKEY_CURRENT_USER, kProductRegistryKey);
    DeleteFileW(DesktopLink().c_str());
    DeleteFileW(QuickLaunchLink().c_str());
  }

  // The installer with its window, as a user starts it; waits for the main
  // window unless a prompt comes first.
  void Start(const std::wstring& url = PackageUrl(), bool waitForMain = true,
             const std::wstring& language = L"-language=1") {
    // In the skin's Chinese, whatever the test machine's language.
    std::wstring command = Quote(BinDir() + L"\\ParlomindSetup.exe") + L" -log=" + Quote(log_.File(L"setup.log")) +
                           L" -downloadurl=" + url + L" " + language;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    setup_.Reset(pi.hProcess);
    process_ = pi.dwProcessId;
    g_setupProcess = process_;
    ::CloseHandle(pi.hThread);
    if (waitForMain) {
      ASSERT_NE(WindowTitled(kMainTitle), nullptr);
    }
  }
  // A one-click install to its end, the window closed.
  void InstallOnce() {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(Press(kMainTitle, L"立即安装"));
    ASSERT_TRUE(WaitFor(kMainTitle, L"安装完成"));
    ASSERT_TRUE(Press(kMainTitle, L"立即体验"));
    ASSERT_EQ(ExitCode(), 0u);
    setup_.Reset();
  }
  // The title bar's close button, then "是" in the prompt: the installer
  // leaves with exit code 0.
  void LeaveThroughTheExitPrompt() {
    ASSERT_TRUE(Press(kMainTitle, L"关闭"));
    ASSERT_TRUE(Press(kPromptTitle, L"是"));
    EXPECT_EQ(ExitCode(), 0u);
  }
  DWORD ExitCode(DWORD waitMs = 30000) {
    if (::WaitForSingleObject(setup_.Get(), waitMs) != WAIT_OBJECT_0) return 0xFFFFFFF1;
    DWORD code = 0xFFFFFFF0;
    ::GetExitCodeProcess(setup_.Get(), &code);
    return code;
  }

  TempDir log_;
  Utils::UniqueHandle setup_;
  DWORD process_ = 0;
};

TEST_F(ScreenReaderInstall, OneClickThroughTheAccessibleElements) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_TRUE(TreeIs(kMainTitle, kFirstPage));

  Listener listener(process_);
  ASSERT_TRUE(listener.Hooked());
  ASSERT_TRUE(Press(kMainTitle, L"立即安装"));
  ASSERT_TRUE(WaitFor(kMainTitle, L"安装完成"));
  EXPECT_TRUE(TreeIs(kMainTitle, kFinishedPage));
  // The pages, the progress texts and the bar's values were told as they
  // changed.
  listener.Pump(500);
  const HWND main = WindowTitled(kMainTitle);
  EXPECT_GE(listener.Count(EVENT_OBJECT_REORDER, main), 2);
  EXPECT_GE(listener.Count(EVENT_OBJECT_NAMECHANGE, main), 2);
  EXPECT_GE(listener.Count(EVENT_OBJECT_VALUECHANGE, main), 2);
  EXPECT_GE(listener.Count(EVENT_OBJECT_FOCUS, main), 1);
  EXPECT_FALSE(RegistryValue(L"InstallPath").empty());
  EXPECT_TRUE(FileExists(DesktopLink()));
  EXPECT_TRUE(FileExists(QuickLaunchLink()));

  ASSERT_TRUE(Press(kMainTitle, L"立即体验"));
  EXPECT_EQ(ExitCode(), 0u);
}

TEST_F(ScreenReaderInstall, TheExitPromptAnswersBothWays) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(Press(kMainTitle, L"关闭"));
  ASSERT_NE(WindowTitled(kPromptTitle), nullptr);
  EXPECT_TRUE(TreeIs(kPromptTitle, kExitPrompt));
  // The main window waits behind its prompt.
  const std::vector<std::wstring> behind = Tree(kMainTitle);
  ASSERT_FALSE(behind.empty());
  EXPECT_NE(behind[0].find(L"unavailable"), std::wstring::npos) << Show(behind);

  ASSERT_TRUE(Press(kPromptTitle, L"否"));
  ASSERT_TRUE(Gone(kPromptTitle));
  EXPECT_EQ(::WaitForSingleObject(setup_.Get(), 500), static_cast<DWORD>(WAIT_TIMEOUT));

  ASSERT_TRUE(Press(kMainTitle, L"关闭"));
  ASSERT_NE(WindowTitled(kPromptTitle), nullptr);
  ASSERT_TRUE(Press(kPromptTitle, L"是"));
  EXPECT_EQ(ExitCode(), 0u);
  EXPECT_TRUE(RegistryValue(L"InstallPath").empty());
}

TEST_F(ScreenReaderInstall, AFailedDownloadPromptOffersLaterAndRetry) {
  // A package the server does not have: the download fails.
  std::wstring missing = PackageUrl();
  missing.replace(missing.rfind(L'/') + 1, std::wstring::npos, L"missing.exe");
  ASSERT_NO_FATAL_FAILURE(Start(missing));
  ASSERT_TRUE(Press(kMainTitle, L"立即安装"));
  ASSERT_TRUE(WaitFor(kPromptTitle, L"重新安装"));
  EXPECT_TRUE(TreeIs(kPromptTitle, {
      L"dialog 消息框 [focusable,focused]",
      L"statictext 温馨提示 [readonly]",
      L"pushbutton 关闭 [focusable]",
      L"statictext 当前网络环境较差，请在网络通畅时进行重试 [readonly]",
      L"pushbutton 重新安装 [focusable,focused]",
      L"pushbutton 稍后再试 [focusable]",
  }));
  // Retry fails the same way and asks again; later leaves the user on the
  // first page.
  ASSERT_TRUE(Press(kPromptTitle, L"重新安装"));
  ASSERT_TRUE(Gone(kPromptTitle));
  ASSERT_TRUE(WaitFor(kPromptTitle, L"稍后再试"));
  ASSERT_TRUE(Press(kPromptTitle, L"稍后再试"));
  ASSERT_TRUE(WaitFor(kMainTitle, L"立即安装", 20000));
  EXPECT_TRUE(TreeIs(kMainTitle, kFirstPage));
  ASSERT_NO_FATAL_FAILURE(LeaveThroughTheExitPrompt());
}

TEST_F(ScreenReaderInstall, ACustomInstallWithTheKeyboardOnly) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(BringForward(kMainTitle));
  EXPECT_EQ(Focused(kMainTitle), L"立即安装");
  // Tab, Tab, Tab to the custom page's button; Return opens the page, whose
  // own install button takes the keys.
  Press(VK_TAB);
  EXPECT_EQ(Focused(kMainTitle), L"已同意");
  Press(VK_TAB);
  EXPECT_EQ(Focused(kMainTitle), L"《用户许可协议》");
  Press(VK_TAB);
  EXPECT_EQ(Focused(kMainTitle), L"自定义安装");
  Press(VK_RETURN);
  ASSERT_TRUE(WaitFor(kMainTitle, L"其他选项：", 10000));
  EXPECT_EQ(Focused(kMainTitle), L"立即安装");
  const std::vector<std::wstring> custom = Tree(kMainTitle);
  ASSERT_GE(custom.size(), 3u);
  EXPECT_EQ(std::vector<std::wstring>(custom.begin() + 1, custom.end()),
            (std::vector<std::wstring>{
                L"pushbutton 返回 [focusable]",
                L"statictext Parlomind 安装向导 [readonly]",
                L"combobox 语言 [focusable]",
                L"pushbutton 最小化 [focusable]",
                L"pushbutton 关闭 [focusable]",
                L"statictext Parlomind [readonly]",
                L"statictext 选择安装位置与附加选项 [readonly]",
                L"statictext 安装路径： [readonly]",
                L"text 安装路径 [focusable]",
                L"pushbutton 更改目录 [focusable]",
                L"statictext 其他选项： [readonly]",
                L"checkbutton 创建桌面快捷方式 [focusable,checked]",
                L"checkbutton 添加到快速启动栏 [focusable,checked]",
                L"pushbutton 立即安装 [focusable,focused]",
            }))
      << Show(custom);
  // Shift+Tab back to the quick-launch box; Space unticks it.
  Press(VK_TAB, true);
  EXPECT_EQ(Focused(kMainTitle), L"添加到快速启动栏");
  Press(VK_SPACE);
  const std::vector<std::wstring> unticked = Tree(kMainTitle);
  EXPECT_NE(std::find(unticked.begin(), unticked.end(), L"checkbutton 添加到快速启动栏 [focusable,focused]"),
            unticked.end())
      << Show(unticked);
  Press(VK_TAB);
  EXPECT_EQ(Focused(kMainTitle), L"立即安装");
  Press(VK_RETURN);

  ASSERT_TRUE(WaitFor(kMainTitle, L"安装完成"));
  EXPECT_TRUE(FileExists(DesktopLink()));
  EXPECT_FALSE(FileExists(QuickLaunchLink()));
  // The finished page's keys start on its button, which closes the installer.
  ASSERT_NO_FATAL_FAILURE(BringForward(kMainTitle));
  ASSERT_EQ(Focused(kMainTitle), L"立即体验");
  Press(VK_RETURN);
  EXPECT_EQ(ExitCode(), 0u);
}

TEST_F(ScreenReaderInstall, TheExitPromptWithTheKeyboardOnly) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(BringForward(kMainTitle));
  // Shift+Tab from the install button back to the title bar's close button.
  Press(VK_TAB, true);
  ASSERT_EQ(Focused(kMainTitle), L"关闭");
  Press(VK_RETURN);
  ASSERT_NE(WindowTitled(kPromptTitle), nullptr);
  ::Sleep(300);
  // The prompt opens on "是"; Tab goes on to "否", whose Space keeps the
  // installer open.
  EXPECT_EQ(Focused(kPromptTitle), L"是");
  Press(VK_TAB);
  EXPECT_EQ(Focused(kPromptTitle), L"否");
  Press(VK_SPACE);
  ASSERT_TRUE(Gone(kPromptTitle));
  EXPECT_EQ(::WaitForSingleObject(setup_.Get(), 500), static_cast<DWORD>(WAIT_TIMEOUT));
  // Again, and Return on the default answer leaves.
  ASSERT_NO_FATAL_FAILURE(BringForward(kMainTitle));
  ASSERT_EQ(Focused(kMainTitle), L"关闭");
  Press(VK_RETURN);
  ASSERT_NE(WindowTitled(kPromptTitle), nullptr);
  ::Sleep(300);
  EXPECT_EQ(Focused(kPromptTitle), L"是");
  Press(VK_RETURN);
  EXPECT_EQ(ExitCode(), 0u);
}

TEST_F(ScreenReaderInstall, TheTermsBoxWithTheKeyboardGatesTheInstall) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(BringForward(kMainTitle));
  Press(VK_TAB);
  ASSERT_EQ(Focused(kMainTitle), L"已同意");
  Press(VK_SPACE);
  std::vector<std::wstring> page = Tree(kMainTitle);
  auto has = [&page](const wchar_t* line) { return std::find(page.begin(), page.end(), line) != page.end(); };
  EXPECT_TRUE(has(L"checkbutton 已同意 [focusable,focused]")) << Show(page);
  EXPECT_TRUE(has(L"pushbutton 自定义安装 [unavailable]")) << Show(page);
  // Without the terms accepted the install button only shows the reminder,
  // which is now among the elements.
  Press(VK_TAB, true);
  ASSERT_EQ(Focused(kMainTitle), L"立即安装");
  Press(VK_RETURN);
  page = Tree(kMainTitle);
  EXPECT_TRUE(has(L"statictext 请先阅读并同意《用户许可协议》 [readonly]")) << Show(page);
  EXPECT_TRUE(has(L"pushbutton 立即安装 [focusable,focused]")) << Show(page);
  // Ticked again, the reminder goes and the custom page can be reached.
  Press(VK_TAB);
  Press(VK_SPACE);
  page = Tree(kMainTitle);
  EXPECT_FALSE(has(L"statictext 请先阅读并同意《用户许可协议》 [readonly]")) << Show(page);
  EXPECT_TRUE(has(L"pushbutton 自定义安装 [focusable]")) << Show(page);
  EXPECT_TRUE(RegistryValue(L"InstallPath").empty());
  ASSERT_NO_FATAL_FAILURE(LeaveThroughTheExitPrompt());
}

TEST_F(ScreenReaderInstall, TheEarlierInstallationPromptUpdatesOrLeaves) {
  ASSERT_NO_FATAL_FAILURE(InstallOnce());
  const std::wstring folder = RegistryValue(L"InstallPath");
  ASSERT_FALSE(folder.empty());

  // Started again, the installer asks before its window shows.
  ASSERT_NO_FATAL_FAILURE(Start(PackageUrl(), false));
  ASSERT_TRUE(WaitFor(kPromptTitle, L"安装最新版本", 30000));
  EXPECT_TRUE(TreeIs(kPromptTitle, {
      L"dialog 消息框 [focusable,focused]",
      L"statictext 温馨提示 [readonly]",
      L"pushbutton 关闭 [focusable]",
      L"statictext 检测到计算机中已存在此软件，是否为您更新为最新版本？ [readonly]",
      L"pushbutton 安装最新版本 [focusable,focused]",
      L"pushbutton 打开软件 [focusable]",
  }));
  ASSERT_TRUE(Press(kPromptTitle, L"安装最新版本"));
  ASSERT_TRUE(WaitFor(kMainTitle, L"安装完成"));
  EXPECT_EQ(RegistryValue(L"InstallPath"), folder);
  ASSERT_TRUE(Press(kMainTitle, L"立即体验"));
  ASSERT_EQ(ExitCode(), 0u);

  // Once more; the prompt's own close button leaves without installing.
  ASSERT_NO_FATAL_FAILURE(Start(PackageUrl(), false));
  ASSERT_TRUE(WaitFor(kPromptTitle, L"关闭", 30000));
  ASSERT_TRUE(Press(kPromptTitle, L"关闭"));
  EXPECT_EQ(ExitCode(), 0u);
}

TEST_F(ScreenReaderInstall, AnInvalidFolderTypedWithTheKeyboardIsRefusedInAPrompt) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(BringForward(kMainTitle));
  for (int i = 0; i < 3; ++i) Press(VK_TAB);
  ASSERT_EQ(Focused(kMainTitle), L"自定义安装");
  Press(VK_RETURN);
  ASSERT_TRUE(WaitFor(kMainTitle, L"其他选项：", 10000));
  // Back over both boxes and the browse button into the folder box, whose
  // caret waits at the end of the folder: a "*" makes it no folder at all.
  for (int i = 0; i < 4; ++i) Press(VK_TAB, true);
  ASSERT_EQ(Focused(kMainTitle), L"安装路径");
  Press(VK_MULTIPLY);
  const ClientRun edit = Client(L"wait " + Arg(kMainTitle) + L" " + Arg(L"安装路径"));
  ASSERT_EQ(edit.lines.size(), 1u);
  EXPECT_EQ(edit.lines[0].value.substr(edit.lines[0].value.size() - 10), L"parlomind*") << edit.lines[0].value.c_str();
  for (int i = 0; i < 4; ++i) Press(VK_TAB);
  ASSERT_EQ(Focused(kMainTitle), L"立即安装");
  Press(VK_RETURN);

  ASSERT_TRUE(WaitFor(kPromptTitle, L"无效路径", 20000));
  EXPECT_TRUE(TreeIs(kPromptTitle, {
      L"dialog 消息框 [focusable,focused]",
      L"statictext 温馨提示 [readonly]",
      L"pushbutton 关闭 [focusable,focused]",
      L"statictext 无效路径 [readonly]",
  }));
  Press(VK_RETURN);
  ASSERT_TRUE(Gone(kPromptTitle));
  // The custom page stays, its install button usable again.
  ASSERT_TRUE(WaitFor(kMainTitle, L"其他选项：", 10000));
  const std::vector<std::wstring> page = Tree(kMainTitle);
  EXPECT_NE(std::find(page.begin(), page.end(), L"pushbutton 立即安装 [focusable,focused]"), page.end()) << Show(page);
  ASSERT_NO_FATAL_FAILURE(LeaveThroughTheExitPrompt());
  EXPECT_TRUE(RegistryValue(L"InstallPath").empty());
}

TEST_F(ScreenReaderInstall, TheRunningProductPromptAndOpeningTheInstalledProduct) {
  ASSERT_NO_FATAL_FAILURE(InstallOnce());
  const std::wstring folder = RegistryValue(L"InstallPath");
  ASSERT_FALSE(folder.empty());

  // The product runs: the installer says so in a prompt and leaves.
  std::wstring product = Quote(folder + L"\\parlomind.exe");
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(::CreateProcessW(nullptr, &product[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  Utils::UniqueHandle running(pi.hProcess), runningThread(pi.hThread);
  ::WaitForInputIdle(running.Get(), 10000);
  ASSERT_NO_FATAL_FAILURE(Start(PackageUrl(), false));
  ASSERT_TRUE(WaitFor(kPromptTitle, L"关闭", 30000));
  EXPECT_TRUE(TreeIs(kPromptTitle, {
      L"dialog 消息框 [focusable,focused]",
      L"statictext 温馨提示 [readonly]",
      L"pushbutton 关闭 [focusable,focused]",
      L"statictext 安装程序检测到Parlomind  正在运行，请退出程序后再安装 [readonly]",
  }));
  Press(VK_RETURN);
  EXPECT_EQ(ExitCode(), 0u);
  ::TerminateProcess(running.Get(), 0);
  ::WaitForSingleObject(running.Get(), 10000);

  // Not running: "打开软件" opens the installed product and leaves.
  ASSERT_NO_FATAL_FAILURE(Start(PackageUrl(), false));
  ASSERT_TRUE(WaitFor(kPromptTitle, L"打开软件", 30000));
  ASSERT_TRUE(Press(kPromptTitle, L"打开软件"));
  EXPECT_EQ(ExitCode(), 0u);
  int opened = 0;
  for (int i = 0; i < 50 && opened == 0; ++i) {
    opened = EndProcessesNamed(L"parlomind.exe");
    if (opened == 0) ::Sleep(200);
  }
  EXPECT_EQ(opened, 1);
}

// ---- The interface language -------------------------------------------------------

// The value a screen reader hears for an element: the fourth field of its line.
std::wstring ValueOf(const wchar_t* title, const wchar_t* name) {
  const ClientRun run = Client(L"wait " + Arg(title) + L" " + Arg(name) + L" 10000");
  return run.lines.empty() ? L"(none)" : run.lines[0].value;
}

// A screen reader sets the language list's value: every page speaks German,
// and so do the prompts.
TEST_F(ScreenReaderInstall, ALanguageChosenThroughTheAccessibleList) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(ValueOf(kMainTitle, L"语言"), L"简体中文");
  ASSERT_EQ(Client(L"set " + Arg(kMainTitle) + L" " + Arg(L"语言") + L" Deutsch").exitCode, 0u);
  ASSERT_TRUE(WaitFor(kMainTitle, L"Jetzt installieren", 10000));
  EXPECT_TRUE(TreeIs(kMainTitle, {
      L"client Parlomind [focusable,focused]",
      L"statictext Parlomind-Setup [readonly]",
      L"combobox Sprache [focusable,focused]",
      L"pushbutton Minimieren [focusable]",
      L"pushbutton Schließen [focusable]",
      L"statictext Parlomind [readonly]",
      L"statictext Einfach installieren, sofort smart chatten [readonly]",
      L"pushbutton Jetzt installieren [focusable]",
      L"checkbutton Ich akzeptiere den [focusable,checked]",
      L"link Lizenzvertrag [focusable]",
      L"pushbutton Benutzerdefiniert [focusable]",
  }));
  EXPECT_EQ(ValueOf(kMainTitle, L"Sprache"), L"Deutsch");
  // A value that is no entry of the list is refused.
  EXPECT_NE(Client(L"set " + Arg(kMainTitle) + L" Sprache Klingonisch").exitCode, 0u);

  ASSERT_TRUE(Press(kMainTitle, L"Benutzerdefiniert"));
  ASSERT_TRUE(WaitFor(kMainTitle, L"Optionen:", 10000));
  const std::vector<std::wstring> custom = Tree(kMainTitle);
  for (const wchar_t* line : {L"pushbutton Zurück [focusable]", L"statictext Installationsort und Optionen wählen [readonly]",
                              L"statictext Installationsort: [readonly]", L"text Installationsort [focusable]",
                              L"pushbutton Durchsuchen... [focusable]",
                              L"checkbutton Desktopverknüpfung erstellen [focusable,checked]",
                              L"checkbutton Zu Schnellstart hinzufügen [focusable,checked]"}) {
    EXPECT_NE(std::find(custom.begin(), custom.end(), line), custom.end()) << Utils::ToNarrow(line, CP_UTF8) << "\n"
                                                                           << Show(custom);
  }
  ASSERT_TRUE(Press(kMainTitle, L"Schließen"));
  ASSERT_TRUE(WaitFor(L"Meldung", L"Möchten Sie das Setup wirklich beenden?", 20000));
  EXPECT_TRUE(TreeIs(L"Meldung", {
      L"dialog Meldung [focusable,focused]",
      L"statictext Hinweis [readonly]",
      L"pushbutton Schließen [focusable]",
      L"statictext Möchten Sie das Setup wirklich beenden? [readonly]",
      L"pushbutton Ja [focusable,focused]",
      L"pushbutton Nein [focusable]",
  }));
  ASSERT_TRUE(Press(L"Meldung", L"Ja"));
  EXPECT_EQ(ExitCode(), 0u);
}

// A keyboard user opens the list with Alt+Down, moves to German and takes it
// with Return; the one-click install then tells the package "-inslang=de-DE",
// which the demo package writes into the product's config.ini.
TEST_F(ScreenReaderInstall, AGermanOneClickInstallChosenWithTheKeyboard) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(BringForward(kMainTitle));
  ASSERT_EQ(Focused(kMainTitle), L"立即安装");
  for (int i = 0; i < 3; ++i) Press(VK_TAB, true);  // 关闭, 最小化, the list
  ASSERT_EQ(Focused(kMainTitle), L"语言");
  PressWithAlt(VK_DOWN);
  const std::vector<std::wstring> open = Tree(kMainTitle);
  EXPECT_NE(std::find(open.begin(), open.end(), L"combobox 语言 [focusable,focused,expanded]"), open.end()) << Show(open);
  for (int i = 0; i < 4; ++i) Press(VK_DOWN);  // 简体中文 -> Deutsch, four entries on
  Press(VK_RETURN);
  ASSERT_TRUE(WaitFor(kMainTitle, L"Jetzt installieren", 10000));
  EXPECT_EQ(ValueOf(kMainTitle, L"Sprache"), L"Deutsch");
  ASSERT_TRUE(Press(kMainTitle, L"Jetzt installieren"));
  ASSERT_TRUE(WaitFor(kMainTitle, L"Installation abgeschlossen"));
  const std::wstring folder = RegistryValue(L"InstallPath");
  ASSERT_FALSE(folder.empty());
  wchar_t language[32] = {};
  ::GetPrivateProfileStringW(L"Install", L"Language", L"(none)", language, 32, (folder + L"\\config.ini").c_str());
  EXPECT_STREQ(L"de-DE", language);
  ASSERT_TRUE(Press(kMainTitle, L"Jetzt starten"));
  EXPECT_EQ(ExitCode(), 0u);
}

}  // namespace
