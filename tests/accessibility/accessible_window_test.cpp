// The accessibility server in its own process: a skinned window over the
// tests' skin asked through AccessibleObjectFromWindow, as a screen reader
// asks it, for its elements, their roles, names, states and values, hit
// tests, navigation, focus and default actions, and what answers once a
// control or the window is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "skinui/core/container.h"
#include "skinui/core/control.h"
#include "skinui/core/layouts.h"
#include "skinui/controls/progress.h"
#include "skinui/core/ui_manager.h"
#include "tests/accessibility/acc_fixture.h"

using namespace AccessTest;
using WindowsTest::Drain;
using WindowsTest::TestFrame;

namespace {

constexpr long kFocusable = STATE_SYSTEM_FOCUSABLE;
constexpr long kReadOnly = STATE_SYSTEM_READONLY;

class AccessibleWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    SkinUI::CUIManager::AddLanguageString(9001, L"window");
    UseAccessSkinFolder();
    ASSERT_TRUE(frame_.Open(120, 120));
    acc_ = ClientObject(frame_.GetHWND());
    ASSERT_TRUE(acc_);
  }

  IAccessible* Acc() { return acc_.Get(); }
  SkinUI::CControlUI* Find(const wchar_t* name) { return frame_.Find(name); }
  long Id(const wchar_t* name) { return FindChild(Acc(), name); }
  void SelectPage(int index) {
    static_cast<SkinUI::CTabLayoutUI*>(Find(L"pages")->GetInterface(L"TabLayout"))->SelectItem(index);
    Drain();
  }

  Utils::ComApartment com_;
  TestFrame frame_{L"access.xml", SkinUI::kSkinFromFolder, L"AccessFrameWnd"};
  AccPtr acc_;
};

struct Expected {
  const wchar_t* name;
  long role;
  long state;  // without STATE_SYSTEM_FOCUSED, checked apart
  const wchar_t* value;  // null: no value
  const wchar_t* action;
};

void ExpectElements(IAccessible* acc, const std::vector<Expected>& table) {
  const std::vector<long> ids = NavigateChildren(acc);
  ASSERT_EQ(ids.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const Element e = Describe(acc, ids[i]);
    const Expected& want = table[i];
    SCOPED_TRACE(testing::Message() << "element " << i);
    EXPECT_EQ(e.name, want.name);
    EXPECT_EQ(e.role, want.role);
    EXPECT_EQ(e.state & ~STATE_SYSTEM_FOCUSED, want.state);
    if (want.value) {
      EXPECT_EQ(e.valueResult, S_OK);
      EXPECT_EQ(e.value, want.value);
    } else {
      EXPECT_NE(e.valueResult, S_OK);
      EXPECT_TRUE(e.value.empty());
    }
    EXPECT_EQ(e.action, want.action);
  }
}

TEST_F(AccessibleWindow, TheWindowElementIsNamedAfterTheCaptionAndHoldsTheFirstPage) {
  const Element self = Describe(Acc(), CHILDID_SELF);
  EXPECT_EQ(self.name, L"TestFrame");
  EXPECT_EQ(self.role, ROLE_SYSTEM_CLIENT);
  RECT client = {};
  ::GetClientRect(frame_.GetHWND(), &client);
  ::MapWindowPoints(frame_.GetHWND(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_TRUE(::EqualRect(&self.location, &client));

  // The image-only label, the hidden label and every layout are left out;
  // the title's close button is named by its tool tip, with the language
  // token replaced; the link check box tells no check state.
  ExpectElements(Acc(), {
      {L"Access tests", ROLE_SYSTEM_STATICTEXT, kReadOnly, nullptr, L""},
      {L"Close window", ROLE_SYSTEM_PUSHBUTTON, kFocusable, nullptr, L"Press"},
      {L"Told by its tip", ROLE_SYSTEM_STATICTEXT, kReadOnly, nullptr, L""},
      {L"Go", ROLE_SYSTEM_PUSHBUTTON, kFocusable, nullptr, L"Press"},
      {L"Off", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_UNAVAILABLE, nullptr, L"Press"},
      {L"Agree", ROLE_SYSTEM_CHECKBUTTON, kFocusable | STATE_SYSTEM_CHECKED, nullptr, L"Uncheck"},
      {L"Terms", ROLE_SYSTEM_LINK, kFocusable, nullptr, L"Press"},
      {L"Red", ROLE_SYSTEM_RADIOBUTTON, kFocusable | STATE_SYSTEM_CHECKED, nullptr, L"Check"},
      {L"Blue", ROLE_SYSTEM_RADIOBUTTON, kFocusable, nullptr, L"Check"},
      {L"Your name", ROLE_SYSTEM_TEXT, kFocusable, L"Ann", L""},
      {L"", ROLE_SYSTEM_TEXT, kFocusable | STATE_SYSTEM_PROTECTED, nullptr, L""},
      {L"Page one", ROLE_SYSTEM_STATICTEXT, kReadOnly, nullptr, L""},
  });
  // The password is not told, not even as a name, and says why.
  const std::vector<long> ids = NavigateChildren(Acc());
  EXPECT_EQ(Describe(Acc(), ids[10]).valueResult, E_ACCESSDENIED);

  // Locations are the controls' places on the screen.
  const Element go = Describe(Acc(), Id(L"Go"));
  const POINT centre = frame_.ScreenCenter(L"goBtn");
  EXPECT_TRUE(::PtInRect(&go.location, centre));
  EXPECT_EQ(go.location.right - go.location.left, 80);
  EXPECT_EQ(go.location.bottom - go.location.top, 30);
}

TEST_F(AccessibleWindow, ATabLayoutContributesItsCurrentPageAndKnownIdsStay) {
  const long go = Id(L"Go");
  const long pageOne = Id(L"Page one");
  ASSERT_GT(go, 0);
  ASSERT_GT(pageOne, 0);

  SelectPage(1);
  EXPECT_EQ(Id(L"Page one"), 0);
  EXPECT_EQ(Id(L"Go"), go);
  const long text = Id(L"Installing 0%");
  ASSERT_GT(text, 0);
  const std::vector<long> ids = NavigateChildren(Acc());
  ASSERT_FALSE(ids.empty());
  const Element bar = Describe(Acc(), ids.back());
  EXPECT_EQ(bar.role, ROLE_SYSTEM_PROGRESSBAR);
  EXPECT_EQ(bar.value, L"25%");  // 50 of 0..200

  // A hidden element keeps its id and says so; it is just not a child.
  const Element hidden = Describe(Acc(), pageOne);
  EXPECT_EQ(hidden.name, L"Page one");
  EXPECT_TRUE(hidden.state & STATE_SYSTEM_INVISIBLE);
  SelectPage(0);
  EXPECT_EQ(Id(L"Page one"), pageOne);
}

TEST_F(AccessibleWindow, ChildrenAreTheSameByNavigationEnumerationAndCount) {
  const std::vector<long> navigated = NavigateChildren(Acc());
  LONG count = 0;
  ASSERT_EQ(Acc()->get_accChildCount(&count), S_OK);
  EXPECT_EQ(static_cast<size_t>(count), navigated.size());
  EXPECT_EQ(EnumeratedChildren(Acc()), navigated);
  EXPECT_EQ(std::set<long>(navigated.begin(), navigated.end()).size(), navigated.size());

  VARIANT end;
  ::VariantInit(&end);
  ASSERT_EQ(Acc()->accNavigate(NAVDIR_LASTCHILD, ChildVariant(CHILDID_SELF), &end), S_OK);
  EXPECT_EQ(VariantChild(end), navigated.back());
  ASSERT_EQ(Acc()->accNavigate(NAVDIR_PREVIOUS, ChildVariant(navigated[1]), &end), S_OK);
  EXPECT_EQ(VariantChild(end), navigated[0]);
  EXPECT_EQ(Acc()->accNavigate(NAVDIR_PREVIOUS, ChildVariant(navigated[0]), &end), S_FALSE);
  EXPECT_EQ(VariantChild(end), -1);
  EXPECT_EQ(Acc()->accNavigate(NAVDIR_NEXT, ChildVariant(navigated.back()), &end), S_FALSE);

  // An element object answers for itself what the window answers for its id,
  // and finds its siblings through the window.
  HRESULT hr = E_FAIL;
  AccPtr agree = ChildObject(Acc(), Id(L"Agree"), &hr);
  ASSERT_TRUE(agree) << std::hex << hr;
  const Element self = Describe(agree.Get(), CHILDID_SELF);
  EXPECT_EQ(self.name, L"Agree");
  EXPECT_EQ(self.role, ROLE_SYSTEM_CHECKBUTTON);
  EXPECT_EQ(self.action, L"Uncheck");
  ASSERT_EQ(agree.Get()->accNavigate(NAVDIR_NEXT, ChildVariant(CHILDID_SELF), &end), S_OK);
  EXPECT_EQ(VariantChild(end), Id(L"Terms"));
  EXPECT_EQ(agree.Get()->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 0);

  // Ids never given are refused, not guessed.
  AccPtr none = ChildObject(Acc(), 999999, &hr);
  EXPECT_FALSE(none);
  EXPECT_EQ(hr, E_INVALIDARG);
  BSTR name = nullptr;
  EXPECT_EQ(Acc()->get_accName(ChildVariant(-7), &name), E_INVALIDARG);
  EXPECT_EQ(name, nullptr);
}

// The references an object holds now: AddRef's answer less the one it adds.
ULONG References(IUnknown* object) {
  const ULONG n = object->AddRef() - 1;
  object->Release();
  return n;
}

TEST_F(AccessibleWindow, ElementsHoldTheirWindowObjectExactlyWhileTheyLive) {
  const ULONG before = References(Acc());
  {
    AccPtr first = ChildObject(Acc(), Id(L"Go"));
    AccPtr second = ChildObject(Acc(), Id(L"Agree"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(References(first.Get()), 1u);
    EXPECT_EQ(References(Acc()), before + 2);
    // The element's parent is the window object itself, with one more
    // reference for the caller.
    Utils::UniqueCom<IDispatch> parent;
    ASSERT_EQ(first.Get()->get_accParent(parent.Receive()), S_OK);
    EXPECT_EQ(References(Acc()), before + 3);
    // Every question answered leaves no reference behind.
    Describe(first.Get(), CHILDID_SELF);
    Describe(Acc(), Id(L"Go"));
    NavigateChildren(Acc());
    EnumeratedChildren(Acc());
    EXPECT_EQ(References(Acc()), before + 3);
    EXPECT_EQ(References(first.Get()), 1u);
  }
  EXPECT_EQ(References(Acc()), before);
}

TEST_F(AccessibleWindow, HitTestFindsTheElementUnderAPoint) {
  RECT client = {};
  ::GetClientRect(frame_.GetHWND(), &client);
  POINT origin = {0, 0};
  ::ClientToScreen(frame_.GetHWND(), &origin);
  const RECT logo = Find(L"logoLbl")->GetPos();
  struct Case {
    const char* what;
    POINT at;
    HRESULT hr;
    long child;
  } cases[] = {
      {"a button", frame_.ScreenCenter(L"goBtn"), S_OK, Id(L"Go")},
      {"an edit", frame_.ScreenCenter(L"nameEdit"), S_OK, Id(L"Your name")},
      {"an image that tells nothing", {origin.x + logo.left + 5, origin.y + logo.top + 5}, S_OK, CHILDID_SELF},
      {"outside the window", {origin.x + client.right + 50, origin.y + 5}, S_FALSE, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VARIANT hit;
    ::VariantInit(&hit);
    EXPECT_EQ(Acc()->accHitTest(c.at.x, c.at.y, &hit), c.hr);
    EXPECT_EQ(VariantChild(hit), c.child);
    ::VariantClear(&hit);
  }
}

TEST_F(AccessibleWindow, DefaultActionsGoTheWayOfAClick) {
  struct Case {
    const wchar_t* element;
    const wchar_t* control;
    HRESULT hr;
    int clicks;
    int selectChanges;
  } cases[] = {
      {L"Go", L"goBtn", S_OK, 1, 0},
      {L"Agree", L"agreeCb", S_OK, 1, 1},
      {L"Terms", L"termsLink", S_OK, 1, 1},
      {L"Blue", L"blueOpt", S_OK, 1, 1},
      {L"Off", L"offBtn", E_ACCESSDENIED, 0, 0},
      {L"Told by its tip", L"tipLbl", DISP_E_MEMBERNOTFOUND, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "element " << static_cast<int>(c.element[0]));
    const long id = Id(c.element);
    ASSERT_GT(id, 0);
    frame_.notes.clear();
    EXPECT_EQ(Acc()->accDoDefaultAction(ChildVariant(id)), c.hr);
    // Carried out later, through the window's messages, like a click.
    EXPECT_EQ(frame_.CountNotes(L"click", c.control), 0);
    Drain();
    EXPECT_EQ(frame_.CountNotes(L"click", c.control), c.clicks);
    EXPECT_EQ(frame_.CountNotes(L"selectchanged", c.control), c.selectChanges);
    if (c.clicks) {
      EXPECT_TRUE(Describe(Acc(), id).state & STATE_SYSTEM_FOCUSED);
    }
  }
  EXPECT_FALSE(Describe(Acc(), Id(L"Agree")).state & STATE_SYSTEM_CHECKED);
  EXPECT_EQ(Describe(Acc(), Id(L"Agree")).action, L"Check");
  EXPECT_TRUE(Describe(Acc(), Id(L"Blue")).state & STATE_SYSTEM_CHECKED);
  EXPECT_FALSE(Describe(Acc(), Id(L"Red")).state & STATE_SYSTEM_CHECKED);

  // A control disabled between the request and its turn refuses it then.
  frame_.notes.clear();
  const long go = Id(L"Go");
  ASSERT_EQ(Acc()->accDoDefaultAction(ChildVariant(go)), S_OK);
  Find(L"goBtn")->SetEnabled(false);
  Drain();
  EXPECT_EQ(frame_.CountNotes(L"click"), 0);
}

TEST_F(AccessibleWindow, FocusIsTakenAndToldByChildId) {
  ::SetForegroundWindow(frame_.GetHWND());
  ::SetFocus(frame_.GetHWND());
  const long go = Id(L"Go");
  EXPECT_EQ(Acc()->accSelect(SELFLAG_TAKEFOCUS, ChildVariant(go)), S_OK);
  Drain();
  VARIANT focus;
  ::VariantInit(&focus);
  ASSERT_EQ(Acc()->get_accFocus(&focus), S_OK);
  EXPECT_EQ(VariantChild(focus), go);
  EXPECT_TRUE(Describe(Acc(), go).state & STATE_SYSTEM_FOCUSED);
  // A label cannot take it.
  EXPECT_EQ(Acc()->accSelect(SELFLAG_TAKEFOCUS, ChildVariant(Id(L"Told by its tip"))), S_FALSE);
  ASSERT_EQ(Acc()->get_accFocus(&focus), S_OK);
  EXPECT_EQ(VariantChild(focus), go);
}

TEST_F(AccessibleWindow, ElementsOfDestroyedControlsAndWindowsAreSevered) {
  HRESULT hr = E_FAIL;
  const long goId = Id(L"Go");
  AccPtr go = ChildObject(Acc(), goId, &hr);
  AccPtr title = ChildObject(Acc(), Id(L"Access tests"), &hr);
  ASSERT_TRUE(go);
  ASSERT_TRUE(title);

  // The button leaves its layout (and is deleted through the manager's
  // delayed clean-up): its element and its id are severed, the others live.
  SkinUI::CControlUI* button = Find(L"goBtn");
  auto* row = static_cast<SkinUI::CContainerUI*>(button->GetParent()->GetInterface(L"Container"));
  ASSERT_TRUE(row->Remove(button));
  Drain();
  BSTR name = nullptr;
  EXPECT_EQ(go.Get()->get_accName(ChildVariant(CHILDID_SELF), &name), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(go.Get()->accDoDefaultAction(ChildVariant(CHILDID_SELF)), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(Acc()->get_accName(ChildVariant(goId), &name), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(Id(L"Go"), 0);
  EXPECT_EQ(Describe(title.Get(), CHILDID_SELF).name, L"Access tests");

  // The window goes: everything anyone still holds answers the same.
  ::DestroyWindow(frame_.GetHWND());
  Drain();
  EXPECT_EQ(title.Get()->get_accName(ChildVariant(CHILDID_SELF), &name), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(Acc()->get_accName(ChildVariant(CHILDID_SELF), &name), CO_E_OBJNOTCONNECTED);
  LONG count = -1;
  EXPECT_EQ(Acc()->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  VARIANT v;
  ::VariantInit(&v);
  EXPECT_EQ(Acc()->accHitTest(0, 0, &v), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(Acc()->accNavigate(NAVDIR_FIRSTCHILD, ChildVariant(CHILDID_SELF), &v), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

}  // namespace
