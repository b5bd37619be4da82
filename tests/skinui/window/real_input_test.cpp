// The frame and the edit under real mouse and keyboard input (SendInput,
// which Wine delivers as hardware input: hit testing, the system's move loop,
// key translation, Alt+F4). Runs alone on the display.
#include <gtest/gtest.h>

#include <string>

#include "skinui/core/control.h"
#include "skinui/controls/edit.h"
#include "skinui/controls/option.h"
#include "tests/skinui/window/window_fixture.h"

namespace WindowsTest {
namespace {

// Each test opens the frame and activates it. Input from SendInput goes to the foreground window,
// so activation is needed.
class RealInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestSkinFolder();
    ASSERT_TRUE(frame.Open(150, 120));
    Activate(frame.GetHWND());
  }

  // Screen coordinates, so a move shows as a change of left and top.
  RECT WindowRect() {
    RECT rc = {};
    ::GetWindowRect(frame.GetHWND(), &rc);
    return rc;
  }
  // The name must exist and carry the "Option" interface; the result is used unchecked.
  bool Selected(const wchar_t* name) {
    return static_cast<SkinUI::COptionUI*>(frame.Find(name)->GetInterface(L"Option"))->IsSelected();
  }

  TestFrame frame;
};

TEST_F(RealInputTest, DraggingTheCaptionMovesTheWindow) {
  const RECT before = WindowRect();
  // The drag starts at the title label's centre in screen coordinates and moves by (60,40).
  DragBy(frame.ScreenCenter(L"titleLbl"), 60, 40);
  const RECT after = WindowRect();
  EXPECT_EQ(before.left + 60, after.left);
  EXPECT_EQ(before.top + 40, after.top);
  // Width unchanged: the window is moved, not resized.
  EXPECT_EQ(before.right - before.left, after.right - after.left);
}

// A check box in the caption behaves as caption: a drag moves the window and its state stays. An
// option is clicked: it becomes selected and the window stays put.
TEST_F(RealInputTest, ACheckBoxInTheCaptionDragsWhileAnOptionIsClicked) {
  const bool checkWas = Selected(L"captionCheck");
  RECT before = WindowRect();
  DragBy(frame.ScreenCenter(L"captionCheck"), 30, 20);
  RECT after = WindowRect();
  EXPECT_EQ(before.left + 30, after.left) << "the check box is part of the caption";
  EXPECT_EQ(checkWas, Selected(L"captionCheck"));

  // The option part measures against where the drag left the window.
  before = after;
  ClickAt(frame.ScreenCenter(L"captionOption"));
  // Lets the click's messages be handled before the selection is read.
  PumpFor(100);
  EXPECT_TRUE(Selected(L"captionOption"));
  after = WindowRect();
  EXPECT_EQ(before.left, after.left);
  EXPECT_EQ(before.top, after.top);
}

// Escape must not close the frame. Alt+F4 must, and once the window is destroyed GetHWND gives
// null, waited for up to 2000 ms.
TEST_F(RealInputTest, AltF4ClosesTheFrameAndEscapeDoesNot) {
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(::IsWindow(frame.GetHWND()));
  PressKey(VK_F4, true);
  EXPECT_TRUE(PumpUntil([&] { return frame.GetHWND() == nullptr; }, 2000));
}

TEST_F(RealInputTest, TypingGoesIntoTheEditAndReturnIsReported) {
  ClickAt(frame.ScreenCenter(L"nameEdit"));
  SkinUI::CEditUI* edit = static_cast<SkinUI::CEditUI*>(frame.Find(L"nameEdit")->GetInterface(L"Edit"));
  // Real input is asynchronous, so the test waits until editing has begun instead of checking at
  // once.
  ASSERT_TRUE(PumpUntil([&] { return edit->GetNativeWindow() != nullptr; }));
  frame.notes.clear();
  TypeKeys("ab1");
  EXPECT_EQ(L"ab1", std::wstring(edit->GetText().GetData()));
  // Each typed key is its own change, giving three notifications for "ab1".
  EXPECT_EQ(3, frame.CountNotes(L"textchanged", L"nameEdit"));
  PressKey(VK_RETURN);
  EXPECT_EQ(1, frame.CountNotes(L"return", L"nameEdit"));
  EXPECT_EQ(L"ab1", std::wstring(edit->GetText().GetData())) << "Return inserts nothing";
  ClickAt(frame.ScreenCenter(L"okBtn"));
  EXPECT_EQ(nullptr, edit->GetNativeWindow()) << "a click elsewhere ends the editing";
}

TEST_F(RealInputTest, TabMovesIntoTheEditAndStartsEditing) {
  // With the focus on the close button, the next Tab goes to nameEdit.
  frame.GetManager().SetFocus(frame.Find(L"closebtn"));
  PumpFor(50);
  PressKey(VK_TAB);
  SkinUI::CEditUI* edit = static_cast<SkinUI::CEditUI*>(frame.Find(L"nameEdit")->GetInterface(L"Edit"));
  ASSERT_TRUE(PumpUntil([&] { return edit->GetNativeWindow() != nullptr; }));
  EXPECT_EQ(edit->GetNativeWindow(), ::GetFocus());
  TypeKeys("z");
  EXPECT_EQ(L"z", std::wstring(edit->GetText().GetData()));
  // Tab again leaves the edit for the next one.
  PressKey(VK_TAB);
  SkinUI::CEditUI* next = static_cast<SkinUI::CEditUI*>(frame.Find(L"passwordEdit")->GetInterface(L"Edit"));
  // The second Tab starts editing the password edit and ends editing of the first.
  EXPECT_TRUE(PumpUntil([&] { return next->GetNativeWindow() != nullptr; }));
  EXPECT_EQ(nullptr, edit->GetNativeWindow());
}

}  // namespace
}  // namespace WindowsTest
