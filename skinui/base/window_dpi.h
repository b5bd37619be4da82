#pragma once
// The DPI a window is shown at: what the system says for the window where it
// can (Windows 10 1607 and later), else the screen's logical pixels per inch.
#include <windows.h>

namespace SkinUI {

// 96 when nothing can be asked (no window, no screen context).
UINT WindowDpi(HWND window);

}  // namespace SkinUI
