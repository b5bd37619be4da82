/*
 * Works out the DPI a window is shown at. WindowDpi asks GetDpiForWindow, looked up in user32 at
 * run time, and otherwise reads the screen's logical pixels per inch. When neither gives an answer
 * it uses kBaseDpi.
 */
#include "skinui/base/window_dpi.h"

#include "skinui/base/dpi_scale.h"
#include "utils/gdi.h"

namespace SkinUI {
namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

// Looked up once: older systems have no GetDpiForWindow.
GetDpiForWindowFn DpiForWindowFunction() {
  // A function-local static, so the lookup runs once on first call; it stays null where user32
  // does not export the function.
  static const GetDpiForWindowFn function = [] {
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (!user32) return static_cast<GetDpiForWindowFn>(nullptr);
    return reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "GetDpiForWindow")));
  }();
  return function;
}

UINT ScreenDpi() {
  const Utils::UniqueWindowDC screen(nullptr);
  if (!screen.Get()) return kBaseDpi;
  const int dpi = ::GetDeviceCaps(screen.Get(), LOGPIXELSX);
  // A failed or non-positive reading also falls back to kBaseDpi.
  return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

}  // namespace

UINT WindowDpi(HWND window) {
  if (window && ::IsWindow(window)) {
    if (const GetDpiForWindowFn function = DpiForWindowFunction()) {
      const UINT dpi = function(window);
      if (dpi > 0) return dpi;
    }
  }
  return ScreenDpi();
}

}  // namespace SkinUI
