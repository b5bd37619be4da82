#pragma once
// Owners for the shadow tests on the virtual display: plain popup windows
// with the rounded region a skinned frame gives itself, and shadows set up
// the installer's way.
#include <windows.h>

#include "skinui/shadow/window_shadow.h"

namespace ShadowTest {

// CWindowShadow::Initialize for this program; later calls change nothing.
void InitializeShadows();

// A popup owner of its own window class, not shown until asked.
class OwnerWindow {
 public:
  // With `ellipse` > 0 the window gets a rounded region up to one past its
  // size, as a skinned frame does; 0 leaves it without a region.
  OwnerWindow(int left, int top, int width, int height, int ellipse = 8);
  ~OwnerWindow();
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;

  HWND Get() const { return hwnd_; }
  void Show(int command = SW_SHOWNORMAL);
  void Destroy();

 private:
  HWND hwnd_ = nullptr;
};

void ApplyInstallerSetting(SkinUI::CWindowShadow& shadow);

RECT WindowRect(HWND hwnd);
bool Visible(HWND hwnd);

}  // namespace ShadowTest
