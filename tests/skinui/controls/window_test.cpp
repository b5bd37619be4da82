// The controls in a real window on the virtual display: posted mouse and key
// messages through the paint manager, the fade on the manager's timer 11 and
// the frame sequence on timer 2100.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "skinui/controls/button.h"
#include "skinui/core/layouts.h"
#include "skinui/controls/option.h"
#include "skinui/controls/sequence.h"
#include "tests/skinui/core/test_window.h"

namespace {

using namespace SkinUI;
using SkinUITest::DrainMessages;
using SkinUITest::PostMouse;
using SkinUITest::PumpUntil;
using SkinUITest::TestWindow;

POINT Centre(const CControlUI* control) {
  const RECT& rc = control->GetPos();
  // The integer midpoint of the rect from GetPos. For the first 80-pixel control that is x 40.
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// A 400 x 60 window holding a row of 80-pixel controls.
class ControlsWindow : public ::testing::Test {
 protected:
  // A fresh window and row for each test. The row stays owned here until Attach hands it to the
  // manager.
  void SetUp() override {
    ::SetCursorPos(1000, 740);  // the real pointer stays off the window
    window_ = std::make_unique<TestWindow>(60, 60, 400, 60);
    row_ = std::make_unique<CHorizontalLayoutUI>();
  }

  template <class T>
  T* Add(const wchar_t* attributes) {
    auto* control = new T;
    // The attributes are applied first, so the fixed width of 80 set next wins over any width in
    // the list.
    control->ApplyAttributeList(attributes);
    control->SetFixedWidth(80);
    row_->Add(control);  // the row owns it
    return control;
  }
  void Attach() {
    // release() gives the row to the manager. UpdateWindow and the drain let the layout and first
    // paint run before any input.
    ASSERT_TRUE(window_->manager().AttachRoot(row_.release()));
    ::UpdateWindow(window_->hwnd());
    DrainMessages();
  }
  void Click(const CControlUI* control) { ClickAt(Centre(control), Centre(control)); }
  void ClickAt(POINT down, POINT up) {
    // Down at one point, then a move and the release at another. The queue is drained so that all
    // handling is done before the test checks.
    PostMouse(window_->hwnd(), WM_LBUTTONDOWN, down.x, down.y, MK_LBUTTON);
    PostMouse(window_->hwnd(), WM_MOUSEMOVE, up.x, up.y, MK_LBUTTON);
    PostMouse(window_->hwnd(), WM_LBUTTONUP, up.x, up.y);
    DrainMessages();
  }
  // The notification types of one sender, taken out of the log.
  std::vector<std::wstring> Take(const CControlUI* sender) {
    std::vector<std::wstring> types;
    for (const auto& note : window_->notes) {
      // Focus notes are left out, so the list holds only click and selection notes. The whole log
      // is cleared afterwards, other senders' notes included.
      if (note.sender == sender && note.type != L"setfocus" && note.type != L"killfocus") types.push_back(note.type);
    }
    window_->notes.clear();
    return types;
  }

  std::unique_ptr<TestWindow> window_;
  std::unique_ptr<CHorizontalLayoutUI> row_;
};

using Types = std::vector<std::wstring>;

TEST_F(ControlsWindow, ButtonClicksOnlyWhenReleasedInside) {
  auto* button = Add<CButtonUI>(L"text=\"Install\"");
  auto* other = Add<CLabelUI>(L"text=\"label\"");
  Attach();
  // The row lays out from x 0, so the first 80-pixel button ends at 80.
  ASSERT_EQ(80, button->GetPos().right);
  Click(button);
  EXPECT_EQ((Types{L"click"}), Take(button));
  ClickAt(Centre(button), Centre(other));
  EXPECT_TRUE(Take(button).empty()) << "released outside";
  ClickAt(Centre(other), Centre(button));
  EXPECT_TRUE(Take(button).empty()) << "pressed outside";
  // After the two failed presses the button is neither pushed nor captured.
  EXPECT_EQ(0u, button->GetButtonState() & (kStatePushed | kStateCaptured));
}

TEST_F(ControlsWindow, SpaceOnTheFocusedButtonClicks) {
  auto* button = Add<CButtonUI>(L"");
  auto* silent = Add<CButtonUI>(L"keyboard=\"false\"");
  Attach();
  button->SetFocus();
  ::PostMessageW(window_->hwnd(), WM_KEYDOWN, VK_SPACE, 0);
  ::PostMessageW(window_->hwnd(), WM_KEYUP, VK_SPACE, 0);
  DrainMessages();
  EXPECT_EQ((Types{L"click"}), Take(button));
  // keyboard="false" turns the key path off, so Return on this focused button sends nothing.
  silent->SetFocus();
  ::PostMessageW(window_->hwnd(), WM_KEYDOWN, VK_RETURN, 0);
  DrainMessages();
  EXPECT_TRUE(Take(silent).empty());
}

TEST_F(ControlsWindow, OptionGroupAndCheckBoxThroughClicks) {
  auto* first = Add<COptionUI>(L"group=\"page\" selected=\"true\"");
  auto* second = Add<COptionUI>(L"group=\"page\"");
  auto* box = Add<CCheckBoxUI>(L"");
  Attach();
  ASSERT_TRUE(first->IsSelected());
  Click(second);
  EXPECT_TRUE(second->IsSelected());
  EXPECT_FALSE(first->IsSelected());
  // The log is copied first because Take clears it, and the loop below still needs first's notes.
  const std::vector<SkinUITest::NotifyRecord> notes = window_->notes;
  EXPECT_EQ((Types{L"click", L"selectchanged"}), Take(second));
  for (const auto& note : notes) {
    EXPECT_FALSE(note.sender == first && note.type == L"selectchanged") << "the one that lost the selection is silent";
  }

  Click(second);
  // Clicking the option that is already selected gives only a click note.
  EXPECT_EQ((Types{L"click"}), Take(second));
  Click(box);
  Click(box);
  EXPECT_FALSE(box->IsSelected());
  // A check box toggles on each click, so two clicks leave it unselected, with a selectchanged
  // note for each.
  EXPECT_EQ((Types{L"click", L"selectchanged", L"click", L"selectchanged"}), Take(box));
}

TEST_F(ControlsWindow, FadeRunsOnTimer11AndStops) {
  auto* button = Add<CButtonUI>(L"fadedelta=\"60\"");
  Attach();
  // The hover events go straight to the button: a posted move would make
  // the system report the off-window pointer leaving.
  ControlEvent enter;
  enter.kind = kEventMouseEnter;
  enter.mouse = Centre(button);
  button->Event(enter);
  EXPECT_TRUE(PumpUntil([&] { return button->GetFadeAlpha() == 0; }, 3000));
  EXPECT_GE(window_->timerIds.size(), 4u) << "255 to 0 in steps of 60";

  ControlEvent leave;
  leave.kind = kEventMouseLeave;
  leave.mouse = POINT{500, 500};
  button->Event(leave);
  EXPECT_TRUE(PumpUntil([&] { return button->GetFadeAlpha() == 255; }, 3000));
  // The last step killed the timer.
  const size_t ticks = window_->timerIds.size();
  // Pumping 200 ms more with no stop condition. An unchanged tick count shows that no more timer
  // messages came.
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(ticks, window_->timerIds.size());
}

TEST_F(ControlsWindow, SequenceRunsOnTimer2100FromInitAndRestarts) {
  auto* label = new CSequenceLabelUI;
  label->ApplyAttributeList(L"sequencebkimage=\"f%d.png\" sequencecount=\"3\" sequencespan=\"20\" autostart=\"true\"");
  row_->Add(label);
  Attach();
  std::vector<std::wstring> frames;
  ASSERT_TRUE(PumpUntil(
      [&] {
        const std::wstring now = label->GetBkImage().GetData();
        // Each distinct background is recorded once. The list starts with the empty background
        // from before the first tick.
        if (frames.empty() || frames.back() != now) frames.push_back(now);
        return frames.size() >= 6;
      },
      3000));
  const std::vector<std::wstring> expected = {L"", L"f0.png", L"f1.png", L"f2.png", L"f0.png", L"f1.png"};
  EXPECT_EQ(expected, frames);

  label->StartSequence();
  // The restart shows frame 0 next. The test waits until the background leaves f1.png, or accepts
  // one that is already f0.png.
  ASSERT_TRUE(PumpUntil([&] { return label->GetBkImage() != L"f1.png"; }, 1000) ||
              label->GetBkImage() == L"f0.png");
  EXPECT_STREQ(L"f0.png", label->GetBkImage().GetData()) << "the restart shows frame 0 first";

  // Killing timer 2100 stops it, as the main window does at the end.
  window_->manager().KillTimer(label, FrameSequence::kTimer);
  // Messages already queued are handled before the current frame is noted.
  DrainMessages();
  const std::wstring stopped = label->GetBkImage().GetData();
  // 120 ms of pumping without a frame change shows that the timer is gone.
  PumpUntil([] { return false; }, 120);
  EXPECT_EQ(stopped, label->GetBkImage().GetData());
}

TEST_F(ControlsWindow, SequenceWithoutLoopStopsItsTimer) {
  auto* button = new CSequenceButtonUI;
  button->ApplyAttributeList(
      L"sequencebkimage=\"b%d.png\" sequencecount=\"3\" sequencespan=\"15\" sequenceloop=\"false\" autostart=\"1\"");
  row_->Add(button);
  Attach();
  // The button's round trip is on by default, so its non-looping run ends on frame 1, not on frame
  // 2.
  ASSERT_TRUE(PumpUntil([&] { return button->GetBkImage() == L"b1.png" && window_->timerIds.size() >= 5; }, 3000));
  // 0, 1, 2, 1, then the stop: frame 1 stays and no timer comes any more.
  const size_t ticks = window_->timerIds.size();
  PumpUntil([] { return false; }, 150);
  // No timer tick came during the extra 150 ms.
  EXPECT_EQ(ticks, window_->timerIds.size());
  EXPECT_STREQ(L"b1.png", button->GetBkImage().GetData());
}

}  // namespace
