// What a control tree does through its paint manager: tab notifications,
// focus when controls are hidden, delayed destruction, and invalidation
// clipped by the ancestors.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "skinui/core/layouts.h"
#include "skinui/core/ui_interfaces.h"
#include "skinui/core/ui_manager.h"

using namespace SkinUI;

namespace {

// One received notification, copied so that it can be checked after the call returns.
struct Recorded {
  std::wstring type;
  WPARAM wParam;
  LPARAM lParam;
};

class Recorder : public INotifyUI {
 public:
  // Only "tabselect" notifications are kept, so other notifications the manager sends do not
  // change the counts.
  void OnNotify(NotifyMsg& msg) override {
    if (msg.type == L"tabselect") seen.push_back({msg.type.GetData(), msg.wParam, msg.lParam});
  }
  std::vector<Recorded> seen;
};

// The unique_ptr holds the tab only while its pages are added; the released pointer is then passed
// to AttachRoot.
CTabLayoutUI* TabWithPages(int pages) {
  auto tab = std::make_unique<CTabLayoutUI>();
  for (int i = 0; i < pages; ++i) tab->Add(new CVerticalLayoutUI);
  return tab.release();
}

TEST(TabLayoutNotify, SelectSendsTabSelectOnce) {
  Recorder recorder;
  CUIManager manager;
  manager.AddNotifier(&recorder);
  CTabLayoutUI* tab = TabWithPages(3);
  manager.AttachRoot(tab);

  // SelectItem notifies with the new index in wParam; lParam is 0 here, where the page selected
  // before was 0.
  EXPECT_TRUE(tab->SelectItem(2));
  ASSERT_EQ(1u, recorder.seen.size());
  EXPECT_EQ(2u, recorder.seen[0].wParam);
  EXPECT_EQ(0, recorder.seen[0].lParam);
  EXPECT_TRUE(tab->SelectItem(2));
  EXPECT_EQ(1u, recorder.seen.size()) << "selecting the current page again sends nothing";
  // Passing false switches the page without sending a notification.
  EXPECT_TRUE(tab->SelectItem(0, false));
  EXPECT_EQ(1u, recorder.seen.size());
  // The selectedid attribute goes through the notifying path: page 1 is announced with wParam 1,
  // and lParam is 0 after the silent switch back to page 0.
  tab->SetAttribute(L"selectedid", L"1");
  ASSERT_EQ(2u, recorder.seen.size());
  EXPECT_EQ(1u, recorder.seen[1].wParam);
  EXPECT_EQ(0, recorder.seen[1].lParam);
  manager.RemoveNotifier(&recorder);
}

TEST(ControlFocus, HidingTheFocusedControlMovesTheFocusAway) {
  CUIManager manager;
  auto* root = new CVerticalLayoutUI;
  auto* box = new CHorizontalLayoutUI;
  auto* inner = new CControlUI;
  auto* other = new CControlUI;
  box->Add(inner);
  root->Add(box);
  root->Add(other);
  manager.AttachRoot(root);

  manager.SetFocus(other, false);
  ASSERT_EQ(other, manager.GetFocus());
  EXPECT_TRUE(other->IsFocused());
  // Hiding the focused control clears the manager's focus and the control's own focused state.
  other->SetVisible(false);
  EXPECT_EQ(nullptr, manager.GetFocus());
  EXPECT_FALSE(other->IsFocused());

  manager.SetFocus(inner, false);
  ASSERT_EQ(inner, manager.GetFocus());
  // Hiding the layout hides its children too, so the focus held by inner is dropped although inner
  // itself was never hidden directly.
  box->SetVisible(false);
  EXPECT_EQ(nullptr, manager.GetFocus()) << "hidden through its layout";
  EXPECT_FALSE(inner->IsVisible());
}

// Counts destructor runs through the shared counter, so the test can see exactly when each child
// is deleted.
struct DeleteCounter : CControlUI {
  explicit DeleteCounter(int* count) : count_(count) {}
  ~DeleteCounter() override { ++*count_; }
  int* count_;
};

TEST(ContainerDestroy, RemovedChildrenGoThroughTheDelayedCleanup) {
  int deleted = 0;
  CUIManager manager;
  auto* root = new CVerticalLayoutUI;
  auto* child = new DeleteCounter(&deleted);
  root->Add(child);
  root->Add(new DeleteCounter(&deleted));
  manager.AttachRoot(root);
  EXPECT_EQ(root, child->GetParent());
  EXPECT_EQ(&manager, child->GetManager());

  // Remove detaches the child at once but does not delete it yet.
  EXPECT_TRUE(root->Remove(child));
  EXPECT_EQ(0, deleted) << "an event handler may still run on it";
  EXPECT_EQ(1, root->GetCount());
  // With delayed destroy off, RemoveAt deletes the child immediately, raising the count to 1.
  root->SetDelayedDestroy(false);
  root->RemoveAt(0);
  EXPECT_EQ(1, deleted) << "without delayed destroy: at once";
  // ReleaseRoot also completes the pending deletion of the first removed child, which brings the
  // count to 2.
  manager.ReleaseRoot();
  EXPECT_EQ(2, deleted);
}

// ---- Invalidation in a real window -------------------------------------------

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SkinUiCoreTestWindow";
    // Every test's SetUp registers the same class name.
    RegisterClassW(&wc);
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                              wc.hInstance, nullptr);
    ASSERT_NE(nullptr, window_);
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    // Init binds the manager to the window, so a control's Invalidate becomes an update area of
    // this window.
    manager_.Init(window_);
  }
  void TearDown() override {
    manager_.ReleaseRoot();
    if (window_) DestroyWindow(window_);
  }
  // The pending update area, then none.
  CUIRect TakeUpdate() {
    RECT rc = {};
    // GetUpdateRect returns zero when nothing is pending; then an empty rectangle is returned.
    // ValidateRect clears the area, so the next call sees only newer invalidations.
    if (!GetUpdateRect(window_, &rc, FALSE)) rc = RECT{};
    ValidateRect(window_, nullptr);
    return rc;
  }

  HWND window_ = nullptr;
  CUIManager manager_;
};

TEST_F(WindowFixture, InvalidationIsClippedByEveryAncestor) {
  auto* root = new CContainerUI;
  auto* box = new CContainerUI;
  auto* child = new CControlUI;
  box->Add(child);
  root->Add(box);
  manager_.AttachRoot(root);
  root->SetPos(CUIRect(0, 0, 200, 200), false);
  box->SetPos(CUIRect(10, 10, 50, 50), false);
  child->SetPos(CUIRect(40, 40, 80, 80), false);
  // Discards whatever the setup invalidated, so each check below sees the area of one step only.
  TakeUpdate();

  // The child spans 40..80 but its box ends at 50, so the update area is 40..50 in both
  // directions.
  child->Invalidate();
  CUIRect update = TakeUpdate();
  EXPECT_EQ(40, update.left);
  EXPECT_EQ(50, update.right) << "cut at the box";
  EXPECT_EQ(50, update.bottom);

  // Moving invalidates the old place 40..80, cut to 40..50, and the new place 60..90, which lies
  // wholly outside the box.
  child->SetPos(CUIRect(60, 60, 90, 90));
  update = TakeUpdate();
  EXPECT_EQ(40, update.left) << "the old place inside the box";
  EXPECT_EQ(50, update.right);
  child->SetPos(CUIRect(70, 70, 95, 95));
  EXPECT_TRUE(TakeUpdate().IsEmpty()) << "old and new entirely outside the box";

  // The old place 70..95 and the new 20..30 are joined to 20..95, then cut by the box to 20..50.
  child->SetPos(CUIRect(20, 20, 30, 30));
  update = TakeUpdate();
  EXPECT_EQ(20, update.left) << "old and new joined, then clipped";
  EXPECT_EQ(50, update.right);

  // Changing the text invalidates the control's place, 20..30.
  child->SetText(L"x");
  EXPECT_EQ(20, TakeUpdate().left);
  // The area invalidated by hiding the control is discarded before the hidden-control checks.
  child->SetVisible(false);
  TakeUpdate();
  child->SetText(L"y");
  child->Invalidate();
  EXPECT_TRUE(TakeUpdate().IsEmpty()) << "a hidden control invalidates nothing";
}

}  // namespace
