// CWindowWnd: the modal loop's answer and its WM_QUIT, centring against the
// work area, failing creation, and an object that goes before its window.
#include <gtest/gtest.h>

#include <vector>

#include "skinui/core/window_wnd.h"
#include "tests/skinui/window/window_fixture.h"

namespace WindowsTest {
namespace {

// Every test here reads skins as plain files from the test skin folder.
class WindowBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { UseTestSkinFolder(); }
};

// One RunModal scenario: the WM_CLOSE results queued before the loop starts, and how many the
// frame turns down.
struct ModalCase {
  const char* name;
  std::vector<UINT_PTR> closes;  // posted before the loop runs
  int refused;                   // of them, handled without closing
  UINT_PTR expected;
};

// Case two: close 3 is refused and only counts refuseCloses down to 0; close 9 then goes through,
// so RunModal answers 9. Each case also checks that the window is gone afterwards.
TEST_F(WindowBaseTest, RunModalAnswersTheLastCloseItSaw) {
  const ModalCase cases[] = {
      {"one close", {7}, 0, 7},
      {"a refused close, then another", {3, 9}, 1, 9},
      {"closed with 0", {0}, 0, 0},
  };
  for (const ModalCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestFrame frame;
    ASSERT_TRUE(frame.Open());
    frame.refuseCloses = c.refused;
    for (UINT_PTR result : c.closes) frame.Close(result);
    EXPECT_EQ(c.expected, frame.RunModal());
    EXPECT_EQ(nullptr, frame.GetHWND());
  }
}

// WM_QUIT ends the loop with 0 and leaves the window alive. The loop posts the quit code 42 again
// so an outer loop still sees it.
TEST_F(WindowBaseTest, RunModalEndsAtWmQuitAndPostsItAgain) {
  TestFrame frame;
  ASSERT_TRUE(frame.Open());
  ::PostQuitMessage(42);
  EXPECT_EQ(0u, frame.RunModal());
  EXPECT_TRUE(::IsWindow(frame.GetHWND())) << "WM_QUIT ends the loop, not the window";
  MSG msg = {};
  ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(42u, msg.wParam);
}

// Read from inside the modal loop.
HWND g_owner = nullptr;
// -1 means the timer never fired; after it fires, 1 means the owner was enabled and 0 that it was
// disabled.
int g_ownerEnabledInLoop = -1;

// Looks at the owner from inside the modal loop, then ends the loop. A named
// function: a lambda does not convert to the 32-bit stdcall callback.
void CALLBACK CheckOwnerThenClose(HWND hwnd, UINT, UINT_PTR, DWORD) {
  ::KillTimer(hwnd, 1);
  // The timer is killed first, so this runs only once.
  g_ownerEnabledInLoop = ::IsWindowEnabled(g_owner) ? 1 : 0;
  ::PostMessageW(hwnd, WM_CLOSE, 4, 0);
}

// While the modal loop runs, the owner must be disabled. Once the modal window is gone it must be
// enabled again. The timer posts WM_CLOSE with 4, which becomes RunModal's answer.
TEST_F(WindowBaseTest, RunModalDisablesTheOwnerUntilTheWindowGoes) {
  TestFrame owner(L"frame.xml", SkinUI::kSkinFromFolder, L"TestOwnerWnd");
  ASSERT_TRUE(owner.Open(50, 50));
  TestFrame modal(L"small.xml");
  ASSERT_TRUE(modal.Open(100, 100, owner.GetHWND()));
  g_owner = owner.GetHWND();
  g_ownerEnabledInLoop = -1;
  ::SetTimer(modal.GetHWND(), 1, 10, &CheckOwnerThenClose);
  EXPECT_EQ(4u, modal.RunModal());
  EXPECT_EQ(0, g_ownerEnabledInLoop);
  EXPECT_TRUE(::IsWindowEnabled(owner.GetHWND()));
}

// Owner rectangles are relative to the work area and are shifted by its top-left when the owner is
// created.
struct CenterCase {
  const char* name;
  RECT owner;         // in work-area coordinates; empty: no owner
  bool minimised;
  POINT expected;     // top-left of the 200 x 100 window, in work-area coordinates
};

TEST_F(WindowBaseTest, CenterOnWorkAreaCentresOverTheOwnerWithinTheWorkArea) {
  RECT work = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int w = work.right - work.left;
  const int h = work.bottom - work.top;
  // Worked case: a 400 x 300 owner at (100,100) has its centre at (300,250), so the 200 x 100
  // window's top-left lands at (200,200). Owners that push past an edge clamp the window to that
  // edge.
  const CenterCase cases[] = {
      {"over the owner", {100, 100, 500, 400}, false, {200, 200}},
      {"no owner: the work area", {}, false, {w / 2 - 100, h / 2 - 50}},
      {"owner off the left and top edges", {-300, -200, 100, 100}, false, {0, 0}},
      {"owner off the right and bottom edges", {w - 100, h - 50, w + 300, h + 250}, false, {w - 200, h - 100}},
      {"minimised owner: the work area", {100, 100, 500, 400}, true, {w / 2 - 100, h / 2 - 50}},
  };
  for (const CenterCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND owner = nullptr;
    // An empty owner rectangle means the case has no owner window.
    if (c.owner.right > c.owner.left) {
      owner = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, work.left + c.owner.left, work.top + c.owner.top,
                                c.owner.right - c.owner.left, c.owner.bottom - c.owner.top, nullptr, nullptr,
                                nullptr, nullptr);
      ASSERT_NE(nullptr, owner);
      if (c.minimised) ::ShowWindow(owner, SW_SHOWMINNOACTIVE);
    }
    TestFrame frame(L"small.xml");
    ASSERT_TRUE(frame.Create(owner, L"centred", WS_POPUP, 0, 0, 0, 200, 100));
    ::SetWindowPos(frame.GetHWND(), nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame.CenterOnWorkArea();
    RECT rc = {};
    ::GetWindowRect(frame.GetHWND(), &rc);
    EXPECT_EQ(work.left + c.expected.x, rc.left);
    EXPECT_EQ(work.top + c.expected.y, rc.top);
    EXPECT_EQ(200, rc.right - rc.left) << "centring never resizes";
    ::DestroyWindow(frame.GetHWND());
    if (owner) ::DestroyWindow(owner);
  }
}

// The superclass named here does not exist, so registering the window class cannot succeed.
class MissingSuperclassWnd : public SkinUI::CWindowWnd {
 protected:
  const wchar_t* WindowClassName() const override { return L"NoSuchSuperWnd"; }
  const wchar_t* SuperClassName() const override { return L"NoSuchClassAnywhere"; }
};

TEST_F(WindowBaseTest, CreateAnswersNullWhenTheClassCannotBeRegistered) {
  MissingSuperclassWnd window;
  EXPECT_EQ(nullptr, window.Create(nullptr, L"x", WS_POPUP, 0, 0, 0, 10, 10));
  // With no window there is nothing to loop on, so RunModal returns 0 at once.
  EXPECT_EQ(0u, window.RunModal()) << "an empty loop returns at once";
}

// The object's destructor destroys its window. Drain then dispatches anything still queued for
// that window.
TEST_F(WindowBaseTest, AnObjectGoingBeforeItsWindowTakesTheWindowWithIt) {
  HWND hwnd = nullptr;
  {
    TestFrame frame;
    ASSERT_TRUE(frame.Open());
    hwnd = frame.GetHWND();
  }
  EXPECT_FALSE(::IsWindow(hwnd));
  Drain();  // nothing may reach the freed object
}

}  // namespace
}  // namespace WindowsTest
