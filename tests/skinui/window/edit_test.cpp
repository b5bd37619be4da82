// CEditUI and its native edit on a real window: where the native control
// goes, when editing starts and ends, what comes back from it, and how the
// control paints its text itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "skinui/controls/edit.h"
#include "skinui/core/layouts.h"
#include "skinui/render/render_surface.h"
#include "skinui/render/render_types.h"
#include "skinui/core/ui_manager.h"
#include "tests/skinui/window/window_fixture.h"
#include "utils/gdi.h"

namespace WindowsTest {
namespace {

// Each test gets a freshly opened frame over the test skin. The helpers reach controls by name and
// read the native edit through plain Win32 calls, so the checks see what the window system sees.
class EditTest : public ::testing::Test {
 public:
  // The test skin folder is chosen before Open. A failed ASSERT here ends the test before its body
  // runs.
  void SetUp() override {
    UseTestSkinFolder();
    ASSERT_TRUE(frame.Open());
  }

  // Find's result is dereferenced unchecked, so the name must exist in the skin.
  SkinUI::CEditUI* Edit(const wchar_t* name) {
    return static_cast<SkinUI::CEditUI*>(frame.Find(name)->GetInterface(L"Edit"));
  }
  // A press and release at the control's centre, as posted mouse messages.
  void Click(const wchar_t* name) {
    // GetPos is in the frame's client coordinates. The centre uses integer halves, so left 10 and
    // right 111 give x = 60.
    const RECT& rc = frame.Find(name)->GetPos();
    ClickClient({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }
  // The messages are posted, not sent, so Drain is what gets them handled before the caller checks
  // anything. The release carries no MK_LBUTTON because the button is up by then.
  void ClickClient(POINT pt) {
    ::PostMessageW(frame.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    ::PostMessageW(frame.GetHWND(), WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    Drain();
  }
  // GetWindowRect gives screen coordinates. Mapping both corners (two POINTs) into the frame's
  // client area makes the result comparable with GetPos.
  RECT NativeRectInClient(HWND native) {
    RECT rc = {};
    ::GetWindowRect(native, &rc);
    ::MapWindowPoints(HWND_DESKTOP, frame.GetHWND(), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }
  // At most 255 characters come back; longer text would be cut.
  std::wstring NativeText(HWND native) {
    wchar_t text[256] = {};
    ::GetWindowTextW(native, text, 256);
    return text;
  }

  TestFrame frame;
};

// Padding in the skin is (6,4,6,4). Example: item top 10 and bottom 40 give an area top of 14 and
// an area height of 22. A 16-pixel font then gives a native top of 14 + 3 = 17 and a native height
// of 16.
TEST_F(EditTest, AClickStartsEditingOverThePaddedTextAreaCentredToTheFont) {
  SkinUI::CEditUI* edit = Edit(L"nameEdit");
  edit->SetText(L"hello");
  // Cleared after SetText, so the textchanged count below covers only the click that starts
  // editing.
  frame.notes.clear();
  Click(L"nameEdit");
  const HWND native = edit->GetNativeWindow();
  ASSERT_NE(nullptr, native);

  wchar_t cls[32] = {};
  ::GetClassNameW(native, cls, 32);
  EXPECT_STREQ(L"EditWnd", cls);
  // A non-null "WndX" property on the native window is taken as the sign of the superclass.
  EXPECT_NE(nullptr, ::GetPropW(native, L"WndX")) << "a superclass keeps its object in a property";
  EXPECT_EQ(frame.GetHWND(), ::GetParent(native));
  EXPECT_EQ(native, ::GetFocus());

  // Item rectangle less the padding (6,4,6,4), then the font's height, centred.
  const RECT& item = edit->GetPos();
  const int fontHeight = frame.GetManager().GetFontInfo(edit->GetFont())->metrics.tmHeight;
  const int areaTop = item.top + 4;
  const int areaHeight = (item.bottom - 4) - areaTop;
  // If the font did not fit, the centring offset would go negative and the expected top would be
  // meaningless.
  ASSERT_LT(fontHeight, areaHeight);
  const RECT rc = NativeRectInClient(native);
  EXPECT_EQ(item.left + 6, rc.left);
  EXPECT_EQ(item.right - 6, rc.right);
  // Integer division drops the odd pixel: a spare of 7 puts the control 3 pixels down.
  EXPECT_EQ(areaTop + (areaHeight - fontHeight) / 2, rc.top);
  EXPECT_EQ(fontHeight, rc.bottom - rc.top);

  EXPECT_EQ(L"hello", NativeText(native));
  DWORD start = 0, end = 0;
  ::SendMessageW(native, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(5u, start) << "the caret goes to the end";
  EXPECT_EQ(5u, end);
  EXPECT_EQ(0, frame.CountNotes(L"textchanged")) << "putting the text in is not a change";
  // The native control's text limit is expected to be 20 characters.
  EXPECT_EQ(20, ::SendMessageW(native, EM_GETLIMITTEXT, 0, 0));
}

TEST_F(EditTest, ChangesComeBackAtOnceAndReturnIsReported) {
  SkinUI::CEditUI* edit = Edit(L"nameEdit");
  Click(L"nameEdit");
  const HWND native = edit->GetNativeWindow();
  ASSERT_NE(nullptr, native);
  // Cleared after the click, so only the typed characters are counted.
  frame.notes.clear();
  ::SendMessageW(native, WM_CHAR, L'x', 0);
  ::SendMessageW(native, WM_CHAR, L'y', 0);
  // Each notification sees the text already updated, so the recorded texts grow one character at a
  // time.
  EXPECT_EQ((std::vector<std::wstring>{L"x", L"xy"}), frame.textsAtChange);
  EXPECT_EQ(2, frame.CountNotes(L"textchanged", L"nameEdit"));

  ::SendMessageW(native, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(1, frame.CountNotes(L"return", L"nameEdit"));
  // The control's own text follows the native text without editing having to end.
  EXPECT_EQ(L"xy", std::wstring(edit->GetText().GetData()));

  // Setting the text while editing goes into the native control and is
  // reported like any change.
  frame.notes.clear();
  edit->SetText(L"replaced");
  EXPECT_EQ(L"replaced", NativeText(native));
  EXPECT_EQ(1, frame.CountNotes(L"textchanged"));
}

// Each case starts editing with the text "kept", ends it one way, and then checks that the native
// window is gone and that the text survived.
TEST_F(EditTest, EditingEndsWhenTheFocusGoesHiddenOrSized) {
  struct Case {
    const char* name;
    const wchar_t* edit;
    std::function<void(EditTest&, SkinUI::CEditUI*)> end;
    // Only a resize brings editing back; the other endings leave no native window.
    bool comesBack;  // the focus returns and editing starts again
  };
  // (200,370) lies near the bottom of the 400x380 frame, away from the edits.
  const Case cases[] = {
      {"a click elsewhere", L"nameEdit", [](EditTest& t, SkinUI::CEditUI*) { t.ClickClient({200, 370}); }, false},
      {"the edit hidden", L"nameEdit", [](EditTest&, SkinUI::CEditUI* e) { e->SetVisible(false); }, false},
      {"another tab page",
       L"pageEdit",
       [](EditTest& t, SkinUI::CEditUI*) {
         static_cast<SkinUI::CTabLayoutUI*>(t.frame.Find(L"pages"))->SelectItem(1);
       },
       false},
      {"the window resized",
       L"nameEdit",
       [](EditTest& t, SkinUI::CEditUI*) {
         ::SetWindowPos(t.frame.GetHWND(), nullptr, 0, 0, 460, 380, SWP_NOMOVE | SWP_NOZORDER);
       },
       true},
  };
  // State is restored at the top of each pass, because the hide and page-switch cases leave the
  // edit hidden or another page selected.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame.Find(c.edit)->SetVisible(true);
    static_cast<SkinUI::CTabLayoutUI*>(frame.Find(L"pages"))->SelectItem(0);
    ::UpdateWindow(frame.GetHWND());
    Drain();
    SkinUI::CEditUI* edit = Edit(c.edit);
    edit->SetText(L"kept");
    Click(c.edit);
    const HWND native = edit->GetNativeWindow();
    ASSERT_NE(nullptr, native);
    c.end(*this, edit);
    Drain();
    EXPECT_FALSE(::IsWindow(native));
    EXPECT_EQ(L"kept", std::wstring(edit->GetText().GetData()));
    ::UpdateWindow(frame.GetHWND());
    Drain();
    if (c.comesBack) {
      ASSERT_NE(nullptr, edit->GetNativeWindow());
      const RECT rc = NativeRectInClient(edit->GetNativeWindow());
      // After the resize the native right edge is the new item right less the padding of 6.
      EXPECT_EQ(edit->GetPos().right - 6, rc.right) << "placed for the new size";
    } else {
      EXPECT_EQ(nullptr, edit->GetNativeWindow());
    }
    // Clearing the focus ends any editing, so the next case starts from none.
    frame.GetManager().SetFocus(nullptr);
    Drain();
  }
}

TEST_F(EditTest, SelectAllOnFocusKeepsTheSelectionOnAClick) {
  SkinUI::CEditUI* edit = Edit(L"autoEdit");
  // Reads the selection of whatever native window the edit has at call time.
  auto selection = [&] {
    DWORD start = 0, end = 0;
    ::SendMessageW(edit->GetNativeWindow(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    return std::make_pair(start, end);
  };
  Click(L"autoEdit");
  const HWND native = edit->GetNativeWindow();
  ASSERT_NE(nullptr, native);
  // Both ends are unsigned long (DWORD) so the pairs compare. (0,5) selects all five characters.
  EXPECT_EQ(std::make_pair(0ul, 5ul), selection());
  EXPECT_NE(0, ::GetWindowLongPtrW(native, GWL_STYLE) & ES_NUMBER);
  EXPECT_NE(0, ::GetWindowLongPtrW(native, GWL_STYLE) & ES_RIGHT);
  // A click on an edit that is already editing must keep the native window and leave its selection
  // untouched.
  Click(L"autoEdit");
  ASSERT_NE(nullptr, edit->GetNativeWindow());
  EXPECT_EQ(std::make_pair(0ul, 5ul), selection());
}

TEST_F(EditTest, NativeControlFollowsPasswordAndReadOnly) {
  Click(L"passwordEdit");
  const HWND password = Edit(L"passwordEdit")->GetNativeWindow();
  ASSERT_NE(nullptr, password);
  EXPECT_NE(0, ::GetWindowLongPtrW(password, GWL_STYLE) & ES_PASSWORD);
  // EM_GETPASSWORDCHAR returns the mask character.
  EXPECT_EQ(L'*', ::SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0));
  // A see-through native background is handed out as a brush of the skin below.
  Utils::UniqueWindowDC dc(password);
  // The frame answers WM_CTLCOLOREDIT for the password edit with a non-zero brush.
  EXPECT_NE(0, ::SendMessageW(frame.GetHWND(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.Get()),
                              reinterpret_cast<LPARAM>(password)));

  Click(L"readOnlyEdit");
  const HWND readOnly = Edit(L"readOnlyEdit")->GetNativeWindow();
  ASSERT_NE(nullptr, readOnly);
  // Starting to edit another control destroys the password edit's native window.
  EXPECT_FALSE(::IsWindow(password));
  EXPECT_NE(0, ::GetWindowLongPtrW(readOnly, GWL_STYLE) & ES_READONLY);
  EXPECT_NE(0, ::GetWindowLongPtrW(readOnly, GWL_STYLE) & ES_CENTER);
  Utils::UniqueWindowDC readOnlyDc(readOnly);
  // A read-only edit asks through WM_CTLCOLORSTATIC, and here the answer is no brush.
  EXPECT_EQ(0, ::SendMessageW(frame.GetHWND(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(readOnlyDc.Get()),
                              reinterpret_cast<LPARAM>(readOnly)))
      << "no native background colour: no brush";
}

TEST_F(EditTest, ADisabledEditNeverEdits) {
  SkinUI::CEditUI* edit = Edit(L"nameEdit");
  edit->SetEnabled(false);
  // The flags go from 0 while disabled to 3 once enabled again.
  EXPECT_EQ(0u, edit->GetControlFlags());
  Click(L"nameEdit");
  EXPECT_EQ(nullptr, edit->GetNativeWindow());
  edit->SetEnabled(true);
  EXPECT_EQ(3u, edit->GetControlFlags());
}

// The pixels the control's own text drawing leaves in a white bitmap.
std::vector<DWORD> PaintTextOf(SkinUI::CEditUI* edit) {
  // The bitmap runs from the origin to the edit's right and bottom, so the position coordinates
  // fall inside it. Example: a position ending at (200, 40) gives 8000 pixels.
  const RECT& rc = edit->GetPos();
  SkinUI::Render::DibSurface surface(nullptr, rc.right, rc.bottom);
  // An invalid surface gives an empty vector.
  if (!surface.Valid()) return {};
  std::fill_n(surface.Pixels(), rc.right * rc.bottom, 0xFFFFFFFF);
  edit->PaintText(surface.DC());
  ::GdiFlush();
  const DWORD* pixels = surface.Pixels();
  return std::vector<DWORD>(pixels, pixels + rc.right * rc.bottom);
}

TEST_F(EditTest, PaintsMaskedTextAndTheTipItself) {
  SkinUI::CEditUI* edit = Edit(L"passwordEdit");
  // Only the size of the first painting is used, to build an all-white vector of the same length.
  const std::vector<DWORD> blank(PaintTextOf(edit).size(), 0xFFFFFFFF);
  const std::vector<DWORD> masked = PaintTextOf(edit);  // "abc"
  EXPECT_NE(blank, masked);
  // With masking off, a literal "***" must give the same pixels as the masked "abc".
  edit->SetPasswordMode(false);
  edit->SetText(L"***");
  EXPECT_EQ(masked, PaintTextOf(edit)) << "one '*' per character";
  edit->SetText(L"abc");
  EXPECT_NE(masked, PaintTextOf(edit));

  // Empty text with no tip must leave the bitmap untouched.
  edit->SetText(L"");
  EXPECT_EQ(blank, PaintTextOf(edit)) << "no text and no tip: nothing";
  edit->SetTipValue(L"tip");
  edit->SetTipValueColor(0xFF0000FF);
  const std::vector<DWORD> tip = PaintTextOf(edit);
  edit->SetText(L"tip");
  // Text that matches the tip paints exactly like the tip itself.
  EXPECT_EQ(tip, PaintTextOf(edit)) << "a text equal to the tip is drawn in the tip's colour";
  edit->SetText(L"");
  edit->SetTipValue(L"");
  EXPECT_EQ(L"", std::wstring(edit->GetText().GetData())) << "the tip never becomes the text";
}

// One layout and edit position, with the native rectangle expected from them.
struct RectCase {
  const char* name;
  RECT parent;          // the layout's position
  bool parentVisible;
  RECT item;            // the edit's position
  RECT expected;        // empty: hidden
};

TEST(EditRect, IsTheTextAreaCutByEveryAncestor) {
  // With the default padding of 4,3,4,3: "inside" turns {10,10,110,40} into {14,13,106,37}. "Cut
  // by the parent" clips the right edge from 106 to 60. An item below the parent's bottom, or a
  // hidden parent, gives all zeros.
  const RectCase cases[] = {
      {"inside", {0, 0, 200, 100}, true, {10, 10, 110, 40}, {14, 13, 106, 37}},
      {"cut by the parent", {0, 0, 60, 100}, true, {10, 10, 110, 40}, {14, 13, 60, 37}},
      {"outside the parent", {0, 0, 200, 30}, true, {10, 50, 110, 80}, {0, 0, 0, 0}},
      {"hidden parent", {0, 0, 200, 100}, false, {10, 10, 110, 40}, {0, 0, 0, 0}},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto outer = std::make_unique<SkinUI::CVerticalLayoutUI>();
    auto* layout = new SkinUI::CVerticalLayoutUI;
    auto* edit = new SkinUI::CEditUI;  // text padding 4,3,4,3 by default
    outer->Add(layout);
    layout->Add(edit);
    // The outer layout covers every parent rectangle used, so only the inner layout can cut.
    outer->SetPos({0, 0, 400, 400});
    layout->SetPos(c.parent);
    edit->SetPos(c.item);
    layout->SetVisible(c.parentVisible);
    // Read straight from the control, with no window or painting involved.
    const SkinUI::CUIRect rc = edit->NativeEditRect();
    EXPECT_EQ(c.expected.left, rc.left);
    EXPECT_EQ(c.expected.top, rc.top);
    EXPECT_EQ(c.expected.right, rc.right);
    EXPECT_EQ(c.expected.bottom, rc.bottom);
  }
}

}  // namespace
}  // namespace WindowsTest
