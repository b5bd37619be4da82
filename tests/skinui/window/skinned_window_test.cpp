// WindowImplBase and CSkinFrame on real windows built from the test skin:
// the borderless frame's hit testing, region and maximising, the default
// keys, and the routing of notifications through message maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skinui/core/control.h"
#include "tests/skinui/window/window_fixture.h"
#include "utils/gdi.h"

namespace WindowsTest {
namespace {

// Every test here builds its skin from the test skin folder.
class SkinnedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { UseTestSkinFolder(); }
};

// WM_NCHITTEST takes screen coordinates, so the client point is converted first.
LRESULT HitTest(HWND hwnd, POINT client) {
  ::ClientToScreen(hwnd, &client);
  return ::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(client.x, client.y));
}

// The control must exist. The result is in client coordinates, by integer halves.
POINT ClientCenter(TestFrame& frame, const wchar_t* name) {
  const RECT& rc = frame.Find(name)->GetPos();
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// The window is 400x380 and its client width is also 400, so no native border or caption is left.
TEST_F(SkinnedWindowTest, BuildsTheSkinAndDropsTheNativeFrame) {
  TestFrame frame;
  ASSERT_TRUE(frame.Open());
  EXPECT_TRUE(frame.skinReady);
  ASSERT_NE(nullptr, frame.Find(L"nameEdit"));
  RECT window = {}, client = {};
  ::GetWindowRect(frame.GetHWND(), &window);
  ::GetClientRect(frame.GetHWND(), &client);
  EXPECT_EQ(400, window.right - window.left);
  EXPECT_EQ(380, window.bottom - window.top);
  EXPECT_EQ(400, client.right) << "the whole window is client area";
  const LONG_PTR style = ::GetWindowLongPtrW(frame.GetHWND(), GWL_STYLE);
  EXPECT_EQ(0, style & WS_CAPTION);
  EXPECT_EQ(0, style & WS_MAXIMIZEBOX) << "a frame cannot be maximised from the system";
  EXPECT_NE(0, style & WS_CLIPCHILDREN);
}

TEST_F(SkinnedWindowTest, HitTestingGivesSizeBorderCaptionAndClickableControls) {
  TestFrame frame;
  ASSERT_TRUE(frame.Open());
  const HWND hwnd = frame.GetHWND();
  struct Case {
    const char* name;
    POINT pt;
    LRESULT expected;
  };
  // The size border is a few pixels wide: (397,200) still counts as the right edge of the 400-wide
  // window, and (399,379) is its last pixel.
  const Case cases[] = {
      {"top left corner", {1, 1}, HTTOPLEFT},
      {"top edge", {200, 2}, HTTOP},
      {"top right corner", {398, 3}, HTTOPRIGHT},
      {"left edge", {0, 200}, HTLEFT},
      {"right edge", {397, 200}, HTRIGHT},
      {"bottom left corner", {2, 378}, HTBOTTOMLEFT},
      {"bottom edge", {200, 377}, HTBOTTOM},
      {"bottom right corner", {399, 379}, HTBOTTOMRIGHT},
      {"title label in the caption", ClientCenter(frame, L"titleLbl"), HTCAPTION},
      {"check box in the caption drags", ClientCenter(frame, L"captionCheck"), HTCAPTION},
      {"option in the caption is clicked", ClientCenter(frame, L"captionOption"), HTCLIENT},
      {"button in the caption is clicked", ClientCenter(frame, L"closebtn"), HTCLIENT},
      {"below the caption", {200, 200}, HTCLIENT},
      {"edit below the caption", ClientCenter(frame, L"nameEdit"), HTCLIENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, HitTest(hwnd, c.pt));
  }
}

TEST_F(SkinnedWindowTest, RoundCornersBecomeTheWindowRegion) {
  TestFrame frame;
  ASSERT_TRUE(frame.Open());
  // An empty region for GetWindowRgn to fill; it returns ERROR if the window has no region.
  Utils::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
  ASSERT_NE(ERROR, ::GetWindowRgn(frame.GetHWND(), region.Get()));
  // The round corner removes the top-left pixel, while the edge midpoints stay inside.
  EXPECT_FALSE(::PtInRegion(region.Get(), 0, 0)) << "the corner is cut";
  EXPECT_TRUE(::PtInRegion(region.Get(), 200, 0));
  EXPECT_TRUE(::PtInRegion(region.Get(), 399, 190));
  EXPECT_TRUE(::PtInRegion(region.Get(), 200, 379));

  // A resize builds it again for the new size.
  ::SetWindowPos(frame.GetHWND(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_NE(ERROR, ::GetWindowRgn(frame.GetHWND(), region.Get()));
  // x = 499 is only inside if the region was built again for the 500-wide window.
  EXPECT_TRUE(::PtInRegion(region.Get(), 499, 200));
}

TEST_F(SkinnedWindowTest, MaximisingStaysInTheWorkAreaAndSwapsTheButtons) {
  // A class name of its own keeps this window apart from the other tests' frames.
  TestFrame frame(L"frame.xml", SkinUI::kSkinFromFolder, L"TestMaxWnd");
  ASSERT_TRUE(frame.Open());
  const HWND hwnd = frame.GetHWND();
  // Posts a press and release at the control's centre, drains the queue, and then paints
  // synchronously so the swapped buttons have their state.
  auto click = [&](const wchar_t* name) {
    const POINT pt = ClientCenter(frame, name);
    ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    ::PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    Drain();
    ::UpdateWindow(hwnd);
  };
  click(L"maxbtn");
  ASSERT_TRUE(::IsZoomed(hwnd));
  RECT work = {}, rc = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  ::GetWindowRect(hwnd, &rc);
  // Maximised, the window covers exactly the work area, not the whole screen.
  EXPECT_EQ(work.right - work.left, rc.right - rc.left);
  EXPECT_EQ(work.bottom - work.top, rc.bottom - rc.top);
  EXPECT_FALSE(frame.Find(L"maxbtn")->IsVisible());
  EXPECT_TRUE(frame.Find(L"restorebtn")->IsVisible());

  click(L"restorebtn");
  ASSERT_FALSE(::IsZoomed(hwnd));
  ::GetWindowRect(hwnd, &rc);
  // Restoring brings back the skin's width of 400.
  EXPECT_EQ(400, rc.right - rc.left);
  EXPECT_TRUE(frame.Find(L"maxbtn")->IsVisible());
  EXPECT_FALSE(frame.Find(L"restorebtn")->IsVisible());
}

TEST_F(SkinnedWindowTest, TrackingLimitsComeFromTheSkinAndTheWorkArea) {
  TestFrame frame;
  ASSERT_TRUE(frame.Open());
  MINMAXINFO info = {};
  ::SendMessageW(frame.GetHWND(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  RECT work = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The minimum tracking size of 300x200 is expected from the skin; the maximum is the work area.
  EXPECT_EQ(300, info.ptMinTrackSize.x);
  EXPECT_EQ(200, info.ptMinTrackSize.y);
  EXPECT_EQ(work.right - work.left, info.ptMaxTrackSize.x);
  EXPECT_EQ(work.bottom - work.top, info.ptMaxTrackSize.y);
}

// A plain skinned window, without the frame's Escape rule.
class PlainWindow : public SkinUI::WindowImplBase {
 protected:
  const wchar_t* WindowClassName() const override { return L"TestPlainWnd"; }
  SkinUI::CUIString SkinFolder() const override { return SkinUI::CUIString(); }
  // No folder is given, so small.xml is looked for in the resource path alone.
  SkinUI::CUIString SkinFile() const override { return L"small.xml"; }
};

TEST_F(SkinnedWindowTest, EscapeClosesAPlainWindowButNeverAFrame) {
  PlainWindow plain;
  ASSERT_TRUE(plain.Create(nullptr, L"plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0));
  ::PostMessageW(plain.GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
  // Escape ends the plain window's modal loop with 1.
  EXPECT_EQ(1u, plain.RunModal());

  TestFrame frame;
  ASSERT_TRUE(frame.Open());
  ::PostMessageW(frame.GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
  ::PostMessageW(frame.GetHWND(), WM_KEYDOWN, VK_RETURN, 0);
  // Neither Escape nor Return closes the frame within 200 ms of pumping.
  PumpFor(200);
  EXPECT_TRUE(::IsWindow(frame.GetHWND()));
  // Close(5) is queued first; RunModal then returns that code.
  frame.Close(5);
  EXPECT_EQ(5u, frame.RunModal());
}

TEST_F(SkinnedWindowTest, TheCloseButtonClosesWithOne) {
  TestFrame frame;
  ASSERT_TRUE(frame.Open());
  const POINT pt = ClientCenter(frame, L"closebtn");
  ::PostMessageW(frame.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  ::PostMessageW(frame.GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
  // A click on the close button ends the modal loop with 1 and reaches OnButtonClick once.
  EXPECT_EQ(1u, frame.RunModal());
  EXPECT_EQ(1, frame.buttonClicks);
}

// A window whose map has entries for one control, for any control and by
// parameters, over the base map's "click".
class MappedWindow : public TestFrame {
 public:
  MappedWindow() : TestFrame(L"frame.xml", SkinUI::kSkinFromFolder, L"TestMappedWnd") {}
  // This window's map comes first; kMap chains to the base map for types it does not list.
  const NotifyMap* MessageMap() const override { return &kMap; }
  // Every notification goes through the maps instead of the frame's own handling.
  void OnNotify(SkinUI::NotifyMsg& msg) override { RouteNotify(msg); }

  std::vector<std::string> calls;

 private:
  void OnOkSelect(SkinUI::NotifyMsg&) { calls.push_back("ok"); }
  void OnAnySelect(SkinUI::NotifyMsg&) { calls.push_back("any"); }
  void OnFirstAnyTimer(SkinUI::NotifyMsg&) { calls.push_back("first any"); }
  // This handler takes the notification's two parameters instead of the message itself.
  void OnLastAnyTimer(WPARAM wParam, LPARAM lParam) {
    calls.push_back("params " + std::to_string(wParam) + "," + std::to_string(lParam));
  }
  void OnButtonClick(SkinUI::NotifyMsg& msg) override { calls.push_back("click"); }

  // Four entries and an empty MapEntry at the end, which marks the end of the table.
  static const MapEntry kEntries[5];
  static const NotifyMap kMap;
};

// The entry for any control comes before the one for okBtn, and two timer entries compete, so
// order and specificity can both be tested.
const MappedWindow::MapEntry MappedWindow::kEntries[5] = {
    Entry(L"selectchanged", L"", &MappedWindow::OnAnySelect),
    Entry(L"selectchanged", L"okBtn", &MappedWindow::OnOkSelect),
    Entry(L"timer", L"", &MappedWindow::OnFirstAnyTimer),
    Entry(L"timer", L"", &MappedWindow::OnLastAnyTimer),
    MapEntry{},
};
// The parent link points to the window base's map, which is where "click" is found.
const MappedWindow::NotifyMap MappedWindow::kMap = {&WindowImplBase::kWindowImplMap, kEntries};

TEST_F(SkinnedWindowTest, NotificationsFollowTheMessageMaps) {
  MappedWindow window;
  ASSERT_TRUE(window.Open());
  struct Case {
    const char* type;
    const wchar_t* sender;
    std::vector<std::string> expected;
  };
  // Every message carries wParam 7 and lParam 9, which is where "params 7,9" comes from.
  const Case cases[] = {
      {"selectchanged", L"okBtn", {"ok"}},            // the named entry wins, wherever it stands
      {"selectchanged", L"pageBtn", {"any"}},         // no named entry: the entry for any control
      {"timer", L"okBtn", {"params 7,9"}},            // the last entry for any control, by parameters
      {"click", L"okBtn", {"click"}},                 // not in this map: the base map's
      {"return", L"nameEdit", {}},                    // in no map: ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    window.calls.clear();
    SkinUI::NotifyMsg msg;
    // The type is widened one char at a time, which holds only for ASCII names like these.
    msg.type = SkinUI::CUIString(std::wstring(c.type, c.type + strlen(c.type)).c_str());
    // The sender must exist in the skin, because the map matches entries by control.
    msg.sender = window.Find(c.sender);
    msg.wParam = 7;
    msg.lParam = 9;
    window.OnNotify(msg);
    EXPECT_EQ(c.expected, window.calls);
  }
}

}  // namespace
}  // namespace WindowsTest
