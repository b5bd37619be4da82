// Skin lengths scaled by the window's DPI in layouts: a tree built once,
// laid out at several scales without a window. Neighbours that meet in the
// skin meet on the screen (no gap, no overlap, at 125 % and 175 % too), and
// going back to 96 DPI gives the skin's own places again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skinui/base/dpi_scale.h"
#include "skinui/core/layouts.h"
#include "skinui/core/ui_manager.h"

using namespace SkinUI;

namespace {

std::wstring Describe(const RECT& rc) {
  return std::to_wstring(rc.left) + L"," + std::to_wstring(rc.top) + L"," + std::to_wstring(rc.right) + L"," +
         std::to_wstring(rc.bottom);
}

// A root of 300 x 200 with, one under the other (floating children sit at
// their "pos" in the root's rectangle):
// - floating controls that meet at x = 33 and 67 (odd edges round apart),
// - a horizontal layout of fixed widths with child padding and paddings,
// - a vertical layout of fixed heights.
struct Tree {
  CUIManager manager;
  CContainerUI* root = nullptr;
  std::vector<CControlUI*> floats;
  std::vector<CControlUI*> across;
  std::vector<CControlUI*> down;

  Tree() {
    root = new CContainerUI;
    for (const wchar_t* pos : {L"0,0,33,21", L"33,0,67,21", L"67,0,101,21"}) {
      auto* control = new CControlUI;
      control->ApplyAttributeList((std::wstring(L"float=\"true\" pos=\"") + pos + L"\"").c_str());
      root->Add(control);
      floats.push_back(control);
    }
    auto* row = new CHorizontalLayoutUI;
    row->ApplyAttributeList(L"float=\"true\" pos=\"0,30,297,61\" inset=\"5,1,5,1\" childpadding=\"3\"");
    for (const wchar_t* attributes : {L"width=\"33\"", L"width=\"33\" padding=\"1,0,1,0\"", L"width=\"37\"", L""}) {
      auto* control = new CControlUI;
      control->ApplyAttributeList(attributes);
      row->Add(control);
      across.push_back(control);
    }
    root->Add(row);
    auto* column = new CVerticalLayoutUI;
    column->ApplyAttributeList(L"float=\"true\" pos=\"0,70,50,197\" childpadding=\"1\"");
    for (const wchar_t* attributes : {L"height=\"21\"", L"height=\"23\"", L"height=\"11\""}) {
      auto* control = new CControlUI;
      control->ApplyAttributeList(attributes);
      column->Add(control);
      down.push_back(control);
    }
    root->Add(column);
    manager.AttachRoot(root);
  }

  void LayOut(UINT dpi) {
    manager.SetDpi(dpi);
    root->SetPos(CUIRect(0, 0, ScaleByDpi(300, dpi), ScaleByDpi(200, dpi)));
  }

  std::vector<std::wstring> Places() const {
    std::vector<std::wstring> out;
    for (const auto* group : {&floats, &across, &down}) {
      for (const CControlUI* control : *group) out.push_back(Describe(control->GetPos()));
    }
    return out;
  }
};

class ScaledLayout : public ::testing::TestWithParam<UINT> {};

TEST_P(ScaledLayout, NeighboursMeetAndEdgesAreTheSkinsScaled) {
  const UINT dpi = GetParam();
  Tree tree;
  tree.LayOut(dpi);
  // Floating: every edge is the skin's edge scaled, so neighbours meet.
  const int edges[] = {0, 33, 67, 101};
  for (size_t i = 0; i < tree.floats.size(); ++i) {
    const CUIRect& rc = tree.floats[i]->GetPos();
    EXPECT_EQ(ScaleByDpi(edges[i], dpi), rc.left) << "float " << i << " at " << dpi;
    EXPECT_EQ(ScaleByDpi(edges[i + 1], dpi), rc.right) << "float " << i << " at " << dpi;
    EXPECT_EQ(ScaleByDpi(21, dpi), rc.bottom) << "float " << i << " at " << dpi;
  }
  // Across: each child starts where the one before ends, plus the scaled
  // child padding and paddings; the last one stretches to the scaled inset.
  const CUIRect& row = tree.across[0]->GetParent()->GetPos();
  EXPECT_EQ(row.left + ScaleByDpi(5, dpi), tree.across[0]->GetPos().left);
  EXPECT_EQ(ScaleByDpi(33, dpi), tree.across[0]->GetPos().GetWidth());
  EXPECT_EQ(tree.across[0]->GetPos().right + ScaleByDpi(3, dpi) + ScaleByDpi(1, dpi),
            tree.across[1]->GetPos().left);
  EXPECT_EQ(tree.across[1]->GetPos().right + ScaleByDpi(1, dpi) + ScaleByDpi(3, dpi),
            tree.across[2]->GetPos().left);
  EXPECT_EQ(tree.across[2]->GetPos().right + ScaleByDpi(3, dpi), tree.across[3]->GetPos().left);
  EXPECT_EQ(row.right - ScaleByDpi(5, dpi), tree.across[3]->GetPos().right);
  EXPECT_EQ(row.top + ScaleByDpi(1, dpi), tree.across[0]->GetPos().top);
  // Down: likewise, one after the other.
  for (size_t i = 1; i < tree.down.size(); ++i) {
    EXPECT_EQ(tree.down[i - 1]->GetPos().bottom + ScaleByDpi(1, dpi), tree.down[i]->GetPos().top)
        << "row " << i << " at " << dpi;
  }
  EXPECT_EQ(ScaleByDpi(23, dpi), tree.down[1]->GetPos().GetHeight());
}

TEST_P(ScaledLayout, BackAt96TheSkinsOwnPlacesReturn) {
  Tree tree;
  tree.LayOut(96);
  const std::vector<std::wstring> at96 = tree.Places();
  tree.LayOut(GetParam());
  tree.LayOut(96);
  EXPECT_EQ(at96, tree.Places());
}

// 100 %, 125 %, 150 %, 175 % and 200 %.
INSTANTIATE_TEST_SUITE_P(Dpis, ScaledLayout, ::testing::Values(96u, 120u, 144u, 168u, 192u));

TEST(ScaledLayout, AFloatingControlMovedInPixelsKeepsItsPlaceAtAnotherScale) {
  Tree tree;
  tree.LayOut(144);
  // Placed by hand in pixels at 150 %: kept as the skin length it stands for.
  tree.floats[1]->SetPos(CUIRect(60, 0, 120, 30));
  tree.LayOut(96);
  EXPECT_EQ(Describe(CUIRect(40, 0, 80, 20)), Describe(tree.floats[1]->GetPos()));
}

// The skin length a measured width needs comes back at least as wide.
TEST(DpiRounding, UnscaledWidthsScaleBackToAtLeastTheMeasure) {
  for (UINT dpi : {96u, 120u, 144u, 168u, 192u}) {
    for (int width = 0; width < 400; ++width) {
      ASSERT_GE(ScaleByDpi(UnscaleByDpi(width, dpi), dpi), width) << width << " at " << dpi;
      ASSERT_LE(ScaleByDpi(UnscaleByDpi(width, dpi), dpi), width + 2) << width << " at " << dpi;
    }
  }
}

}  // namespace
