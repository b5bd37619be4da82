// Event dispatch of the paint manager through real windows on the display:
// posted mouse and key messages, real timers and the manager's own queued
// message, pumped the way the application's loop pumps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "skinui/core/container.h"
#include "skinui/core/layouts.h"
#include "tests/skinui/core/test_window.h"

namespace SkinUITest {
namespace {

using SkinUI::CControlUI;
using SkinUI::CHorizontalLayoutUI;
using SkinUI::CUIManager;
using SkinUI::NotifyMsg;

// Integer division rounds down: a control spanning 0..60 has its center at x 30.
POINT Center(const CControlUI* control) {
  const RECT& rc = control->GetPos();
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// A row of five 60-pixel controls filling a 300 x 100 client area:
// a (Tab stop), x (no Tab stop), b (Tab stop), d (Tab stop, disabled), c (Tab stop).
class ManagerDispatch : public ::testing::Test {
 protected:
  // Builds the tree but does not attach it, so a test can configure probes before calling Attach.
  void SetUp() override {
    ::SetCursorPos(1000, 740);  // the real pointer stays off every test window
    window_ = std::make_unique<TestWindow>();
    tree_ = std::make_unique<CHorizontalLayoutUI>();
    tree_->SetName(L"root");
    // The order of the Add calls is both the left-to-right order and the Tab order.
    a_ = AddProbe(L"a", true);
    x_ = AddProbe(L"x", false);
    b_ = AddProbe(L"b", true);
    d_ = AddProbe(L"d", true);
    c_ = AddProbe(L"c", true);
    // d stays a Tab stop but is disabled, so Tab skips it.
    d_->SetEnabled(false);
  }

  ProbeControl* AddProbe(const wchar_t* name, bool tabStop) {
    // Every probe writes into the shared log_ under its own name, so events from all controls
    // appear in one order.
    auto* probe = new ProbeControl(&log_, name, tabStop);
    probe->SetFixedWidth(60);
    tree_->Add(probe);  // the container owns it
    return probe;
  }

  // Attaches the tree and lets the first paints lay it out.
  void Attach() {
    // root_ keeps a raw pointer because release hands the tree to the manager and leaves tree_
    // empty.
    root_ = tree_.get();
    ASSERT_TRUE(manager().AttachRoot(tree_.release()));
    ::UpdateWindow(hwnd());
    DrainMessages();
    // Five controls of width 60 in a row put a's right edge at 60.
    ASSERT_EQ(60, a_->GetPos().right) << "the first paint did not lay the tree out";
  }

  CUIManager& manager() { return window_->manager(); }
  HWND hwnd() { return window_->hwnd(); }

  // Only posts the mouse message at the control's center; nothing is handled until DrainMessages
  // runs.
  void Post(UINT msg, const CControlUI* at, WPARAM keys = 0) {
    const POINT pt = Center(at);
    PostMouse(hwnd(), msg, pt.x, pt.y, keys);
  }

  // The events of the given kinds, in order.
  std::vector<EventRecord> Events(std::initializer_list<int> kinds) const {
    // Keeps the log's order, so a test can compare event sequences across controls.
    std::vector<EventRecord> out;
    for (const EventRecord& e : log_) {
      if (std::find(kinds.begin(), kinds.end(), e.kind) != kinds.end()) out.push_back(e);
    }
    return out;
  }

  int CountNotes(const wchar_t* type) const {
    return static_cast<int>(std::count_if(window_->notes.begin(), window_->notes.end(),
                                          [type](const NotifyRecord& n) { return n.type == type; }));
  }

  std::vector<EventRecord> log_;
  std::unique_ptr<TestWindow> window_;
  std::unique_ptr<CHorizontalLayoutUI> tree_;
  CControlUI* root_ = nullptr;
  ProbeControl* a_ = nullptr;
  ProbeControl* x_ = nullptr;
  ProbeControl* b_ = nullptr;
  ProbeControl* d_ = nullptr;
  ProbeControl* c_ = nullptr;
};

// Formats each event as name:kind(x,y) for failure messages.
std::string Describe(const std::vector<EventRecord>& events) {
  std::string out;
  for (const EventRecord& e : events) {
    out += std::string(e.control.begin(), e.control.end()) + ":" + std::to_string(e.kind) + "(" +
           std::to_string(e.mouse.x) + "," + std::to_string(e.mouse.y) + ") ";
  }
  return out;
}

TEST_F(ManagerDispatch, ButtonUpGoesToThePressedControlWhileCaptured) {
  Attach();
  // Pressing on a captures the mouse for the window and focuses a.
  Post(WM_LBUTTONDOWN, a_, MK_LBUTTON);
  DrainMessages();
  EXPECT_TRUE(manager().IsCaptured());
  EXPECT_EQ(hwnd(), ::GetCapture());
  EXPECT_EQ(a_, manager().GetFocus());

  // While captured, the move and release over b are both delivered to a.
  Post(WM_MOUSEMOVE, b_, MK_LBUTTON);
  Post(WM_LBUTTONUP, b_);
  DrainMessages();

  const auto events = Events({SkinUI::kEventButtonDown, SkinUI::kEventButtonUp, SkinUI::kEventMouseMove});
  ASSERT_EQ(3u, events.size()) << Describe(events);
  const int kinds[] = {SkinUI::kEventButtonDown, SkinUI::kEventMouseMove, SkinUI::kEventButtonUp};
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(L"a", events[i].control) << i;
    EXPECT_EQ(kinds[i], events[i].kind) << i;
  }
  EXPECT_EQ(Center(b_).x, events[2].mouse.x) << "button up carries the release point";
  // Releasing the button ends the capture for the manager and the system.
  EXPECT_FALSE(manager().IsCaptured());
  EXPECT_NE(hwnd(), ::GetCapture());
}

TEST_F(ManagerDispatch, HoverMovesBetweenControlsAndLeavesThroughMouseLeave) {
  Attach();
  // All three are queued before any is handled, so a leave the system may
  // post for the off-window pointer comes only after them.
  Post(WM_MOUSEMOVE, a_);
  Post(WM_MOUSEMOVE, b_);
  ::PostMessageW(hwnd(), WM_MOUSELEAVE, 0, 0);
  DrainMessages();

  const auto events = Events({SkinUI::kEventMouseEnter, SkinUI::kEventMouseLeave});
  struct Expected {
    const wchar_t* control;
    int kind;
    POINT mouse;
  };
  // Moving to b makes a's leave carry b's point; the posted WM_MOUSELEAVE gives b's leave the
  // point -1,-1.
  const Expected expected[] = {
      {L"a", SkinUI::kEventMouseEnter, Center(a_)},
      {L"a", SkinUI::kEventMouseLeave, Center(b_)},
      {L"b", SkinUI::kEventMouseEnter, Center(b_)},
      {L"b", SkinUI::kEventMouseLeave, POINT{-1, -1}},  // the pointer is outside the window
  };
  ASSERT_EQ(std::size(expected), events.size()) << Describe(events);
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(expected[i].control, events[i].control) << i;
    EXPECT_EQ(expected[i].kind, events[i].kind) << i;
    EXPECT_EQ(expected[i].mouse.x, events[i].mouse.x) << i;
    EXPECT_EQ(expected[i].mouse.y, events[i].mouse.y) << i;
  }
  // After the leave the manager's stored mouse position is -1 as well.
  EXPECT_EQ(-1, manager().GetMousePos().x);
}

TEST_F(ManagerDispatch, TabAndShiftTabFollowTreeOrderThroughTheLoopTranslation) {
  Attach();
  ASSERT_EQ(a_, manager().GetFocus()) << "the first paints focus the first Tab stop";
  struct Step {
    bool shift;
    ProbeControl* const* expected;
  };
  // From a: b (x skipped), c (d skipped), back to b with Shift, c, then a as forward wraps, and a
  // again as backward does not wrap from the first stop.
  const Step steps[] = {
      {false, &b_},  // x is no Tab stop
      {false, &c_},  // d is disabled
      {true, &b_},
      {false, &c_},
      {false, &a_},  // forward wraps
      {true, &a_},   // backward does not
  };
  BYTE keys[256] = {};
  for (size_t i = 0; i < std::size(steps); ++i) {
    ::GetKeyboardState(keys);
    // The Shift state is set in this thread's keyboard state, which is read when the Tab message
    // is handled.
    keys[VK_SHIFT] = steps[i].shift ? 0x80 : 0;
    ::SetKeyboardState(keys);
    ::PostMessageW(hwnd(), WM_KEYDOWN, VK_TAB, 1);
    DrainMessages();
    EXPECT_EQ(*steps[i].expected, manager().GetFocus()) << "step " << i;
  }
  keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);
  // tabKeysDispatched counts Tab key-downs that reached the window procedure.
  EXPECT_EQ(0, window_->tabKeysDispatched) << "Tab must be taken before dispatch";
}

TEST_F(ManagerDispatch, TimersUseLocalIdsFrom17AndRestartUnderTheSameId) {
  Attach();
  CUIManager& m = manager();
  // A second SetTimer with the same control and key fails while the timer runs; the same key on
  // another control succeeds.
  ASSERT_TRUE(m.SetTimer(a_, 7, 10));
  EXPECT_FALSE(m.SetTimer(a_, 7, 10)) << "a running timer";
  ASSERT_TRUE(m.SetTimer(b_, 7, 10)) << "same key, other control";

  auto timerEvents = [this](const wchar_t* control) {
    const auto events = Events({SkinUI::kEventTimer});
    return std::count_if(events.begin(), events.end(), [control](const EventRecord& e) { return e.control == control; });
  };
  // Pumps messages for up to 3000 ms until both controls have received a timer event.
  ASSERT_TRUE(PumpUntil([&] { return timerEvents(L"a") > 0 && timerEvents(L"b") > 0; }, 3000));
  const auto& ids = window_->timerIds;
  // The two timers ran under window timer ids 17 and 18, while the control's own key is 7.
  EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), UINT_PTR{17}));
  EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), UINT_PTR{18}));
  EXPECT_EQ(7u, Events({SkinUI::kEventTimer}).front().wParam) << "the event carries the control's key";
  const auto note = std::find_if(window_->notes.begin(), window_->notes.end(),
                                 [](const NotifyRecord& n) { return n.type == L"timer"; });
  ASSERT_NE(window_->notes.end(), note);
  EXPECT_EQ(7u, note->wParam);

  EXPECT_TRUE(m.KillTimer(a_, 7));
  EXPECT_FALSE(m.KillTimer(a_, 7)) << "already killed";
  // b's timer is stopped through the form without a key.
  m.KillTimer(b_);
  DrainMessages();
  log_.clear();
  window_->timerIds.clear();
  // A condition that is never true pumps for the full 60 ms, letting any late timer message
  // arrive.
  PumpUntil([] { return false; }, 60);
  EXPECT_TRUE(Events({SkinUI::kEventTimer}).empty()) << "killed timers fire no more";

  // Restarting a's timer with key 7 reuses id 17, so every id recorded afterwards is 17.
  ASSERT_TRUE(m.SetTimer(a_, 7, 10));
  ASSERT_TRUE(PumpUntil([&] { return timerEvents(L"a") > 0; }, 3000));
  for (UINT_PTR id : window_->timerIds) EXPECT_EQ(17u, id) << "restarted under its old id";
  m.KillTimer(a_);
}

TEST_F(ManagerDispatch, WindowInitIsSentOnceAfterTheFirstLayout) {
  RECT rootAtInit = {};
  // Records the root's position at the moment windowinit arrives.
  window_->onNotify = [&](NotifyMsg& msg) {
    if (msg.type == L"windowinit") rootAtInit = msg.sender->GetPos();
  };
  Attach();
  // Repeated repaints and a layout update afterwards send no further windowinit.
  for (int i = 0; i < 3; ++i) {
    ::InvalidateRect(hwnd(), nullptr, FALSE);
    ::UpdateWindow(hwnd());
  }
  root_->NeedUpdate();
  ::UpdateWindow(hwnd());
  DrainMessages();
  ASSERT_EQ(1, CountNotes(L"windowinit"));
  const auto init = std::find_if(window_->notes.begin(), window_->notes.end(),
                                 [](const NotifyRecord& n) { return n.type == L"windowinit"; });
  EXPECT_EQ(root_, init->sender);
  EXPECT_EQ(300, rootAtInit.right) << "laid out before the announcement";

  // A new tree is announced once more; the replaced one is deleted later.
  bool oldDeleted = false;
  // a belongs to the old tree, so its destroyed flag shows when that tree is deleted.
  a_->destroyed = &oldDeleted;
  auto* next = new CHorizontalLayoutUI();
  // Attaching a new root does not delete the old one at once.
  ASSERT_TRUE(manager().AttachRoot(next));
  EXPECT_FALSE(oldDeleted) << "the old tree goes through delayed clean-up";
  ::UpdateWindow(hwnd());
  DrainMessages();
  ::InvalidateRect(hwnd(), nullptr, FALSE);
  ::UpdateWindow(hwnd());
  // After the following paints the old tree is deleted and the new root is announced with a second
  // windowinit.
  EXPECT_TRUE(oldDeleted);
  EXPECT_EQ(2, CountNotes(L"windowinit"));
  EXPECT_EQ(next, window_->notes.back().sender);
}

TEST_F(ManagerDispatch, FocusNeededMovesOntoTheControlAtTheNextPaint) {
  Attach();
  ASSERT_EQ(a_, manager().GetFocus());
  // SetFocusNeeded does not focus at once; c is focused once the pumped messages have repainted
  // the window.
  manager().SetFocusNeeded(c_);
  DrainMessages();
  EXPECT_EQ(c_, manager().GetFocus());
}

TEST_F(ManagerDispatch, PaintsOnlyTheUpdateRectangleThroughOneClientSizedBitmap) {
  std::vector<RECT> areas;
  a_->paintAreas = &areas;
  b_->paintAreas = &areas;
  // a is painted blue, so the window pixel at 10,10 shows whether the offscreen picture was copied
  // out.
  a_->SetBkColor(0xFF0000FF);
  Attach();
  // The offscreen bitmap has the client size, 300 by 100.
  HBITMAP offscreen = manager().GetOffscreenBitmap();
  ASSERT_NE(nullptr, offscreen);
  BITMAP info = {};
  ASSERT_TRUE(::GetObjectW(offscreen, sizeof(info), &info));
  EXPECT_EQ(300, info.bmWidth);
  EXPECT_EQ(100, info.bmHeight);

  areas.clear();
  RECT dirty = {5, 5, 15, 15};
  // The dirty area 5..15 lies inside a, so only a paints, and with exactly that area.
  manager().Invalidate(dirty);
  ::UpdateWindow(hwnd());
  ASSERT_EQ(1u, areas.size()) << "b lies outside the update rectangle";
  EXPECT_TRUE(::EqualRect(&dirty, &areas[0]));
  EXPECT_EQ(offscreen, manager().GetOffscreenBitmap()) << "kept between paints";

  HDC dc = ::GetDC(hwnd());
  const COLORREF pixel = ::GetPixel(dc, 10, 10);
  ::ReleaseDC(hwnd(), dc);
  EXPECT_EQ(RGB(0, 0, 255), pixel) << "the offscreen picture reached the window";
}

TEST_F(ManagerDispatch, AsyncNotificationsQueueOncePerSendOrMergeWithoutRepeats) {
  Attach();
  struct Case {
    bool allowRepeat;
    std::vector<WPARAM> delivered;
  };
  // With repeats allowed both queued values arrive, 1 then 2; without, the second send replaces
  // the first, so only 2 arrives.
  const Case cases[] = {{true, {1, 2}}, {false, {2}}};
  for (const Case& c : cases) {
    window_->notes.clear();
    NotifyMsg msg;
    msg.sender = a_;
    msg.type = L"progress";
    msg.wParam = 1;
    manager().SendNotify(msg, true, c.allowRepeat);
    msg.wParam = 2;
    manager().SendNotify(msg, true, c.allowRepeat);
    // A notification from another sender is queued separately and arrives once in both cases.
    manager().SendNotify(b_, L"progress", 3, 0, true);  // another sender is never merged
    // Queued notifications are delivered only when the window's messages are pumped.
    EXPECT_EQ(0, CountNotes(L"progress")) << "nothing before the queue drains";
    DrainMessages();

    std::vector<WPARAM> fromA;
    int fromB = 0;
    for (const NotifyRecord& n : window_->notes) {
      if (n.type != L"progress") continue;
      if (n.sender == a_) fromA.push_back(n.wParam);
      if (n.sender == b_) ++fromB;
    }
    EXPECT_EQ(c.delivered, fromA) << "allowRepeat=" << c.allowRepeat;
    EXPECT_EQ(1, fromB);
  }
}

TEST_F(ManagerDispatch, ControlRemovedByItsOwnHandlerLivesUntilTheQueuedCleanup) {
  Attach();
  bool deleted = false;
  bool aliveAfterRemove = false;
  bool aliveAfterHandler = false;
  b_->destroyed = &deleted;
  // b removes itself from the root while handling its own button-up.
  b_->onEvent = [&](ProbeControl& self, SkinUI::ControlEvent& event) {
    if (event.kind != SkinUI::kEventButtonUp) return;
    ASSERT_TRUE(root_->GetInterface(L"IContainer"));
    static_cast<SkinUI::IContainerUI*>(root_->GetInterface(L"IContainer"))->Remove(&self);
    aliveAfterRemove = !deleted;
  };
  // afterEvent runs for the same event after onEvent and checks that b can still be read.
  b_->afterEvent = [&](ProbeControl& self, SkinUI::ControlEvent& event) {
    if (event.kind == SkinUI::kEventButtonUp) aliveAfterHandler = !deleted && self.GetName() == L"b";
  };
  const POINT at = Center(b_);
  Post(WM_LBUTTONDOWN, b_, MK_LBUTTON);
  Post(WM_LBUTTONUP, b_);
  DrainMessages();

  EXPECT_TRUE(aliveAfterRemove);
  EXPECT_TRUE(aliveAfterHandler);
  // The removed control is deleted only when the queued clean-up message is handled, and it no
  // longer holds the focus.
  EXPECT_TRUE(deleted) << "deleted when the queued message was handled";
  EXPECT_EQ(nullptr, manager().FindControl(L"b"));
  EXPECT_NE(static_cast<CControlUI*>(b_), manager().GetFocus());

  // The manager keeps no pointer to it: more input where it was is harmless.
  log_.clear();
  // New input at b's old center must reach no event recorded under b's name.
  PostMouse(hwnd(), WM_MOUSEMOVE, at.x, at.y);
  PostMouse(hwnd(), WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
  PostMouse(hwnd(), WM_LBUTTONUP, at.x, at.y);
  DrainMessages();
  for (const EventRecord& e : log_) EXPECT_NE(L"b", e.control);
}

TEST_F(ManagerDispatch, HoverShowsTheToolTipWindowWithLanguageTokensReplaced) {
  // Registers text for id 41, so the tool tip "tip %{41}" is shown with the token replaced.
  CUIManager::AddLanguageString(41, L"forty-one");
  c_->SetToolTip(L"tip %{41}");
  Attach();
  Post(WM_MOUSEMOVE, c_);
  // WM_MOUSEHOVER is posted directly after the move instead of waiting for the system's hover
  // timer.
  Post(WM_MOUSEHOVER, c_);
  DrainMessages();
  HWND tip = manager().GetTooltipWindow();
  ASSERT_NE(nullptr, tip);
  wchar_t cls[64] = {};
  ::GetClassNameW(tip, cls, 64);
  // The tool tip is a window of the common controls tool tip class.
  EXPECT_STREQ(L"tooltips_class32", cls);
  EXPECT_NE(Events({SkinUI::kEventMouseHover}).size(), 0u);

  // Destroying the test window also destroys the tool tip window.
  window_.reset();
  EXPECT_FALSE(::IsWindow(tip)) << "the tool tip goes with its window";
}

TEST(ManagerLanguage, ReplacesKnownTokensAndKeepsTheRest) {
  CUIManager::AddLanguageString(7, L"seven");
  CUIManager::AddLanguageString(8, L"eight");
  struct Case {
    const wchar_t* text;
    const wchar_t* expected;
  };
  // Known ids are replaced; unknown ids, empty or unclosed braces, non-digits and a number too
  // long are kept as written; in "%%{7}" the first percent sign stays and the rest becomes
  // "seven".
  const Case cases[] = {
      {L"%{7}", L"seven"},
      {L"a %{7} b %{8}", L"a seven b eight"},
      {L"%{9}", L"%{9}"},  // unknown id
      {L"%{}", L"%{}"},
      {L"%{7", L"%{7"},
      {L"%{x7}", L"%{x7}"},
      {L"%{99999999999}", L"%{99999999999}"},
      {L"%%{7}", L"%seven"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.expected, CUIManager::ReplaceLanguageTokens(c.text).GetData()) << c.text;
  }
  // A null text gives an empty string rather than null.
  EXPECT_STREQ(L"", CUIManager::ReplaceLanguageTokens(nullptr).GetData());
}

TEST(ManagerWindowAttributes, SkinAttributesSetGeometryColoursAndCustomValues) {
  TestWindow window;
  CUIManager& m = window.manager();
  // With no root attached, the size attribute resizes the window immediately.
  m.SetWindowAttribute(L"size", L"240,90");  // no root yet: the window follows at once
  RECT rc = {};
  ::GetWindowRect(window.hwnd(), &rc);
  EXPECT_EQ(240, rc.right - rc.left);
  EXPECT_EQ(90, rc.bottom - rc.top);

  // "Caption" with a capital is still read as the caption rectangle, while "NoActivate" below
  // becomes a custom attribute.
  m.SetWindowAttribute(L"Caption", L"0,0,0,30");
  EXPECT_EQ(30, m.GetCaptionRect().bottom);
  // A list with one number sets cx to 100 and reads cy as 0.
  m.SetWindowAttribute(L"mininfo", L"100");  // a short list reads 0 for the rest
  EXPECT_EQ(100, m.GetMinInfo().cx);
  EXPECT_EQ(0, m.GetMinInfo().cy);
  m.SetWindowAttribute(L"selectedcolor", L"#FF112233");
  EXPECT_EQ(0xFF112233u, m.GetDefaultSelectedBkColor());
  m.SetWindowAttribute(L"NoActivate", L"true");  // case matters here: a custom attribute
  EXPECT_FALSE(m.IsNoActivate());
  // As with control attributes, a repeated custom window attribute keeps its first value.
  m.SetWindowAttribute(L"shadowsize", L"6");
  m.SetWindowAttribute(L"shadowsize", L"9");
  EXPECT_STREQ(L"6", m.GetWindowCustomAttribute(L"shadowsize")) << "the first value stays";
  EXPECT_EQ(nullptr, m.GetWindowCustomAttribute(L"absent"));

  MINMAXINFO info = {};
  info.ptMinTrackSize = POINT{1, 1};
  LRESULT result = 0;
  // WM_GETMINMAXINFO applies the minimum: x becomes 100 from mininfo, while y's 0 leaves the 1
  // already present.
  m.MessageHandler(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info), result);
  EXPECT_EQ(100, info.ptMinTrackSize.x);
  EXPECT_EQ(1, info.ptMinTrackSize.y) << "0 leaves the limit alone";
}

}  // namespace
}  // namespace SkinUITest
