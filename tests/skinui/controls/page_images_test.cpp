// Decoded images follow the page a real window shows: what a hidden page and
// an animation playing on it name is not decoded, a change of page releases
// what the old page drew, and showing that page again loads it again.
#include <gtest/gtest.h>

#include <string>

#include "controls_fixture.h"
#include "skinui/controls/sequence.h"
#include "skinui/core/layouts.h"
#include "skinui/render/render_types.h"
#include "tests/skinui/core/test_window.h"

namespace {

using namespace SkinUI;
using SkinUITest::DrainMessages;
using SkinUITest::PumpUntil;
using SkinUITest::TestWindow;

class PageImages : public ControlsTest::SkinFolderTest {
 protected:
  bool Decoded(const wchar_t* name) {
    const ImageEntry* entry = window_.manager().PeekImage(name);
    return entry && entry->loadedFor != 0 && entry->bitmap;
  }
  void Show(int page) {
    ASSERT_TRUE(tab_->SelectItem(page, false));
    ::UpdateWindow(window_.hwnd());
    DrainMessages();
  }
  // Lets the animation tick for a while, painting as it goes.
  void Play() { PumpUntil([] { return false; }, 150); }

  TestWindow window_{60, 60, 200, 100};
  CTabLayoutUI* tab_ = nullptr;
};

TEST_F(PageImages, OnlyThePageShownKeepsItsImagesDecoded) {
  using ControlsTest::kBlue;
  WriteSolid(L"one.png", 200, 100, ControlsTest::kRed);
  WriteSolid(L"two.png", 200, 100, ControlsTest::kGreen);
  const wchar_t* frames[] = {L"f0.png", L"f1.png", L"f2.png"};
  for (const wchar_t* frame : frames) WriteSolid(frame, 20, 20, kBlue);

  tab_ = new CTabLayoutUI;
  auto* one = new CContainerUI;
  one->ApplyAttributeList(L"bkimage=\"one.png\"");
  auto* two = new CContainerUI;
  two->ApplyAttributeList(L"bkimage=\"two.png\"");
  auto* animation = new CSequenceLabelUI;
  animation->ApplyAttributeList(
      L"float=\"true\" pos=\"10,10,30,30\" sequencebkimage=\"f%d.png\" sequencecount=\"3\" sequencespan=\"15\" "
      L"autostart=\"true\"");
  two->Add(animation);
  tab_->Add(one);
  tab_->Add(two);
  ASSERT_TRUE(window_.manager().AttachRoot(tab_));
  Show(0);
  Play();

  EXPECT_TRUE(Decoded(L"one.png"));
  EXPECT_FALSE(Decoded(L"two.png")) << "decoded for a page not shown";
  EXPECT_FALSE(animation->GetBkImage().IsEmpty()) << "the animation's timer runs from the start";
  for (const wchar_t* frame : frames) EXPECT_FALSE(Decoded(frame)) << "played behind the page shown";

  Show(1);
  Play();
  EXPECT_FALSE(Decoded(L"one.png")) << "kept after its page was left";
  EXPECT_TRUE(Decoded(L"two.png"));
  for (const wchar_t* frame : frames) EXPECT_TRUE(Decoded(frame)) << "the animation on the page shown";

  Show(0);
  EXPECT_TRUE(Decoded(L"one.png")) << "the page shown again draws its image again";
  EXPECT_FALSE(Decoded(L"two.png"));
  for (const wchar_t* frame : frames) EXPECT_FALSE(Decoded(frame));
}

}  // namespace
