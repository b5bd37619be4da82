#pragma once
// The system objects a paint manager holds for its window: the window's
// device context, the offscreen surface painting goes through, the pen that
// frames repainted areas, and the tool tip window. Each has one owner here
// and goes on every path.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "skinui/core/ui_manager.h"
#include "utils/gdi.h"
#include "utils/handle.h"

namespace SkinUI {

struct WindowTraits {
  static HWND Invalid() { return nullptr; }
  static void Close(HWND window) {
    if (::IsWindow(window)) ::DestroyWindow(window);
  }
};
using UniqueWindow = Utils::UniqueResource<WindowTraits>;

struct CUIManager::WindowSurfaces {
  Utils::UniqueWindowDC windowDC;
  // The bitmap is selected into the offscreen DC only while a paint runs, so
  // that others (CRenderer::CaptureBitmap) may select it in between.
  Utils::UniqueMemoryDC offscreenDC;
  Utils::UniqueBitmap offscreenBitmap;
  SIZE offscreenSize = {0, 0};
  Utils::UniquePen dirtyPen;  // made on the first framed paint
  UniqueWindow tooltip;
  TOOLINFOW tool = {};
  std::wstring tooltipText;

  void DiscardOffscreen() {
    offscreenBitmap.Reset();
    offscreenDC.Reset();
    offscreenSize = SIZE{0, 0};
  }
};

}  // namespace SkinUI
