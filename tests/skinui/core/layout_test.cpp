// Layout is a pure function of the tree: built here without a window (and,
// but for the cover, without a paint manager), configured through attribute
// lists as a skin would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "skinui/core/layouts.h"
#include "skinui/core/ui_manager.h"

using namespace SkinUI;

namespace {

// Picks which container class MakeLayout builds; Plain stands for the base CContainerUI, which
// gives every child the whole client area instead of stacking them.
enum class Kind { Vertical, Horizontal, Tab, Plain };

// Returns an owning pointer; Plain leaves the switch and falls through to the base container.
std::unique_ptr<CContainerUI> MakeLayout(Kind kind) {
  switch (kind) {
    case Kind::Vertical: return std::make_unique<CVerticalLayoutUI>();
    case Kind::Horizontal: return std::make_unique<CHorizontalLayoutUI>();
    case Kind::Tab: return std::make_unique<CTabLayoutUI>();
    case Kind::Plain: break;
  }
  return std::make_unique<CContainerUI>();
}

// A layout with one plain control per attribute list, placed at `pos`.
std::unique_ptr<CContainerUI> Build(Kind kind, const wchar_t* layoutAttributes,
                                    const std::vector<const wchar_t*>& children, RECT pos) {
  // Builds the whole tree before a single SetPos, so each case's expected rectangles come from one
  // layout pass over all children.
  auto layout = MakeLayout(kind);
  layout->ApplyAttributeList(layoutAttributes);
  for (const wchar_t* attributes : children) {
    auto child = std::make_unique<CControlUI>();
    child->ApplyAttributeList(attributes);
    // EXPECT rather than ASSERT, so a failed Add is reported and the remaining children are still
    // built.
    EXPECT_TRUE(layout->Add(child.get()));
    child.release();  // the layout owns it now
  }
  // Children added before this call have no place yet; this call is what lays them out.
  layout->SetPos(pos);
  return layout;
}

// Renders a rectangle as "left,top,right,bottom", so rectangles compare as strings and a mismatch
// prints every edge.
std::wstring Describe(const RECT& rc) {
  return std::to_wstring(rc.left) + L"," + std::to_wstring(rc.top) + L"," + std::to_wstring(rc.right) + L"," +
         std::to_wstring(rc.bottom);
}

// One row of the stack-layout table; `what` names the case in failure messages, and each entry of
// `children` is one child's attribute list.
struct LayoutCase {
  const char* what;
  Kind kind;
  const wchar_t* layoutAttributes;
  std::vector<const wchar_t*> children;
  RECT pos;
  std::vector<RECT> expected;  // one per child, in window coordinates
};

class StackLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(StackLayout, PlacesEveryChild) {
  const LayoutCase& c = GetParam();
  auto layout = Build(c.kind, c.layoutAttributes, c.children, c.pos);
  // Stops the case if the child count differs, so the loop never indexes past the end of
  // `expected`.
  ASSERT_EQ(static_cast<int>(c.expected.size()), layout->GetCount());
  for (int i = 0; i < layout->GetCount(); ++i) {
    EXPECT_EQ(Describe(c.expected[static_cast<size_t>(i)]), Describe(layout->GetItemAt(i)->GetPos()))
        << c.what << ", child " << i;
  }
}

// Worked numbers: 180 tall minus the fixed 30 and 1 leaves 149 for the stretch child (30 to 179).
// 100 split three ways gives 33, 33, and 34 for the last. Across with padding 10: 20 + 10 + 20 +
// 10 = 60, so the rest is 40. A later unknown childalign keeps the earlier right: 72 - 24 = 48.
// With right padding 4: 72 - 4 - 24 = 44. vcenter: (42 - 10) / 2 = 16. Bottom with padding 2: 42 -
// 2 - 10 = 30.
const LayoutCase kStackCases[] = {
    {"stretch between fixed heights", Kind::Vertical, L"",
     {L"height=\"30\"", L"", L"height=\"1\""}, {0, 0, 100, 180},
     {{0, 0, 100, 30}, {0, 30, 100, 179}, {0, 179, 100, 180}}},
    {"three stretch children: the last takes the remainder", Kind::Vertical, L"",
     {L"", L"", L""}, {0, 0, 50, 100},
     {{0, 0, 50, 33}, {0, 33, 50, 66}, {0, 66, 50, 100}}},
    {"horizontal with child padding", Kind::Horizontal, L"childpadding=\"10\"",
     {L"width=\"20\"", L"width=\"20\"", L""}, {0, 0, 100, 30},
     {{0, 0, 20, 30}, {30, 0, 50, 30}, {60, 0, 100, 30}}},
    {"three stretch children across", Kind::Horizontal, L"",
     {L"", L"", L""}, {10, 5, 110, 25},
     {{10, 5, 43, 25}, {43, 5, 76, 25}, {76, 5, 110, 25}}},
    {"fixed width sits at the left", Kind::Vertical, L"",
     {L"width=\"24\" height=\"10\""}, {0, 0, 72, 40}, {{0, 0, 24, 10}}},
    {"centred", Kind::Vertical, L"childalign=\"center\"",
     {L"width=\"24\" height=\"10\""}, {0, 0, 72, 40}, {{24, 0, 48, 10}}},
    {"right", Kind::Vertical, L"childalign=\"right\"",
     {L"width=\"24\" height=\"10\" padding=\"0,0,4,0\""}, {0, 0, 72, 40}, {{44, 0, 68, 10}}},
    {"unknown alignment changes nothing", Kind::Vertical, L"childalign=\"right\" childalign=\"middle\"",
     {L"width=\"24\" height=\"10\""}, {0, 0, 72, 40}, {{48, 0, 72, 10}}},
    {"taller than the row is cut to it", Kind::Horizontal, L"",
     {L"width=\"10\" height=\"50\""}, {0, 0, 100, 42}, {{0, 0, 10, 42}}},
    {"vertical centre and bottom across a row", Kind::Horizontal, L"childvalign=\"vcenter\"",
     {L"width=\"10\" height=\"10\""}, {0, 0, 100, 42}, {{0, 16, 10, 26}}},
    {"bottom", Kind::Horizontal, L"childvalign=\"bottom\"",
     {L"width=\"10\" height=\"10\" padding=\"0,0,0,2\""}, {0, 0, 100, 42}, {{0, 30, 10, 40}}},
    {"stretch share below the minimum overflows", Kind::Vertical, L"",
     {L"height=\"80\"", L"minheight=\"40\"", L"height=\"10\""}, {0, 0, 20, 100},
     {{0, 0, 20, 80}, {0, 80, 20, 120}, {0, 120, 20, 130}}},
    {"stretch share above the maximum stops there", Kind::Vertical, L"",
     {L"maxheight=\"20\"", L"height=\"10\""}, {0, 0, 20, 100}, {{0, 0, 20, 20}, {0, 20, 20, 30}}},
    {"inset and paddings", Kind::Vertical, L"inset=\"5,6,7,8\"",
     {L"height=\"10\" padding=\"1,2,3,4\"", L""}, {0, 0, 100, 100},
     {{6, 8, 90, 18}, {5, 22, 93, 92}}},
    {"child padding between stretch children", Kind::Vertical, L"childpadding=\"4\"",
     {L"", L""}, {0, 0, 10, 25}, {{0, 0, 10, 10}, {0, 14, 10, 25}}},
    {"negative child padding counts as none", Kind::Vertical, L"childpadding=\"-3\"",
     {L"height=\"5\"", L""}, {0, 0, 10, 25}, {{0, 0, 10, 5}, {0, 5, 10, 25}}},
    {"hidden children take no space", Kind::Vertical, L"",
     {L"height=\"10\"", L"height=\"10\" visible=\"false\"", L""}, {0, 0, 10, 50},
     {{0, 0, 10, 10}, {0, 0, 0, 0}, {0, 10, 10, 50}}},
    {"floating children take no space; percents of the layout", Kind::Vertical, L"",
     {L"float=\"0.5,0,0.5,0\" pos=\"0,0,10,10\"", L"float=\"true\" pos=\"5,5,25,15\"", L""},
     {10, 10, 110, 60},
     {{60, 10, 70, 20}, {15, 15, 35, 25}, {10, 10, 110, 60}}},
    {"plain container gives each child the client area", Kind::Plain, L"inset=\"1,1,1,1\"",
     {L"", L"maxwidth=\"5\""}, {0, 0, 20, 20}, {{1, 1, 19, 19}, {1, 1, 6, 19}}},
    {"tab layout: the current page fills the inset area", Kind::Tab, L"inset=\"2,2,2,2\"",
     {L"padding=\"1,0,0,0\"", L""}, {0, 0, 30, 30}, {{3, 2, 28, 28}, {0, 0, 0, 0}}},
};

// Runs PlacesEveryChild once for each row of kStackCases.
INSTANTIATE_TEST_SUITE_P(Examples, StackLayout, ::testing::ValuesIn(kStackCases));

// The fixed heights 80 + 80 exceed 100, so the stretch child gets 0 and the last fixed child still
// keeps its full 80.
TEST(StackLayout, OverflowingFixedChildrenLeaveStretchChildrenEmpty) {
  auto layout = Build(Kind::Vertical, L"", {L"height=\"80\"", L"", L"height=\"80\""}, {0, 0, 10, 100});
  EXPECT_EQ(0, layout->GetItemAt(1)->GetHeight());
  EXPECT_EQ(80, layout->GetItemAt(2)->GetHeight());
}

TEST(StackLayout, FloatingChildKeepsItsPlaceThroughRelayout) {
  // A float of 0.5 on all four anchors pins pos to the centre: in 100 x 60 the centre is (50, 30),
  // so -5..5 gives 45,25,55,35. In 200 x 100 the centre is (100, 50), giving 95,45,105,55.
  auto layout = Build(Kind::Vertical, L"", {L"float=\"0.5,0.5,0.5,0.5\" pos=\"-5,-5,5,5\""}, {0, 0, 100, 60});
  CControlUI* child = layout->GetItemAt(0);
  EXPECT_EQ(L"45,25,55,35", Describe(child->GetPos()));
  layout->SetPos(CUIRect(0, 0, 200, 100));
  EXPECT_EQ(L"95,45,105,55", Describe(child->GetPos())) << "fixed position and size survive SetPos";
  // The skin offset and size are stored apart from the computed rectangle, which is why the second
  // layout can recompute from them.
  EXPECT_EQ(-5, child->GetFixedXY().cx);
  EXPECT_EQ(10, child->GetFixedWidth());
}

// ---- Tab pages ---------------------------------------------------------------

TEST(TabLayout, FirstPageShownOthersHidden) {
  auto tab = Build(Kind::Tab, L"", {L"", L"", L""}, {0, 0, 10, 10});
  // Safe to downcast: MakeLayout builds a CTabLayoutUI for Kind::Tab.
  auto* layout = static_cast<CTabLayoutUI*>(tab.get());
  EXPECT_EQ(0, layout->GetCurSel());
  EXPECT_TRUE(layout->GetItemAt(0)->IsVisible());
  EXPECT_FALSE(layout->GetItemAt(1)->IsVisible());
  EXPECT_FALSE(layout->GetItemAt(2)->IsVisible());

  EXPECT_TRUE(layout->SelectItem(2));
  EXPECT_EQ(2, layout->GetCurSel());
  EXPECT_FALSE(layout->GetItemAt(0)->IsVisible());
  EXPECT_TRUE(layout->GetItemAt(2)->IsVisible());
  // Reselecting the current page succeeds; indexes past either end fail and leave the selection at
  // 2.
  EXPECT_TRUE(layout->SelectItem(2)) << "already current";
  EXPECT_FALSE(layout->SelectItem(3));
  EXPECT_FALSE(layout->SelectItem(-1));
  EXPECT_EQ(2, layout->GetCurSel());
}

TEST(TabLayout, FirstVisiblePageBecomesCurrent) {
  // A page hidden by its own attribute is skipped, so the first visible page, index 1, becomes
  // current.
  auto tab = Build(Kind::Tab, L"", {L"visible=\"false\"", L"", L""}, {0, 0, 10, 10});
  auto* layout = static_cast<CTabLayoutUI*>(tab.get());
  EXPECT_EQ(1, layout->GetCurSel());
  EXPECT_TRUE(layout->GetItemAt(1)->IsVisible());
  EXPECT_FALSE(layout->GetItemAt(2)->IsVisible());
}

TEST(TabLayout, PagesAddedWhileTheTabLayoutIsHidden) {
  // While the tab layout is hidden, the selection is still 0; showing it reveals only that page.
  auto tab = Build(Kind::Tab, L"visible=\"false\"", {L"", L""}, {0, 0, 10, 10});
  auto* layout = static_cast<CTabLayoutUI*>(tab.get());
  EXPECT_EQ(0, layout->GetCurSel());
  layout->SetVisible(true);
  EXPECT_TRUE(layout->GetItemAt(0)->IsVisible());
  EXPECT_FALSE(layout->GetItemAt(1)->IsVisible());
}

TEST(TabLayout, AddAtAndRemoveFollowTheCurrentPage) {
  auto tab = Build(Kind::Tab, L"", {L"", L""}, {0, 0, 10, 10});
  auto* layout = static_cast<CTabLayoutUI*>(tab.get());
  // Selects page 1 with false as the second argument before the insert.
  layout->SelectItem(1, false);
  CControlUI* current = layout->GetItemAt(1);

  auto inserted = std::make_unique<CControlUI>();
  // Inserting at 0 shifts every page down one, so the current index follows its page from 1 to 2.
  ASSERT_TRUE(layout->AddAt(inserted.get(), 0));
  CControlUI* front = inserted.release();
  EXPECT_EQ(2, layout->GetCurSel());
  EXPECT_EQ(current, layout->GetItemAt(2));
  EXPECT_FALSE(front->IsVisible()) << "only the current page shows";

  // Removing the page in front shifts the current index back to 1. Removing the current page hands
  // the selection to page 0 and shows it. Once the layout is empty the index becomes -1.
  EXPECT_TRUE(layout->Remove(front));
  EXPECT_EQ(1, layout->GetCurSel());
  EXPECT_TRUE(layout->Remove(current));
  EXPECT_EQ(0, layout->GetCurSel()) << "the first page takes over";
  EXPECT_TRUE(layout->GetItemAt(0)->IsVisible());
  layout->RemoveAll();
  EXPECT_EQ(-1, layout->GetCurSel());
  EXPECT_EQ(0, layout->GetCount());
}

TEST(TabLayout, SelectedIdSelectsAndIsKeptAsCustomAttribute) {
  auto tab = Build(Kind::Tab, L"", {L"", L"", L""}, {0, 0, 10, 10});
  auto* layout = static_cast<CTabLayoutUI*>(tab.get());
  // Selects page 1 through an attribute, and the raw value stays readable as a custom attribute.
  layout->SetAttribute(L"selectedid", L"1");
  EXPECT_EQ(1, layout->GetCurSel());
  EXPECT_STREQ(L"1", layout->GetCustomAttribute(L"selectedid"));
}

// ---- Visibility down the tree ------------------------------------------------

TEST(ContainerVisibility, HidingALayoutHidesEverythingBelowAndShowingRestores) {
  // Outer starts with a shown child and a child hidden by its own attribute; a nested layout
  // holding one leaf becomes the third child.
  auto outer = Build(Kind::Vertical, L"", {L"", L"visible=\"false\""}, {0, 0, 10, 10});
  auto inner = std::make_unique<CHorizontalLayoutUI>();
  CHorizontalLayoutUI* innerPtr = inner.get();
  auto leaf = std::make_unique<CControlUI>();
  CControlUI* leafPtr = leaf.get();
  innerPtr->Add(leaf.release());
  outer->Add(inner.release());

  // Hiding outer reaches every level below, including the leaf inside the nested layout.
  outer->SetVisible(false);
  EXPECT_FALSE(outer->GetItemAt(0)->IsVisible());
  EXPECT_FALSE(innerPtr->IsVisible());
  EXPECT_FALSE(leafPtr->IsVisible());

  outer->SetVisible(true);
  EXPECT_TRUE(outer->GetItemAt(0)->IsVisible());
  EXPECT_FALSE(outer->GetItemAt(1)->IsVisible()) << "hidden by itself stays hidden";
  EXPECT_TRUE(innerPtr->IsVisible());
  EXPECT_TRUE(leafPtr->IsVisible());

  // A child added while outer is hidden starts hidden and appears when outer is shown again.
  auto late = std::make_unique<CControlUI>();
  CControlUI* latePtr = late.get();
  outer->SetVisible(false);
  outer->Add(late.release());
  EXPECT_FALSE(latePtr->IsVisible()) << "added to a hidden layout";
  outer->SetVisible(true);
  EXPECT_TRUE(latePtr->IsVisible());
}

// ---- Hit tests ---------------------------------------------------------------

CControlUI* AnyControl(CControlUI* control, void*) { return control; }

// AnyControl accepts every candidate, so the result depends only on the flags: visible, under the
// point, and children on top first.
CControlUI* HitTest(CControlUI* root, POINT pt) {
  return root->FindControl(&AnyControl, &pt, kFindVisible | kFindHitTest | kFindTopFirst);
}

TEST(HitTest, InsetBelongsToTheLayoutFloatingChildrenReachIntoIt) {
  // The inset 10 leaves the stretch child at 10..90. The floating child at 0..8 lies inside the
  // inset border.
  auto layout = Build(Kind::Vertical, L"inset=\"10,10,10,10\"",
                      {L"", L"float=\"true\" pos=\"0,0,8,8\""}, {0, 0, 100, 100});
  CControlUI* stretch = layout->GetItemAt(0);
  CControlUI* floating = layout->GetItemAt(1);
  ASSERT_EQ(L"10,10,90,90", Describe(stretch->GetPos()));

  struct Case {
    POINT pt;
    CControlUI* expected;
  };
  // (10,10) is the stretch child's top-left corner and counts as inside it. (2,50) and (95,95)
  // fall in the inset, which belongs to the layout. (100,50) lies on the right edge and misses
  // everything.
  const Case cases[] = {
      {{50, 50}, stretch},
      {{10, 10}, stretch},
      {{2, 50}, layout.get()},
      {{95, 95}, layout.get()},
      {{4, 4}, floating},
      {{100, 50}, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, HitTest(layout.get(), c.pt)) << c.pt.x << "," << c.pt.y;
  }
}

TEST(HitTest, ChildrenOnTopFirstAndMouseFlags) {
  // A plain container gives both children the same 0,0,10,10, so they overlap fully and the search
  // order decides which one is hit.
  auto layout = Build(Kind::Plain, L"", {L"", L""}, {0, 0, 10, 10});
  CControlUI* first = layout->GetItemAt(0);
  CControlUI* second = layout->GetItemAt(1);
  POINT pt = {5, 5};
  EXPECT_EQ(second, HitTest(layout.get(), pt)) << "the last child is on top";
  // Without kFindTopFirst the first child is tried first; with kFindMeFirst the layout itself is
  // tried before its children.
  EXPECT_EQ(first, layout->FindControl(&AnyControl, &pt, kFindVisible | kFindHitTest));
  EXPECT_EQ(layout.get(), layout->FindControl(&AnyControl, &pt, kFindVisible | kFindHitTest | kFindMeFirst));

  // Disabling mouse input on a control removes it from hit tests. Disabling it for a layout's
  // children leaves the layout as the hit. Disabling the layout itself leaves nothing.
  second->SetMouseEnabled(false);
  EXPECT_EQ(first, HitTest(layout.get(), pt));
  layout->SetMouseChildEnabled(false);
  EXPECT_EQ(layout.get(), HitTest(layout.get(), pt));
  layout->SetMouseEnabled(false);
  EXPECT_EQ(nullptr, HitTest(layout.get(), pt));
  layout->SetMouseChildEnabled(true);
  first->SetVisible(false);
  EXPECT_EQ(nullptr, HitTest(layout.get(), pt)) << "hidden and mouse-disabled children are not hit";
}

// Matches by name alone, so visibility and enabled state come only from the flags passed to
// FindControl.
CControlUI* NamedBob(CControlUI* control, void*) { return control->GetName() == L"bob" ? control : nullptr; }

TEST(FindControl, VisibleAndEnabledFlags) {
  auto layout = Build(Kind::Vertical, L"", {L"name=\"bob\" visible=\"false\""}, {0, 0, 10, 10});
  // With kFindVisible the hidden child is skipped; with no flags it is found.
  EXPECT_EQ(nullptr, layout->FindControl(&NamedBob, nullptr, kFindVisible));
  EXPECT_EQ(layout->GetItemAt(0), layout->FindControl(&NamedBob, nullptr, 0));
  layout->GetItemAt(0)->SetVisible(true);
  layout->GetItemAt(0)->SetEnabled(false);
  EXPECT_EQ(nullptr, layout->FindControl(&NamedBob, nullptr, kFindEnabled));
  EXPECT_EQ(layout->GetItemAt(0), layout->FindControl(&NamedBob, nullptr, kFindVisible));
}

// ---- Cover -------------------------------------------------------------------

// Placed by the control's SetPos once the tree has a manager.
TEST(ControlCover, LiesOverTheControlAndFollowsIt) {
  CUIManager manager;
  auto owned = Build(Kind::Vertical, L"", {L""}, {0, 0, 40, 40});
  CContainerUI* layout = owned.get();
  manager.AttachRoot(owned.release());
  CControlUI* control = layout->GetItemAt(0);
  auto cover = std::make_unique<CControlUI>();
  cover->ApplyAttributeList(L"width=\"10\"");
  CControlUI* coverPtr = cover.get();
  // Attaching the cover makes the control its parent.
  control->SetCover(cover.release());
  EXPECT_EQ(control, coverPtr->GetParent());
  // Relaying out places the cover: its own width of 10 from the control's left, and the control's
  // full height.
  layout->SetPos(CUIRect(0, 0, 40, 40));
  EXPECT_EQ(L"0,0,10,40", Describe(coverPtr->GetPos())) << "its width, the control's height";
  // At (5,5) the cover lies above the control and is hit; at (20,5), beyond the cover's width, the
  // control is hit.
  EXPECT_EQ(coverPtr, HitTest(layout, POINT{5, 5}));
  EXPECT_EQ(control, HitTest(layout, POINT{20, 5}));
  // Moving the control by (3,4) carries the cover with it: 0,0,10,40 becomes 3,4,13,44.
  control->Move(SIZE{3, 4});
  EXPECT_EQ(L"3,4,13,44", Describe(coverPtr->GetPos()));
  control->SetVisible(false);
  EXPECT_FALSE(coverPtr->IsVisible());
  control->SetCover(nullptr);  // deletes it
  EXPECT_EQ(nullptr, control->GetCover());
}

// ---- Children ----------------------------------------------------------------

struct DeleteCounter : CControlUI {
  // Adds one to the shared counter when destroyed, so the checks can tell deletion from
  // detachment.
  explicit DeleteCounter(int* count) : count_(count) {}
  ~DeleteCounter() override { ++*count_; }
  int* count_;
};

TEST(ContainerChildren, RemoveDestroysUnlessKeptOrNotAutoDestroy) {
  // Control a is deleted when removed. Removing b with true keeps it alive, and the test takes
  // ownership through `kept`. A second removal of b fails because b is no longer a child. A kept
  // child is left with no manager.
  int deleted = 0;
  auto layout = MakeLayout(Kind::Vertical);
  auto* a = new DeleteCounter(&deleted);
  auto* b = new DeleteCounter(&deleted);
  auto* c = new DeleteCounter(&deleted);
  layout->Add(a);
  layout->Add(b);
  layout->Add(c);
  EXPECT_FALSE(layout->Add(nullptr));
  EXPECT_TRUE(layout->Remove(a));
  EXPECT_EQ(1, deleted) << "no manager: deleted at once";
  EXPECT_TRUE(layout->Remove(b, true));
  EXPECT_EQ(1, deleted);
  EXPECT_FALSE(layout->Remove(b));
  std::unique_ptr<CControlUI> kept(b);
  EXPECT_EQ(c, layout->GetItemAt(0));
  EXPECT_EQ(nullptr, b->GetManager());

  // With auto-destroy off, RemoveAt(0) detaches c without deleting it. `notDestroyed` then owns c
  // and deletes it at the end of the test.
  layout->SetAutoDestroy(false);
  EXPECT_TRUE(layout->RemoveAt(0));
  std::unique_ptr<CControlUI> notDestroyed(c);
  EXPECT_EQ(1, deleted);
  layout->SetAutoDestroy(true);
  // A fourth counter is added; resetting the layout deletes it, so the count reaches 2. The two
  // controls the test owns are deleted later.
  layout->Add(new DeleteCounter(&deleted));
  layout.reset();
  EXPECT_EQ(2, deleted) << "the destructor deletes the remaining children";
}

TEST(ContainerChildren, ItemIndexMoves) {
  // The tree is laid out at 0,0,1,1, since only the order of the children is checked.
  auto layout = Build(Kind::Vertical, L"", {L"name=\"a\"", L"name=\"b\"", L"name=\"c\"", L"name=\"d\""}, {0, 0, 1, 1});
  auto names = [&layout] {
    std::wstring s;
    for (int i = 0; i < layout->GetCount(); ++i) s += layout->GetItemAt(i)->GetName().GetData();
    return s;
  };
  // Moving a to index 2 turns abcd into bcad. Index 4 is past the last of four children, so it
  // fails.
  EXPECT_TRUE(layout->SetItemIndex(layout->GetItemAt(0), 2));
  EXPECT_EQ(L"bcad", names());
  EXPECT_FALSE(layout->SetItemIndex(layout->GetItemAt(0), 4));
  // Moves the two-item block b,c to index 2, turning bcad into adbc. A two-item block starting at
  // index 3 would run past the four children, so that move fails.
  EXPECT_TRUE(layout->SetMultiItemIndex(layout->GetItemAt(0), 2, 2));
  EXPECT_EQ(L"adbc", names());
  EXPECT_FALSE(layout->SetMultiItemIndex(layout->GetItemAt(0), 2, 3));
  EXPECT_EQ(-1, layout->GetItemIndex(nullptr));
  EXPECT_EQ(nullptr, layout->GetItemAt(4));
}

TEST(ContainerChildren, InterfacesByName) {
  CTabLayoutUI tab;
  // GetInterface maps a class name to the matching base pointer; a class the object is not returns
  // null.
  EXPECT_EQ(static_cast<IContainerUI*>(&tab), tab.GetInterface(L"IContainer"));
  EXPECT_EQ(&tab, tab.GetInterface(L"TabLayout"));
  EXPECT_EQ(static_cast<CContainerUI*>(&tab), tab.GetInterface(L"Container"));
  EXPECT_EQ(static_cast<CControlUI*>(&tab), tab.GetInterface(L"Control"));
  EXPECT_EQ(nullptr, tab.GetInterface(L"VerticalLayout"));
  EXPECT_STREQ(L"TabLayout", tab.GetClass());
  CVerticalLayoutUI vertical;
  // Setting sepheight makes the layout ask for the cursor-setting flag; disabling it clears its
  // flags to 0.
  EXPECT_EQ(0u, vertical.GetControlFlags());
  vertical.SetAttribute(L"sepheight", L"4");
  EXPECT_EQ(static_cast<UINT>(kFlagSetCursor), vertical.GetControlFlags());
  vertical.SetEnabled(false);
  EXPECT_EQ(0u, vertical.GetControlFlags());
}

// ---- Separator ---------------------------------------------------------------

TEST(LayoutSeparator, ImmediateDragResizesWithinLimits) {
  auto layout = Build(Kind::Vertical, L"sepheight=\"4\" sepimm=\"true\" minheight=\"30\" maxheight=\"80\"", {L""},
                      {0, 0, 50, 50});
  auto* vertical = static_cast<CVerticalLayoutUI*>(layout.get());
  // A sepheight of 4 puts the separator thumb on the last 4 pixels: 46..50 of a 50-tall layout.
  EXPECT_EQ(L"0,46,50,50", Describe(vertical->GetThumbRect(vertical->GetPos())));
  ControlEvent down;
  down.kind = kEventButtonDown;
  down.mouse = {10, 48};
  // Pressing at y = 48 lands inside the thumb and starts a drag. Moving to 58 adds 10, giving 50 +
  // 10 = 60. With sepimm set, the height and the fixed height change during the drag.
  vertical->Event(down);
  ControlEvent move;
  move.kind = kEventMouseMove;
  move.mouse = {10, 58};
  vertical->Event(move);
  EXPECT_EQ(60, vertical->GetHeight());
  EXPECT_EQ(60, vertical->GetFixedHeight());
  move.mouse = {10, 200};
  vertical->Event(move);
  // Each move is clamped to the skin's own limits: 200 gives the maximum 80, and 10 gives the
  // minimum 30.
  EXPECT_EQ(80, vertical->GetHeight()) << "clamped to the maximum";
  move.mouse = {10, 10};
  vertical->Event(move);
  EXPECT_EQ(30, vertical->GetHeight()) << "clamped to the minimum";
  ControlEvent up;
  up.kind = kEventButtonUp;
  vertical->Event(up);
  // The child is laid out to the new height of 30 on button release.
  EXPECT_EQ(30, vertical->GetItemAt(0)->GetHeight()) << "children follow";
  move.mouse = {10, 40};
  vertical->Event(move);
  EXPECT_EQ(30, vertical->GetHeight()) << "no drag after the button is up";
}

}  // namespace
