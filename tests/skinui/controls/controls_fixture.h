#pragma once
// Shared by the control tests: solid-colour skin images written to a scratch
// folder at test time and served as the skin's files, a paint manager
// without a window for painting into canvases, and painting one control.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "render_fixture.h"
#include "skinui/core/control.h"
#include "skinui/core/ui_interfaces.h"
#include "skinui/core/ui_manager.h"

namespace ControlsTest {

constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;
constexpr DWORD kBlue = 0xFF0000FF;
constexpr DWORD kGray = 0xFF808080;
constexpr DWORD kYellow = 0xFFFFFF00;
constexpr DWORD kWhite = 0xFFFFFFFF;

inline DWORD Rgb(DWORD argb) { return argb & 0xFFFFFF; }

// Skin files come from a scratch folder for the test's life.
class SkinFolderTest : public ::testing::Test {
 protected:
  SkinFolderTest();
  ~SkinFolderTest() override;

  // An opaque PNG of one colour.
  void WriteSolid(const wchar_t* name, int width, int height, DWORD argb);
  // An opaque PNG of vertical stripes of equal width, one colour each.
  void WriteStrip(const wchar_t* name, int stripeWidth, int height, const std::vector<DWORD>& colors);
  void WriteText(const wchar_t* name, const std::string& utf8);

  // Places the control at `rc` with the manager (not attached to a window)
  // and paints it into the canvas.
  void Paint(SkinUI::CControlUI& control, RenderTest::Canvas& canvas, const RECT& rc);

  RenderTest::ScratchFolder folder_;
  SkinUI::CUIManager manager_;
};

}  // namespace ControlsTest

namespace ControlsTest {

// Hears the notifications of the fixture's manager.
class NotifyLog : public SkinUI::INotifyUI {
 public:
  void OnNotify(SkinUI::NotifyMsg& msg) override { types.push_back(msg.type.GetData()); senders.push_back(msg.sender); }
  std::vector<std::wstring> types;
  std::vector<SkinUI::CControlUI*> senders;
};

// Sends one event straight to a control, as the manager would.
inline void Send(SkinUI::CControlUI& control, int kind, int x = 0, int y = 0, WPARAM wParam = 0, wchar_t key = 0) {
  SkinUI::ControlEvent event;
  event.kind = kind;
  event.sender = &control;
  event.mouse = POINT{x, y};
  event.wParam = wParam;
  event.key = key;
  control.Event(event);
}

}  // namespace ControlsTest
