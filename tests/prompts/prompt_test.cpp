// ShowPrompt over an owner window, with the test skin carried as the
// installer carries its own (archive resource 147): the answer for each
// button and for Alt+F4, the owner disabled and the prompt centred over it
// (and shown only there), the texts, and no GDI or USER objects left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/object_counts.h"
#include "app/prompt_window.h"
#include "skinui/core/control.h"
#include "skinui/core/ui_manager.h"
#include "tests/skinui/window/window_fixture.h"
#include "utils/gdi.h"

namespace {

using WindowsTest::TestFrame;

// What the driver saw while the prompt was up.
struct Seen {
  bool found = false;
  bool ownerEnabled = true;
  RECT prompt = {};
  std::wstring text;
  std::wstring caption;
};

// Runs inside the prompt's modal loop: waits for the prompt to be laid out,
// notes what it shows, then does `act`.
struct Driver {
  HWND owner = nullptr;
  std::wstring className;
  std::function<void(HWND, SkinUI::WindowImplBase&)> act;
  Seen seen;
  int ticks = 0;
};
// The thread timer that drives a prompt gets no pointer of its own, so Show publishes its local
// Driver here for the length of ShowPrompt and clears it after; a Tick that finds it null kills
// its timer and returns.
Driver* g_driver = nullptr;

// Carried through EnumThreadWindows' LPARAM; `found` stays null when no window of the thread
// matches.
struct PromptSearch {
  HWND owner;
  const std::wstring* cls;
  HWND found;
};

// A named function: a lambda does not convert to the 32-bit stdcall callback.
BOOL CALLBACK MatchPrompt(HWND hwnd, LPARAM lParam) {
  // Returning FALSE stops the enumeration at the first window that both has `owner` as owner and
  // the wanted class name; class names of 64 characters or more are cut to 63 and never match.
  PromptSearch* s = reinterpret_cast<PromptSearch*>(lParam);
  wchar_t cls[64] = {};
  ::GetClassNameW(hwnd, cls, 64);
  if (::GetWindow(hwnd, GW_OWNER) == s->owner && *s->cls == cls) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

// Only the current thread's windows are searched, since the prompt's modal loop runs on the test
// thread that calls ShowPrompt.
HWND FindPrompt(HWND owner, const std::wstring& className) {
  PromptSearch search{owner, &className, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), &MatchPrompt, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Reads the object pointer the window keeps in its user data; dynamic_cast gives null when that
// object is not a WindowImplBase.
SkinUI::WindowImplBase* ObjectOf(HWND hwnd) {
  auto* base = reinterpret_cast<SkinUI::CWindowWnd*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return dynamic_cast<SkinUI::WindowImplBase*>(base);
}

// Called every 10 ms from inside ShowPrompt's modal loop; after 300 calls without a laid-out
// prompt it gives up, so a prompt that never appears does not leave the timer running.
void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
  Driver* d = g_driver;
  if (!d || ++d->ticks > 300) {
    ::KillTimer(nullptr, id);
    return;
  }
  const HWND prompt = FindPrompt(d->owner, d->className);
  SkinUI::WindowImplBase* object = prompt ? ObjectOf(prompt) : nullptr;
  // Until the prompt exists and its manager has a root control the timer stays on and the next
  // tick tries again.
  if (!object || !object->GetManager().GetRoot()) return;
  ::UpdateWindow(prompt);  // laid out
  ::KillTimer(nullptr, id);
  d->seen.found = true;
  d->seen.ownerEnabled = ::IsWindowEnabled(d->owner) != FALSE;
  ::GetWindowRect(prompt, &d->seen.prompt);
  // A skin without "textLbl" or "captionLbl" leaves the matching field empty.
  if (SkinUI::CControlUI* text = object->GetManager().FindControl(L"textLbl")) d->seen.text = text->GetText().GetData();
  if (SkinUI::CControlUI* caption = object->GetManager().FindControl(L"captionLbl")) {
    d->seen.caption = caption->GetText().GetData();
  }
  d->act(prompt, *object);
}

void PostClick(HWND prompt, SkinUI::WindowImplBase& object, const wchar_t* name) {
  // A missing control posts nothing.
  SkinUI::CControlUI* control = object.GetManager().FindControl(name);
  if (!control) return;
  const RECT& rc = control->GetPos();
  // The centre in the prompt's client coordinates, as mouse messages take them: a control at left
  // 100, right 180, top 40, bottom 70 is clicked at (140, 55).
  const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ::PostMessageW(prompt, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageW(prompt, WM_LBUTTONUP, 0, at);
}

// Where a prompt of the owner stood when it first became visible: a window
// shown before it is placed is seen (and can be clicked) in the wrong place.
struct FirstShow {
  HWND owner = nullptr;
  bool seen = false;
  RECT rect = {};
};
FirstShow* g_firstShow = nullptr;

LRESULT CALLBACK NoteFirstShow(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  // The WH_CALLWNDPROCRET hook sees each message after the window handled it; only the first
  // WM_SHOWWINDOW that shows a window of the owner is kept, later ones are ignored through `seen`.
  if (code == HC_ACTION && g_firstShow && !g_firstShow->seen && call->message == WM_SHOWWINDOW && call->wParam &&
      ::GetWindow(call->hwnd, GW_OWNER) == g_firstShow->owner) {
    g_firstShow->seen = true;
    ::GetWindowRect(call->hwnd, &g_firstShow->rect);
  }
  // Every message is passed on down the hook chain, matched or not.
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Installs the hook on the current thread and points g_firstShow at its own `first`; copying is
// deleted because a copy would unhook twice and leave the global pointing at the wrong object.
struct ShowWatch {
  explicit ShowWatch(HWND owner) : hook(::SetWindowsHookExW(WH_CALLWNDPROCRET, &NoteFirstShow, nullptr,
                                                            ::GetCurrentThreadId())) {
    first.owner = owner;
    g_firstShow = &first;
  }
  ~ShowWatch() {
    // Cleared before unhooking so no late call reaches a destroyed object.
    g_firstShow = nullptr;
    if (hook) ::UnhookWindowsHookEx(hook);
  }
  ShowWatch(const ShowWatch&) = delete;
  ShowWatch& operator=(const ShowWatch&) = delete;
  FirstShow first;
  HHOOK hook;
};

// Shows the prompt named by `skinFile` over `owner` and drives it.
int Show(HWND owner, const wchar_t* skinFile, std::function<void(HWND, SkinUI::WindowImplBase&)> act, Seen* seen,
         const wchar_t* text = nullptr, const wchar_t* caption = nullptr) {
  // The class name of the skin is what FindPrompt looks for.
  const FrameDescription description = DescribeSkinFile(skinFile);
  Driver driver;
  driver.owner = owner;
  driver.className = description.className.GetData();
  driver.act = std::move(act);
  g_driver = &driver;
  ::SetTimer(nullptr, 0, 10, &Tick);
  const int answer = ShowPrompt(owner, description, text, caption);
  g_driver = nullptr;
  // Copied out only after the loop ended; `seen` may be null when the caller needs just the
  // answer.
  if (seen) *seen = driver.seen;
  return answer;
}

class PromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SkinUI::CUIManager::SetInstance(::GetModuleHandleW(nullptr));
    WindowsTest::UseTestSkinFolder();  // the frame of the owner
    ASSERT_TRUE(owner.Open(200, 150));
  }
  TestFrame owner;
};

TEST_F(PromptTest, EachButtonGivesItsAnswer) {
  struct Case {
    const wchar_t* skin;
    const wchar_t* button;  // null: Alt+F4
    int expected;
  };
  const Case cases[] = {
      {L"MessageBox1Wnd.xml", L"closebtn", kPromptClosed},
      {L"MessageBox1Wnd.xml", nullptr, kPromptCancel},
      {L"MessageBox2Wnd.xml", L"closebtn", kPromptClosed},
      {L"InstalledPathTipWnd.xml", L"okBtn", kPromptOk},
      {L"InstalledPathTipWnd.xml", L"cancelBtn", kPromptCancel},
      {L"InstalledPathTipWnd.xml", L"closebtn", kPromptClosed},
      {L"NetworkTipWnd.xml", L"okBtn", kPromptOk},
      {L"NetworkTipWnd.xml", L"cancelBtn", kPromptCancel},
      // The archive holds "exitTipWnd.xml": names are found whatever their case.
      {L"ExitTipWnd.xml", L"okBtn", kPromptOk},
      {L"ExitTipWnd.xml", L"cancelBtn", kPromptCancel},
      {L"ExitTipWnd.xml", L"closebtn", kPromptClosed},
      {L"ExitTipWnd.xml", nullptr, kPromptCancel},
  };
  for (const Case& c : cases) {
    // Each case names its skin and its button, or Alt+F4 when the button is null.
    SCOPED_TRACE(std::wstring(c.skin) + L" " + (c.button ? c.button : L"Alt+F4"));
    Seen seen;
    const int answer = Show(
        owner.GetHWND(), c.skin,
        [&](HWND prompt, SkinUI::WindowImplBase& object) {
          if (c.button) {
            PostClick(prompt, object, c.button);
          } else {
            // Alt+F4 as the keyboard gives it: the system key, then the
            // system command it becomes.
            ::PostMessageW(prompt, WM_SYSKEYDOWN, VK_F4, 1 << 29);
          }
        },
        &seen);
    // Without the prompt found, the other checks would only measure the defaults of Seen.
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(c.expected, answer);
    EXPECT_FALSE(seen.ownerEnabled) << "the owner takes no input while the prompt is up";
    // Once ShowPrompt has returned, the owner takes input again.
    EXPECT_TRUE(::IsWindowEnabled(owner.GetHWND()));
  }
}

TEST_F(PromptTest, CentresOverTheOwnerAndShowsTheGivenTexts) {
  Seen seen;
  ShowWatch watch(owner.GetHWND());
  // A null hook would leave the first-show check without data.
  ASSERT_TRUE(watch.hook);
  Show(owner.GetHWND(), L"MessageBox1Wnd.xml",
       [](HWND prompt, SkinUI::WindowImplBase& object) { PostClick(prompt, object, L"closebtn"); }, &seen,
       L"The text", L"The caption");
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(L"The text", seen.text);
  EXPECT_EQ(L"The caption", seen.caption);
  RECT ownerRect = {};
  ::GetWindowRect(owner.GetHWND(), &ownerRect);
  // A width of 360 means the left edge sits 180 left of the owner's centre: an owner from 100 to
  // 300 has its centre at 200, so the prompt's left is 20.
  EXPECT_EQ(360, seen.prompt.right - seen.prompt.left);
  EXPECT_EQ((ownerRect.left + ownerRect.right) / 2 - 180, seen.prompt.left);
  EXPECT_EQ((ownerRect.top + ownerRect.bottom) / 2 - 90, seen.prompt.top);
  ASSERT_TRUE(watch.first.seen);
  // Compares where the prompt first appeared with where it stood once laid out.
  EXPECT_EQ(seen.prompt.left, watch.first.rect.left) << "the prompt is shown where it stays, never elsewhere first";
  EXPECT_EQ(seen.prompt.top, watch.first.rect.top);

  // The same prompt with no texts passed.
  Show(owner.GetHWND(), L"MessageBox1Wnd.xml",
       [](HWND prompt, SkinUI::WindowImplBase& object) { PostClick(prompt, object, L"closebtn"); }, &seen);
  EXPECT_EQ(L"TEXT", seen.text) << "without texts the skin's placeholders stay";
  EXPECT_EQ(L"CAPTION", seen.caption);
}

TEST_F(PromptTest, EscapeDoesNotCloseAPrompt) {
  bool openAfterEscape = false;
  const int answer = Show(owner.GetHWND(), L"ExitTipWnd.xml",
                          [&](HWND prompt, SkinUI::WindowImplBase& object) {
                            ::SendMessageW(prompt, WM_KEYDOWN, VK_ESCAPE, 0);
                            // Lets whatever the Escape key set off be handled before the prompt is
                            // checked for still being open.
                            WindowsTest::Drain();
                            openAfterEscape = ::IsWindow(prompt) != FALSE;
                            // Closes the prompt so Show returns, and its answer shows which button
                            // ended it.
                            PostClick(prompt, object, L"okBtn");
                          },
                          nullptr);
  EXPECT_TRUE(openAfterEscape);
  EXPECT_EQ(kPromptOk, answer);
}

TEST_F(PromptTest, AThousandPromptsLeaveNoObjectsBehind) {
  auto cycle = [&] {
    return Show(owner.GetHWND(), L"InstalledPathTipWnd.xml",
                [](HWND prompt, SkinUI::WindowImplBase& object) { PostClick(prompt, object, L"cancelBtn"); },
                nullptr, L"text", L"caption");
  };
  // Ten warm-up cycles, so that objects made once on first use are not counted as left behind.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(kPromptCancel, cycle());  // one-time set-up
  const TestSupport::ObjectCounts before = TestSupport::CountObjects();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(kPromptCancel, cycle()) << "cycle " << i;
  const TestSupport::ObjectCounts after = TestSupport::CountObjects();
  // Counts may fall but must not rise across the thousand cycles.
  EXPECT_LE(after.gdi, before.gdi) << "GDI objects";
  EXPECT_LE(after.user, before.user) << "USER objects";
  EXPECT_LE(after.kernel, before.kernel) << "kernel handles";
}

}  // namespace
