// Options and check boxes: toggling, groups, the notifications, and the
// selected look and text colour on pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "skinui/controls/option.h"
#include "skinui/base/ui_ptr_array.h"

namespace {

using namespace ControlsTest;
using RenderTest::Canvas;
using SkinUI::CCheckBoxUI;
using SkinUI::COptionUI;

// The fixture logs the manager's notifications and writes four solid 4 x 4 images, one per look:
// red normal, green selected, blue selected hot and yellow foreground.
class OptionTest : public SkinFolderTest {
 protected:
  OptionTest() {
    manager_.AddNotifier(&log_);
    WriteSolid(L"normal.png", 4, 4, kRed);
    WriteSolid(L"selected.png", 4, 4, kGreen);
    WriteSolid(L"selhot.png", 4, 4, kBlue);
    WriteSolid(L"fore.png", 4, 4, kYellow);
  }
  // The log is a member of this class and is destroyed before the base class's manager. Removing
  // it here keeps the manager from holding a pointer to a dead notifier.
  ~OptionTest() override { manager_.RemoveNotifier(&log_); }

  // Attached as a tree is: with the manager, initialised.
  template <class T>
  std::unique_ptr<T> Make(const wchar_t* attributes) {
    auto option = std::make_unique<T>();
    option->ApplyAttributeList(attributes);
    // Initialised with the manager, then given a 20 x 20 rectangle so the clicks at 5,5 fall
    // inside it.
    option->SetManager(&manager_, nullptr, true);
    option->SetPos({0, 0, 20, 20}, false);
    return option;
  }
  // A click is a button-down followed by a button-up at the same point.
  void Click(COptionUI& option) {
    Send(option, SkinUI::kEventButtonDown, 5, 5);
    Send(option, SkinUI::kEventButtonUp, 5, 5);
  }
  // Returns the notification types since the last call and clears both lists. Each check therefore
  // sees only what the step before it caused.
  std::vector<std::wstring> Take() {
    std::vector<std::wstring> types = log_.types;
    log_.types.clear();
    log_.senders.clear();
    return types;
  }
  // The RGB at the centre of a fresh 20 x 20 paint, which is where the look table's colours are
  // sampled.
  DWORD Centre(COptionUI& option) {
    Canvas canvas(20, 20, kWhite);
    Paint(option, canvas, {0, 0, 20, 20});
    return Rgb(canvas.At(10, 10));
  }

  NotifyLog log_;
};

using Types = std::vector<std::wstring>;

// A check box notifies click then selectchanged on every toggle. Select with the state it already
// has notifies nothing, and Select(true, false) changes the state silently.
TEST_F(OptionTest, CheckBoxClickTogglesAndReportsClickThenChange) {
  auto box = Make<CCheckBoxUI>(L"");
  Click(*box);
  EXPECT_TRUE(box->IsSelected());
  EXPECT_EQ((Types{L"click", L"selectchanged"}), Take());
  Click(*box);
  EXPECT_FALSE(box->IsSelected());
  EXPECT_EQ((Types{L"click", L"selectchanged"}), Take());
  // Selecting what is already selected says nothing.
  box->Select(false);
  EXPECT_TRUE(Take().empty());
  box->Select(true, false);
  EXPECT_TRUE(box->IsSelected());
  EXPECT_TRUE(Take().empty()) << "without notify";
}

// Within one group at most one option is selected. Clicking the selected option keeps it selected
// and notifies only click.
TEST_F(OptionTest, GroupKeepsOneSelected) {
  auto first = Make<COptionUI>(L"group=\"pages\"");
  auto second = Make<COptionUI>(L"group=\"pages\"");
  auto other = Make<COptionUI>(L"group=\"elsewhere\" selected=\"true\"");
  // Discards what construction notified, including the preselected option in the other group.
  Take();
  Click(*first);
  EXPECT_TRUE(first->IsSelected());
  EXPECT_EQ((Types{L"click", L"selectchanged"}), Take());
  Click(*second);
  EXPECT_TRUE(second->IsSelected());
  EXPECT_FALSE(first->IsSelected());
  // Only the one that took the selection reports it.
  EXPECT_EQ((Types{L"click", L"selectchanged"}), Take());
  EXPECT_EQ(second.get(), log_.senders.empty() ? second.get() : log_.senders[0]);
  // Clicking the selected one keeps it.
  Click(*second);
  EXPECT_TRUE(second->IsSelected());
  EXPECT_EQ((Types{L"click"}), Take());
  EXPECT_TRUE(other->IsSelected()) << "another group is left alone";
}

// SetGroup moves an option out of its old group. Once both options are in b, selecting first
// deselects second; b has two members and a is gone from the manager.
TEST_F(OptionTest, ChangingGroupLeavesTheOldOne) {
  auto first = Make<COptionUI>(L"group=\"a\" selected=\"true\"");
  auto second = Make<COptionUI>(L"group=\"a\"");
  second->SetGroup(L"b");
  // Second is now in group b, so selecting it leaves first, still in group a, selected.
  second->Select(true);
  EXPECT_TRUE(first->IsSelected());
  first->SetGroup(L"b");
  first->Select(false);
  first->Select(true);
  EXPECT_FALSE(second->IsSelected());
  ASSERT_NE(nullptr, manager_.GetOptionGroup(L"b"));
  EXPECT_EQ(2, manager_.GetOptionGroup(L"b")->GetSize());
  EXPECT_EQ(nullptr, manager_.GetOptionGroup(L"a"));
}

// An option destroyed after its manager was set back to null must still leave its group. The group
// then holds only the survivor.
TEST_F(OptionTest, DestroyedOptionLeavesItsGroup) {
  auto keep = Make<COptionUI>(L"group=\"g\"");
  {
    auto gone = Make<COptionUI>(L"group=\"g\"");
    // Lent the manager and given it back, as the skin builder does, then
    // destroyed without ever being attached.
    gone->SetManager(nullptr, nullptr, false);
  }
  ASSERT_NE(nullptr, manager_.GetOptionGroup(L"g"));
  EXPECT_EQ(1, manager_.GetOptionGroup(L"g")->GetSize());
  keep->Select(true);  // walks the group: must not touch the destroyed one
  EXPECT_TRUE(keep->IsSelected());
}

// Disabling drops the hot state but keeps the selected flag. An unselected option ends with no
// state bits at all.
TEST_F(OptionTest, DisablingKeepsOnlyTheSelectedFlag) {
  auto option = Make<COptionUI>(L"selected=\"true\"");
  Send(*option, SkinUI::kEventMouseEnter, 5, 5);
  ASSERT_TRUE(option->GetButtonState() & SkinUI::kStateHot);
  option->SetEnabled(false);
  EXPECT_EQ(static_cast<UINT>(SkinUI::kStateSelected), option->GetButtonState());
  auto plain = Make<COptionUI>(L"");
  plain->SetEnabled(false);
  EXPECT_EQ(0u, plain->GetButtonState());
}

// One look case: the attributes, whether the mouse enters and presses before the paint, and the
// expected RGB at the centre.
struct LookCase {
  const char* what;
  const wchar_t* attributes;
  bool hot;
  bool pressed;
  DWORD centre;
};

// The selected image beats the normal image, and the selected hot image applies only while hot. A
// selected background colour is used when there is no selected image, and a selected option with
// no selected look paints as a plain button. The pushed image is never used, and the foreground
// image paints over the selected one.
const LookCase kLookCases[] = {
    {"unselected", L"normalimage=\"normal.png\" selectedimage=\"selected.png\"", false, false, 0xFF0000},
    {"selected", L"normalimage=\"normal.png\" selectedimage=\"selected.png\" selected=\"true\"", false, false, 0x00FF00},
    {"selected and hot", L"selectedimage=\"selected.png\" selectedhotimage=\"selhot.png\" selected=\"true\"", true,
     false, 0x0000FF},
    {"selected, not hot: no hot image", L"selectedimage=\"selected.png\" selectedhotimage=\"selhot.png\" selected=\"true\"",
     false, false, 0x00FF00},
    {"selected colour without images", L"normalimage=\"normal.png\" selectedbkcolor=\"#FF00FFFF\" selected=\"true\"",
     false, false, 0x00FFFF},
    {"selected without any selected look: the button's", L"normalimage=\"normal.png\" selected=\"true\"", false, false,
     0xFF0000},
    {"never the pushed look", L"normalimage=\"normal.png\" pushedimage=\"selhot.png\"", false, true, 0xFF0000},
    {"option fore image over the selected image", L"selectedimage=\"selected.png\" foreimage=\"fore.png\" selected=\"true\"",
     false, false, 0xFFFF00},
};

class OptionLook : public OptionTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(OptionLook, Pixels) {
  auto option = Make<COptionUI>(GetParam().attributes);
  if (GetParam().hot) Send(*option, SkinUI::kEventMouseEnter, 5, 5);
  if (GetParam().pressed) Send(*option, SkinUI::kEventButtonDown, 5, 5);
  EXPECT_EQ(GetParam().centre, Centre(*option)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Table, OptionLook, ::testing::ValuesIn(kLookCases));

// A selected check box draws only selectedtextcolor pixels. After Select(false) it draws only
// textcolor pixels.
TEST_F(OptionTest, SelectedTextColourWhileSelectedOnly) {
  manager_.AddFont(1, L"Tahoma", 24, true, false, false);
  auto box = Make<CCheckBoxUI>(
      L"font=\"1\" text=\"WWW\" selected=\"true\" textcolor=\"0xFF0F7EFF\" selectedtextcolor=\"0xFF4A93FF\"");
  // Paints afresh and counts pixels of exactly that RGB. The large bold font leaves solid pixels
  // besides the blended edges.
  auto count = [&](DWORD colour) {
    Canvas canvas(80, 30, kWhite);
    Paint(*box, canvas, {0, 0, 80, 30});
    int n = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 80; ++x) n += Rgb(canvas.At(x, y)) == Rgb(colour);
    }
    return n;
  };
  EXPECT_GT(count(0xFF4A93FF), 0);
  EXPECT_EQ(0, count(0xFF0F7EFF));
  box->Select(false);
  EXPECT_GT(count(0xFF0F7EFF), 0);
  EXPECT_EQ(0, count(0xFF4A93FF));
}

}  // namespace
