/*
 * Supplies the window tests with real skinned windows, a message pump and real input. Under Wine,
 * the restart helper first writes the per-program setting that makes Wine manage the program's
 * windows, then runs the same command line as a child and hands back its exit code. TestFrame adds
 * recording to CSkinFrame: notifications, edit texts, button clicks, skin readiness and a count of
 * WM_CLOSEs to refuse, all in public fields that tests read after pumping. PumpUntil, Drain and
 * PumpFor share DispatchOne, which lets CUIManager translate a message before the usual translate
 * and dispatch. Each input helper ends with a short pump so the input is handled before the test
 * checks anything.
 */
#include "tests/skinui/window/window_fixture.h"

#include <vector>

#include "skinui/controls/edit.h"
#include "skinui/core/ui_manager.h"
#include "tests/support/process.h"
#include "utils/handle.h"

namespace WindowsTest {
namespace {

// Only Wine's ntdll exports wine_get_version.
bool UnderWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

std::wstring LeftToWineKey() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring exe(path, length);
  // If there is no separator, find_last_of gives npos, npos + 1 wraps to 0 and the whole name is
  // kept. Example: C:\t\win.exe gives Software\Wine\AppDefaults\win.exe\X11 Driver.
  exe = exe.substr(exe.find_last_of(L"\\/") + 1);
  return L"Software\\Wine\\AppDefaults\\" + exe + L"\\X11 Driver";
}

}  // namespace

std::wstring TestSkinFolder() { return TestSupport::BinDir() + L"\\skinui-windows\\skin\\"; }

// Every failure answers false, so the tests then run in this process.
bool RestartWithWindowsLeftToWine(int* exitCode) {
  if (!UnderWine()) return false;
  const std::wstring key = LeftToWineKey();
  wchar_t value[8] = {};
  // The buffer holds 8 wide characters. A longer stored value makes the read fail, so it counts as
  // not set and is overwritten below.
  DWORD size = sizeof(value);
  if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"Managed", RRF_RT_REG_SZ, nullptr, value, &size) ==
          ERROR_SUCCESS &&
      value[0] == L'N') {
    // Already set to N, so this is the child or a later run.
    return false;
  }
  HKEY handle = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  Utils::UniqueRegKey owner(handle);
  static const wchar_t kNo[] = L"N";
  if (::RegSetValueExW(handle, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(kNo), sizeof(kNo)) !=
      ERROR_SUCCESS) {
    return false;
  }
  // CreateProcessW may write into the command-line buffer, so it gets a modifiable copy.
  std::wstring commandLine = ::GetCommandLineW();
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  // Inherited standard handles send the child's test output to the same console or pipe.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  Utils::UniqueHandle processHandle(process.hProcess);
  Utils::UniqueHandle threadHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  // If the exit code cannot be read, the run reports failure with 1.
  DWORD code = 1;
  ::GetExitCodeProcess(process.hProcess, &code);
  *exitCode = static_cast<int>(code);
  return true;
}

void UseSkinFolder(const std::wstring& folder) {
  SkinUI::CUIManager::SetInstance(::GetModuleHandleW(nullptr));
  SkinUI::CUIManager::SetResourcePath(folder.c_str());
  SkinUI::CUIManager::SetResourceArchive(L"", false);
}

void UseTestSkinFolder() { UseSkinFolder(TestSkinFolder()); }

namespace {

// Answers false on an empty queue or on WM_QUIT, which is removed without being dispatched.
bool DispatchOne() {
  MSG msg = {};
  if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) return false;
  // When CUIManager translates the message, the usual translate and dispatch are skipped.
  if (!SkinUI::CUIManager::TranslateMessage(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return true;
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    // Unsigned subtraction stays correct when the tick count wraps.
    const DWORD elapsed = ::GetTickCount() - start;
    if (elapsed >= timeoutMs) return false;
    // With nothing queued, waits up to 10 ms for new input instead of spinning.
    if (!DispatchOne()) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

void Drain() {
  // The 10000 cap stops a window that keeps posting to itself from hanging the test.
  for (int i = 0; i < 10000 && DispatchOne(); ++i) {
  }
}

// done never returns true, so this always dispatches for the full time.
void PumpFor(DWORD ms) { PumpUntil([] { return false; }, ms); }

TestFrame::TestFrame(const wchar_t* skinFile, int kind, const wchar_t* className)
    : CSkinFrame([&] {
        FrameDescription d;
        d.skinSourceKind = kind;
        d.skinFile = skinFile;
        d.className = className;
        return d;
      }()) {}

TestFrame::~TestFrame() = default;

bool TestFrame::Open(int left, int top, HWND owner, DWORD style) {
  // The window is created at the default size, then moved to (left, top) without resizing, shown,
  // painted and drained.
  if (!Create(owner, L"TestFrame", style, 0, left, top, CW_USEDEFAULT, CW_USEDEFAULT)) return false;
  RECT rc = {};
  ::GetWindowRect(hwnd_, &rc);
  ::SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::ShowWindow(hwnd_, SW_SHOWNORMAL);
  ::UpdateWindow(hwnd_);
  Drain();
  return true;
}

POINT TestFrame::ScreenCenter(const wchar_t* name) {
  POINT pt = {-1, -1};
  SkinUI::CControlUI* control = Find(name);
  if (!control) return pt;
  const RECT& rc = control->GetPos();
  // GetPos is in client coordinates. Example: (10,20,110,60) gives (60,40) before ClientToScreen.
  pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  ::ClientToScreen(hwnd_, &pt);
  return pt;
}

int TestFrame::CountNotes(const wchar_t* type, const wchar_t* sender) const {
  int count = 0;
  for (const Note& note : notes) {
    // A null sender counts notes from every sender.
    if (note.type == type && (!sender || note.sender == sender)) ++count;
  }
  return count;
}

void TestFrame::OnNotify(SkinUI::NotifyMsg& msg) {
  // A notification with no sender is recorded with an empty name.
  Note note{msg.type.GetData(), msg.sender ? msg.sender->GetName().GetData() : L""};
  // The text is captured now, because later edits would change it before the test looks.
  if (note.type == L"textchanged" && msg.sender) textsAtChange.push_back(msg.sender->GetText().GetData());
  notes.push_back(note);
  CSkinFrame::OnNotify(msg);
}

SkinUI::CControlUI* TestFrame::CreateCustomControl(const wchar_t* className) {
  // Also when the builder's own table lacks the element.
  if (className && _wcsicmp(className, L"Edit") == 0) return new SkinUI::CEditUI;
  return nullptr;
}

void TestFrame::OnSkinReady() {
  CSkinFrame::OnSkinReady();
  skinReady = true;
}

LRESULT TestFrame::OnClose(UINT, WPARAM, LPARAM, bool& handled) {
  // A refused close only counts down and keeps the window. Otherwise handled is cleared so the
  // close goes on to default handling.
  if (refuseCloses > 0) {
    --refuseCloses;
    return 0;
  }
  handled = false;
  return 0;
}

void TestFrame::OnButtonClick(SkinUI::NotifyMsg& msg) {
  ++buttonClicks;
  CSkinFrame::OnButtonClick(msg);
}

namespace {

INPUT AbsoluteMove(POINT screen) {
  const int width = ::GetSystemMetrics(SM_CXSCREEN);
  const int height = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  // Maps pixels to the 0-65535 absolute range, rounded to nearest: x 512 on a 1024-wide screen
  // gives 33554944 / 1024 = 32768.
  input.mi.dx = static_cast<LONG>((screen.x * 65536LL + width / 2) / width);
  input.mi.dy = static_cast<LONG>((screen.y * 65536LL + height / 2) / height);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return input;
}

}  // namespace

void MoveMouseTo(POINT screen) {
  INPUT input = AbsoluteMove(screen);
  ::SendInput(1, &input, sizeof(input));
  PumpFor(30);
}

void DragBy(POINT from, int dx, int dy) {
  std::vector<INPUT> inputs;
  inputs.push_back(AbsoluteMove(from));
  INPUT button = {};
  button.type = INPUT_MOUSE;
  button.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs.push_back(button);
  // Example: from x 100 with dx 40, the moves go to 110, 120, 130 and 140.
  for (int step = 1; step <= 4; ++step) inputs.push_back(AbsoluteMove({from.x + dx * step / 4, from.y + dy * step / 4}));
  button.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  inputs.push_back(button);
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  // The long pump gives the system's move loop time to take in the whole drag.
  PumpFor(300);
}

void MouseButton(bool down) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  // No coordinates are sent, so the button acts at the current cursor position.
  input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  ::SendInput(1, &input, sizeof(input));
  PumpFor(30);
}

void ClickAt(POINT screen) {
  MoveMouseTo(screen);
  MouseButton(true);
  MouseButton(false);
}

namespace {

void Key(WORD vk, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  ::SendInput(1, &input, sizeof(input));
}

}  // namespace

void PressKey(WORD vk, bool alt) {
  // Alt is pressed before the key and released after it, so it is held across the whole key
  // stroke.
  if (alt) Key(VK_MENU, false);
  Key(vk, false);
  Key(vk, true);
  if (alt) Key(VK_MENU, true);
  PumpFor(50);
}

void TypeKeys(const char* keys) {
  for (const char* p = keys; *p; ++p) {
    // 'a' through 'z' become the virtual keys 'A' through 'Z'. Digits are already their own
    // virtual keys. No Shift is sent, so letters type lower-case.
    const WORD vk = static_cast<WORD>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
    Key(vk, false);
    Key(vk, true);
    PumpFor(20);
  }
  PumpFor(30);
}

void Activate(HWND hwnd) {
  ::SetForegroundWindow(hwnd);
  ::SetActiveWindow(hwnd);
  ::SetFocus(hwnd);
  // Pumps afterwards so the activation and focus messages are handled before the test goes on.
  PumpFor(50);
}

}  // namespace WindowsTest
