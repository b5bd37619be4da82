/*
 * Helpers for shadow tests. The owner window class rebuilds a rounded window region on every
 * WM_SIZE, taking the corner ellipse from GWLP_USERDATA. OwnerWindow creates, shows and destroys
 * such a popup and drains messages after showing and destroying. ApplyInstallerSetting copies the
 * kInstaller constants onto a CWindowShadow, and WindowRect and Visible read window state.
 */
#include "tests/skinui/shadow/shadow_fixture.h"

#include "tests/skinui/shadow/shadow_reference.h"
#include "tests/skinui/window/window_fixture.h"

namespace ShadowTest {

namespace {

constexpr const wchar_t* kOwnerClass = L"ShadowTestOwner";

void SetRoundRegion(HWND hwnd, int width, int height) {
  // An ellipse of 0 or less keeps the window rectangular.
  const int ellipse = static_cast<int>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // The window takes the region over.
  if (ellipse > 0) ::SetWindowRgn(hwnd, ::CreateRoundRectRgn(0, 0, width + 1, height + 1, ellipse, ellipse), TRUE);
}

// Like a skinned frame, the owner makes its region anew for every size.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Minimised sizes are skipped, so the region kept is the one for the last normal size.
  if (msg == WM_SIZE && wParam != SIZE_MINIMIZED) {
    RECT rc = {};
    ::GetWindowRect(hwnd, &rc);
    SetRoundRegion(hwnd, rc.right - rc.left, rc.bottom - rc.top);
  }
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterOwnerClass() {
  // The class is registered once per process; a failed registration leaves the flag false, so the
  // next owner tries again.
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &OwnerProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kOwnerClass;
  registered = ::RegisterClassExW(&wc) != 0;
}

}  // namespace

void InitializeShadows() { SkinUI::CWindowShadow::Initialize(::GetModuleHandleW(nullptr)); }

OwnerWindow::OwnerWindow(int left, int top, int width, int height, int ellipse) {
  RegisterOwnerClass();
  hwnd_ = ::CreateWindowExW(0, kOwnerClass, L"shadow owner", WS_POPUP, left, top, width, height, nullptr, nullptr,
                            ::GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) return;
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, ellipse);
  SetRoundRegion(hwnd_, width, height);
}

OwnerWindow::~OwnerWindow() { Destroy(); }

void OwnerWindow::Show(int command) {
  ::ShowWindow(hwnd_, command);
  ::UpdateWindow(hwnd_);
  WindowsTest::Drain();
}

void OwnerWindow::Destroy() {
  // IsWindow keeps a window already destroyed elsewhere from being destroyed again; hwnd_ is
  // cleared so later calls and the destructor do nothing.
  if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
  hwnd_ = nullptr;
  WindowsTest::Drain();
}

void ApplyInstallerSetting(SkinUI::CWindowShadow& shadow) {
  shadow.SetSize(kInstallerSize);
  shadow.SetSharpness(kInstallerSharpness);
  shadow.SetDarkness(kInstallerDarkness);
  shadow.SetPosition(kInstallerOffset, kInstallerOffset);
  shadow.SetColor(kInstallerColor);
}

RECT WindowRect(HWND hwnd) {
  RECT rc = {};
  ::GetWindowRect(hwnd, &rc);
  return rc;
}

// Reads the WS_VISIBLE style bit only, so a covered window or one with a hidden owner still
// counts; null is false.
bool Visible(HWND hwnd) { return hwnd && (::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }

}  // namespace ShadowTest
