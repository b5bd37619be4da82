/*
 * Gives tests a real window whose procedure offers messages to a CUIManager before the default
 * procedure, a control that logs the events and paint areas it receives, and pumps that pass each
 * queued message to CUIManager::TranslateMessage before the usual dispatch. The TestWindow pointer
 * travels as the creation parameter, is stored in the window's user data at WM_NCCREATE, and is
 * cleared at WM_NCDESTROY when the manager leaves that message unhandled. The constructor creates
 * the window before initialising the manager and adding itself as notifier; the destructor removes
 * the notifier before destroying the window.
 */
#include "tests/skinui/core/test_window.h"

namespace SkinUITest {
namespace {

constexpr const wchar_t* kClassName = L"SkinUIManagerTestWindow";

// A failed registration leaves the flag false, so the next window tries again; the procedure
// passed on the first successful call is the one the class keeps.
void RegisterOnce(WNDPROC proc) {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  registered = ::RegisterClassExW(&wc) != 0;
}

// Answers false at once when nothing is queued, without waiting; when the manager claims the
// message, the usual translate and dispatch are skipped.
bool DispatchOne() {
  MSG msg;
  if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (!SkinUI::CUIManager::TranslateMessage(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return true;
}

}  // namespace

ProbeControl::ProbeControl(std::vector<EventRecord>* log, const wchar_t* name, bool tabStop)
    : log_(log), tabStop_(tabStop) {
  SetName(name);
}

ProbeControl::~ProbeControl() {
  if (destroyed) *destroyed = true;
}

// Reports the tab-stop flag only when the probe was built with tabStop and is enabled at the
// moment of asking.
UINT ProbeControl::GetControlFlags() const { return tabStop_ && IsEnabled() ? static_cast<UINT>(SkinUI::kFlagTabStop) : 0u; }

// The log entry is pushed before either hook runs, so it records every event even when onEvent
// changes the control.
void ProbeControl::HandleEvent(SkinUI::ControlEvent& event) {
  log_->push_back(EventRecord{GetName().GetData(), event.kind, event.mouse, event.wParam});
  if (onEvent) onEvent(*this, event);
  CControlUI::HandleEvent(event);
  if (afterEvent) afterEvent(*this, event);
}

bool ProbeControl::DoPaint(HDC dc, const RECT& area, SkinUI::CControlUI* stop) {
  if (paintAreas) paintAreas->push_back(area);
  return CControlUI::DoPaint(dc, area, stop);
}

TestWindow::TestWindow(int left, int top, int width, int height, HWND parent) {
  RegisterOnce(&TestWindow::Proc);
  // A top-level window is a tool-window popup, which keeps it off the taskbar; `this` is the
  // creation parameter that Proc stores at WM_NCCREATE.
  hwnd_ = ::CreateWindowExW(parent ? 0 : WS_EX_TOOLWINDOW, kClassName, L"ui manager test",
                            parent ? WS_CHILD : WS_POPUP, left, top, width, height, parent, nullptr,
                            ::GetModuleHandleW(nullptr), this);
  manager_.Init(hwnd_, L"test");
  manager_.AddNotifier(this);
  ::ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
}

TestWindow::~TestWindow() {
  manager_.RemoveNotifier(this);
  if (::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
}

void TestWindow::OnNotify(SkinUI::NotifyMsg& msg) {
  notes.push_back(NotifyRecord{msg.type.GetData(), msg.sender, msg.wParam, msg.lParam});
  if (onNotify) onNotify(msg);
}

LRESULT CALLBACK TestWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // Null for any message that arrives before WM_NCCREATE, so such messages go straight to the
  // default procedure.
  auto* self = reinterpret_cast<TestWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self) {
    // Counted before the manager sees the message, so timers and Tab keys that the manager claims
    // are recorded too.
    if (msg == WM_TIMER) self->timerIds.push_back(wParam);
    if (msg == WM_KEYDOWN && wParam == VK_TAB) ++self->tabKeysDispatched;
    LRESULT result = 0;
    if (self->manager_.MessageHandler(msg, wParam, lParam, result)) return result;
    if (msg == WM_NCDESTROY) ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  }
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

void DrainMessages() {
  // Bounded: a paint that keeps invalidating must not hang a test.
  for (int i = 0; i < 10000 && DispatchOne(); ++i) {
  }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    // Unsigned subtraction gives the right elapsed time even when the tick counter wraps between
    // the two reads.
    const DWORD elapsed = ::GetTickCount() - start;
    if (elapsed >= timeoutMs) return false;
    // With nothing queued, sleeps until input arrives or the remaining time runs out instead of
    // spinning.
    if (!DispatchOne()) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
  }
  return true;
}

// Casting through short and then WORD keeps negative coordinates in the 16-bit halves of lParam,
// e.g. x = -3 packs as 0xFFFD.
void PostMouse(HWND hwnd, UINT msg, int x, int y, WPARAM keys) {
  ::PostMessageW(hwnd, msg, keys, MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                                             static_cast<WORD>(static_cast<short>(y))));
}

}  // namespace SkinUITest
