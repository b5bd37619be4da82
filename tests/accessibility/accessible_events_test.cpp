// What a screen reader hears without asking: the win events of a skinned
// window, received through SetWinEventHook; and what a keyboard user sees:
// the focus mark, and a prompt's default button holding the focus when the
// prompt opens.
#include <gtest/gtest.h>

#include <vector>

#include "app/prompt_window.h"
#include "skinui/accessibility/accessible_info.h"
#include "skinui/core/control.h"
#include "skinui/core/layouts.h"
#include "skinui/controls/option.h"
#include "skinui/controls/progress.h"
#include "skinui/core/ui_manager.h"
#include "tests/accessibility/acc_fixture.h"

using namespace AccessTest;
using WindowsTest::Drain;
using WindowsTest::TestFrame;

namespace {

// One client-area event as the hook reported it.
struct WinEvent {
  DWORD event;
  HWND window;
  LONG object;
  LONG child;
};

// Set only while an EventRecorder lives; the callback drops events while it is null.
std::vector<WinEvent>* g_events = nullptr;

void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  // Events about other objects, such as the window frame, are not recorded.
  if (g_events && object == OBJID_CLIENT) g_events->push_back(WinEvent{event, window, object, child});
}

// Listens to this process's client-area events while it lives.
class EventRecorder {
 public:
  EventRecorder() {
    g_events = &events;
    // Out-of-context events for this process only. They are delivered through this thread's
    // message queue, so the test must pump messages before counting.
    hook_ = ::SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CONTENTSCROLLED, nullptr, &RecordEvent,
                              ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  }
  ~EventRecorder() {
    if (hook_) ::UnhookWinEvent(hook_);
    g_events = nullptr;
  }
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  bool Hooked() const { return hook_ != nullptr; }
  // Counts exact matches, so a duplicated event fails a check that expects 1.
  int Count(DWORD event, HWND window, LONG child) const {
    int n = 0;
    for (const WinEvent& e : events) n += e.event == event && e.window == window && e.child == child;
    return n;
  }

  std::vector<WinEvent> events;

 private:
  HWINEVENTHOOK hook_ = nullptr;
};

class AccessibleEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    UseAccessSkinFolder();
    ASSERT_TRUE(frame_.Open(140, 140));
    acc_ = ClientObject(frame_.GetHWND());
    ASSERT_TRUE(acc_);
  }
  // 0 when no child has the name.
  long Id(const wchar_t* name) { return FindChild(acc_.Get(), name); }

  // Declared first, so COM starts before the frame and the accessible pointer and ends after them.
  Utils::ComApartment com_;
  TestFrame frame_{L"access.xml", SkinUI::kSkinFromFolder, L"AccessEventsWnd"};
  AccPtr acc_;
};

// Each change is made once and must produce exactly one event for its child, located by its name
// after the change.
TEST_F(AccessibleEvents, ChangesAreToldAsWinEvents) {
  EventRecorder recorder;
  ASSERT_TRUE(recorder.Hooked());
  const HWND hwnd = frame_.GetHWND();
  SkinUI::CControlUI* title = frame_.Find(L"titleLbl");
  auto* agree = static_cast<SkinUI::COptionUI*>(frame_.Find(L"agreeCb")->GetInterface(L"Option"));
  auto* pages = static_cast<SkinUI::CTabLayoutUI*>(frame_.Find(L"pages")->GetInterface(L"TabLayout"));
  auto* bar = static_cast<SkinUI::CProgressUI*>(frame_.Find(L"bar")->GetInterface(L"Progress"));

  frame_.GetManager().SetFocus(frame_.Find(L"goBtn"));
  title->SetText(L"Installing 40%");
  agree->Select(false);
  pages->SelectItem(1);
  bar->SetValue(150);
  // The second SetValue must not add a value-change event.
  bar->SetValue(150);  // unchanged: nothing to tell
  frame_.Find(L"hiddenLbl")->SetVisible(true);
  frame_.Find(L"nameEdit")->SetText(L"Bo");
  WindowsTest::PumpFor(300);

  struct Case {
    const char* what;
    DWORD event;
    long child;
  } cases[] = {
      {"focus", EVENT_OBJECT_FOCUS, Id(L"Go")},
      {"a label's text", EVENT_OBJECT_NAMECHANGE, Id(L"Installing 40%")},
      {"a check state", EVENT_OBJECT_STATECHANGE, Id(L"Agree")},
      {"the page", EVENT_OBJECT_REORDER, CHILDID_SELF},
      {"a label shown", EVENT_OBJECT_SHOW, Id(L"Hidden")},
      {"an edit's text", EVENT_OBJECT_VALUECHANGE, Id(L"Your name")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_GT(c.child, -1);
    EXPECT_EQ(recorder.Count(c.event, hwnd, c.child), 1);
  }
  const std::vector<long> ids = NavigateChildren(acc_.Get());
  ASSERT_FALSE(ids.empty());
  // The progress bar is the last navigated child. A single value change for it shows the repeated
  // SetValue was not announced.
  EXPECT_EQ(Describe(acc_.Get(), ids.back()).value, L"75%");
  EXPECT_EQ(recorder.Count(EVENT_OBJECT_VALUECHANGE, hwnd, ids.back()), 1);
}

// The pixels of the offscreen picture along the top edge of a control's
// focus mark (2 pixels inside it).
std::vector<COLORREF> MarkRow(TestFrame& frame, const wchar_t* name) {
  ::InvalidateRect(frame.GetHWND(), nullptr, FALSE);
  ::UpdateWindow(frame.GetHWND());
  const RECT rc = frame.Find(name)->GetPos();
  const SIZE size = frame.GetManager().GetClientSize();
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size.cx;
  // A negative height asks for top-down rows, so index y is the y-th row from the top.
  info.bmiHeader.biHeight = -size.cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<DWORD> pixels(static_cast<size_t>(size.cx) * size.cy);
  HDC dc = ::GetDC(nullptr);
  // Reads the manager's offscreen picture, drawn by the repaint above, not the screen.
  const int rows = ::GetDIBits(dc, frame.GetManager().GetOffscreenBitmap(), 0, size.cy, pixels.data(), &info,
                               DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, dc);
  std::vector<COLORREF> row;
  // An incomplete read gives an empty row, which the callers' checks catch.
  if (rows != size.cy) return row;
  // The mask keeps red, green and blue.
  for (LONG x = rc.left + 2; x < rc.right - 2; ++x) row.push_back(pixels[(rc.top + 2) * size.cx + x] & 0xFFFFFF);
  return row;
}

// Focus on the title gives the unmarked baseline. At least a third of the line must differ once
// goBtn has the focus.
TEST_F(AccessibleEvents, TheFocusedControlDrawsAMarkAfterKeysNotAfterAPress) {
  SkinUI::CUIManager& manager = frame_.GetManager();
  // goBtn is a plain blue rectangle: any pixel that differs along the
  // mark's line is the mark.
  manager.SetFocus(frame_.Find(L"titleLbl"));
  const std::vector<COLORREF> plain = MarkRow(frame_, L"goBtn");
  ASSERT_FALSE(plain.empty());
  manager.SetFocus(frame_.Find(L"goBtn"));
  const std::vector<COLORREF> marked = MarkRow(frame_, L"goBtn");
  ASSERT_EQ(marked.size(), plain.size());
  int differing = 0;
  for (size_t i = 0; i < plain.size(); ++i) differing += marked[i] != plain[i];
  EXPECT_GE(differing, static_cast<int>(plain.size()) / 3);

  // A mouse press on it hides the mark; the next key shows it again.
  const RECT rc = frame_.Find(L"goBtn")->GetPos();
  // Client coordinates 10 pixels inside the button.
  const LPARAM at = MAKELPARAM(rc.left + 10, rc.top + 10);
  ::PostMessageW(frame_.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageW(frame_.GetHWND(), WM_LBUTTONUP, 0, at);
  Drain();
  ASSERT_EQ(manager.GetFocus(), frame_.Find(L"goBtn"));
  EXPECT_FALSE(manager.IsFocusMarkShown());
  EXPECT_EQ(MarkRow(frame_, L"goBtn"), plain);
  ::PostMessageW(frame_.GetHWND(), WM_KEYDOWN, VK_SHIFT, 0);
  Drain();
  // Shift alone, a key that types nothing, brings the mark back.
  EXPECT_TRUE(manager.IsFocusMarkShown());
  EXPECT_EQ(MarkRow(frame_, L"goBtn"), marked);
}

// Each prompt opens without an owner and is brought to the foreground. After the queue drains, its
// named button must hold the focus. The accessible focus, when the object reports one, must carry
// the same name.
TEST(PromptFocus, ThePromptsDefaultButtonHoldsTheFocusWhenItOpens) {
  struct Case {
    const wchar_t* skin;
    const wchar_t* focused;
  } cases[] = {
      {L"exitTipWnd.xml", L"okBtn"},
      {L"NetworkTipWnd.xml", L"okBtn"},
      {L"MessageBox1Wnd.xml", L"closebtn"},  // its only button
  };
  Utils::ComApartment com;
  WindowsTest::UseTestSkinFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "skin " << static_cast<int>(c.skin[0]));
    FrameDescription description = DescribeSkinFile(c.skin);
    // Read from the test skin folder instead of the description's own source.
    description.skinSourceKind = SkinUI::kSkinFromFolder;
    CMessageBoxWnd prompt(description);
    ASSERT_TRUE(prompt.Create(nullptr, L"消息框", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0));
    ::SetForegroundWindow(prompt.GetHWND());
    Drain();
    SkinUI::CControlUI* focus = prompt.GetManager().GetFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->GetName(), c.focused);

    AccPtr acc = ClientObject(prompt.GetHWND());
    ASSERT_TRUE(acc);
    EXPECT_EQ(Describe(acc.Get(), CHILDID_SELF).name, L"消息框");
    VARIANT child;
    ::VariantInit(&child);
    // Only S_OK carries a child in the VARIANT; S_FALSE or a failure skips the name check.
    if (acc.Get()->get_accFocus(&child) == S_OK) {
      EXPECT_EQ(Describe(acc.Get(), VariantChild(child)).name, SkinUI::AccessibleName(focus).GetData());
    }
    ::DestroyWindow(prompt.GetHWND());
    // The destruction is processed before the next case opens its prompt.
    Drain();
  }
}

}  // namespace
