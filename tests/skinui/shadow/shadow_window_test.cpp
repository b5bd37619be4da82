// The shadow with real owner windows on the virtual display: it is shown,
// hidden, placed and redrawn with its owner, its picture is the computed one,
// its setters refuse what is out of range, its image mode draws a nine-grid,
// and owners and shadow objects may go in either order without leaving a
// window, a GDI object or a dangling procedure behind.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/skinui/render/render_fixture.h"
#include "tests/skinui/shadow/shadow_fixture.h"
#include "tests/skinui/shadow/shadow_reference.h"
#include "tests/skinui/window/window_fixture.h"
#include "tests/support/object_counts.h"
#include "utils/gdi.h"

namespace ShadowTest {
namespace {

using SkinUI::CWindowShadow;
using SkinUI::ShadowImage;

// Each test needs the shadow window class registered. InitializeShadows does this once and later
// calls change nothing, so calling it in every SetUp costs nothing.
class ShadowWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { InitializeShadows(); }
};

// Where the installer's shadow goes around an owner at `owner`: 6 px larger
// each way, shifted 1 px right and down.
RECT InstallerShadowRect(const RECT& owner) {
  // Size 6 grows the owner rect 6 px on each side, and position 1,1 then moves it right and down.
  // An owner at (200,150)-(320,230) gives (195,145)-(327,237).
  return RECT{owner.left - 5, owner.top - 5, owner.right + 7, owner.bottom + 7};
}

::testing::AssertionResult SameRect(const RECT& expected, const RECT& actual) {
  // Returns a gtest assertion result, so a failed comparison prints both rectangles instead of a
  // bare false.
  if (EqualRect(&expected, &actual)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected (" << expected.left << "," << expected.top << ")-("
                                       << expected.right << "," << expected.bottom << "), got (" << actual.left << ","
                                       << actual.top << ")-(" << actual.right << "," << actual.bottom << ")";
}

TEST_F(ShadowWindowTest, InitializeRegistersTheShadowClassOnce) {
  // Initialize returns false when the class is registered already, which SetUp has done.
  EXPECT_FALSE(CWindowShadow::Initialize(::GetModuleHandleW(nullptr))) << "already done by the fixture";
  WNDCLASSEXW info = {};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(::GetClassInfoExW(::GetModuleHandleW(nullptr), L"SkinShadowWnd", &info));
  EXPECT_EQ(static_cast<UINT>(CS_HREDRAW | CS_VREDRAW), info.style);
}

TEST_F(ShadowWindowTest, ALayeredClickThroughWindowOwnedByTheOwner) {
  OwnerWindow owner(200, 150, 120, 80);
  CWindowShadow shadow;
  EXPECT_EQ(nullptr, shadow.ShadowWindow());
  shadow.CreateFor(owner.Get());
  const HWND window = shadow.ShadowWindow();
  ASSERT_NE(nullptr, window);
  wchar_t className[64] = {};
  ::GetClassNameW(window, className, 64);
  EXPECT_STREQ(L"SkinShadowWnd", className);
  const LONG_PTR exStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
  // Layered so the window can carry a per-pixel alpha picture, and transparent so mouse input
  // passes through to the windows beneath it.
  EXPECT_EQ(WS_EX_LAYERED | WS_EX_TRANSPARENT, exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT));
  EXPECT_EQ(owner.Get(), ::GetWindow(window, GW_OWNER));
  EXPECT_FALSE(Visible(window)) << "the owner is not shown yet";
  // MA_NOACTIVATE means a click on the shadow does not take activation from its owner.
  EXPECT_EQ(MA_NOACTIVATE, ::SendMessageW(window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(owner.Get()),
                                          MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
}

TEST_F(ShadowWindowTest, FollowsTheOwnerThroughShowMoveMaximiseAndMinimise) {
  OwnerWindow owner(200, 150, 120, 80);
  CWindowShadow shadow;
  shadow.CreateFor(owner.Get());
  ApplyInstallerSetting(shadow);
  const HWND window = shadow.ShadowWindow();
  ASSERT_NE(nullptr, window);
  struct Step {
    const char* name;
    std::function<void()> action;
    bool shown;
  };
  // Each helper returns a closure that copies its arguments and refers to the owner, so the steps
  // can be built first and run later in order.
  auto show = [&](int command) { return [&owner, command] { owner.Show(command); }; };
  auto moveTo = [&](int x, int y) {
    return [&owner, x, y] {
      ::SetWindowPos(owner.Get(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      // Drain lets any message the move leaves queued be handled before the check.
      WindowsTest::Drain();
    };
  };
  // The steps run in this order and each depends on the state the one before left; a restore is
  // expected to show the shadow only after the maximise or minimise before it.
  const Step steps[] = {
      {"shown with the owner", show(SW_SHOWNORMAL), true},
      {"moved with the owner", moveTo(300, 260), true},
      {"hidden with the owner", show(SW_HIDE), false},
      {"shown again without activation", show(SW_SHOWNA), true},
      {"maximising hides it", show(SW_MAXIMIZE), false},
      {"restoring shows it again", show(SW_RESTORE), true},
      {"minimising hides it", show(SW_MINIMIZE), false},
      {"restoring from the task bar shows it", show(SW_RESTORE), true},
      {"moved once more", moveTo(40, 30), true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.action();
    EXPECT_EQ(step.shown, Visible(window));
    if (step.shown) {
      // Only a shown shadow is checked for its place.
      EXPECT_TRUE(SameRect(InstallerShadowRect(WindowRect(owner.Get())), WindowRect(window)));
    }
  }
}

TEST_F(ShadowWindowTest, RenderIsTheComputedPictureAtTheShadowWindowsPlace) {
  const int width = 60, height = 40;
  OwnerWindow owner(220, 170, width, height, 8);
  CWindowShadow shadow;
  shadow.CreateFor(owner.Get());
  ApplyInstallerSetting(shadow);
  owner.Show();
  ShadowImage picture;
  ASSERT_TRUE(shadow.Render(owner.Get(), &picture));
  EXPECT_EQ(width + 12, picture.width);
  EXPECT_EQ(height + 12, picture.height);
  // 220 - 6 + 1 = 215 and 170 - 6 + 1 = 165; the picture's origin is where the shadow window sits.
  EXPECT_EQ(215, picture.origin.x);
  EXPECT_EQ(165, picture.origin.y);
  EXPECT_TRUE(SameRect(RECT{215, 165, 215 + width + 12, 165 + height + 12}, WindowRect(shadow.ShadowWindow())));
  // This is the same rounded region OwnerWindow gives itself with ellipse 8, to one past its size,
  // so the reference sees the owner's real shape.
  Utils::UniqueRegion region(::CreateRoundRectRgn(0, 0, width + 1, height + 1, 8, 8));
  const auto expected = InstallerShadowReference(
      width, height, [&](int x, int y) { return ::PtInRegion(region.Get(), x, y) != FALSE; });
  EXPECT_EQ("", DescribeDifferences(picture.pixels, expected, picture.width));
}

TEST_F(ShadowWindowTest, AGrownOwnerIsRedrawnAtItsPaintAShrunkOneAtOnce) {
  OwnerWindow owner(200, 150, 120, 80);
  CWindowShadow shadow;
  shadow.CreateFor(owner.Get());
  ApplyInstallerSetting(shadow);
  owner.Show();
  const HWND window = shadow.ShadowWindow();
  auto resize = [&](int width, int height) {
    ::SetWindowPos(owner.Get(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  resize(150, 100);
  // The owner grew to 150 x 100, but until it paints, the shadow keeps the old 132 x 92 (120 + 12,
  // 80 + 12). SWP_NOMOVE keeps its origin at 195,145 throughout.
  EXPECT_TRUE(SameRect(RECT{195, 145, 195 + 132, 145 + 92}, WindowRect(window))) << "not painted yet";
  ::UpdateWindow(owner.Get());
  // After the paint the shadow is 150 + 12 by 100 + 12.
  EXPECT_TRUE(SameRect(RECT{195, 145, 195 + 162, 145 + 112}, WindowRect(window)));
  resize(100, 60);
  // Shrinking to 100 x 60 gives 112 x 72 at once, with no paint in between.
  EXPECT_TRUE(SameRect(RECT{195, 145, 195 + 112, 145 + 72}, WindowRect(window)));
}

// Activation and the end of a move ask for an Update: the same picture is not
// computed again, but anything it is made from brings a new one.
TEST_F(ShadowWindowTest, APictureIsComputedAgainOnlyWhenWhatItIsMadeFromChanged) {
  OwnerWindow owner(200, 150, 120, 80);
  CWindowShadow shadow;
  shadow.CreateFor(owner.Get());
  ApplyInstallerSetting(shadow);
  const HWND window = shadow.ShadowWindow();
  // send and show build closures the way the previous test does; show also paints and drains,
  // because the first picture waits for the owner's paint.
  auto send = [&](UINT msg, WPARAM wParam) {
    return [&owner, msg, wParam] { ::SendMessageW(owner.Get(), msg, wParam, 0); };
  };
  auto show = [&](int command) {
    return [&owner, command] {
      owner.Show(command);
      ::UpdateWindow(owner.Get());
      WindowsTest::Drain();
    };
  };
  struct Step {
    const char* name;
    std::function<void()> action;
    unsigned newPictures;
  };
  // These are the pictures each step is expected to make, in order. Activation and the end of a
  // move loop with nothing changed make none. A move alone also makes none, so position is not
  // part of what a picture is made from. A new region of equal size, a changed darkness, and a
  // resize with its paint each make one. Hiding makes none, and showing again makes one.
  const Step steps[] = {
      {"shown", show(SW_SHOWNORMAL), 1},
      {"activated", send(WM_ACTIVATE, WA_ACTIVE), 0},
      {"a move or resize loop ended", send(WM_EXITSIZEMOVE, 0), 0},
      {"moved, then activated",
       [&] {
         ::SetWindowPos(owner.Get(), nullptr, 260, 210, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         ::SendMessageW(owner.Get(), WM_ACTIVATE, WA_ACTIVE, 0);
       },
       0},
      {"another region of the same size",
       [&] {
         ::SetWindowRgn(owner.Get(), ::CreateRoundRectRgn(0, 0, 121, 81, 20, 20), TRUE);
         ::SendMessageW(owner.Get(), WM_ACTIVATE, WA_ACTIVE, 0);
       },
       1},
      {"a setting changed", [&] { shadow.SetDarkness(40); }, 1},
      {"the same setting again", [&] { shadow.SetDarkness(40); }, 0},
      {"resized and painted",
       [&] {
         ::SetWindowPos(owner.Get(), nullptr, 0, 0, 100, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
         ::UpdateWindow(owner.Get());
       },
       1},
      {"hidden", show(SW_HIDE), 0},
      {"shown again: a hidden window is not trusted to keep its picture", show(SW_SHOWNA), 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const unsigned before = shadow.PicturesComputed();
    step.action();
    // PicturesComputed only counts up, so the difference is the number of pictures this step made.
    EXPECT_EQ(step.newPictures, shadow.PicturesComputed() - before);
    if (Visible(window)) {
      EXPECT_TRUE(SameRect(InstallerShadowRect(WindowRect(owner.Get())), WindowRect(window)));
    }
  }
}

// The pictures the owner's procedure saw when it painted.
std::vector<unsigned>* g_picturesAtPaint = nullptr;
// The shadow whose count CountingOwnerProc reads; the test sets it before the owner can paint.
const CWindowShadow* g_paintedShadow = nullptr;
// The owner's procedure from before CountingOwnerProc replaced it; every message is passed on to
// it.
WNDPROC g_ownerProc = nullptr;

LRESULT CALLBACK CountingOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Records how many pictures the shadow had made when the paint reached this procedure, then lets
  // the owner paint as before. While g_picturesAtPaint is null, it only passes messages on.
  if (msg == WM_PAINT && g_picturesAtPaint) g_picturesAtPaint->push_back(g_paintedShadow->PicturesComputed());
  return ::CallWindowProcW(g_ownerProc, hwnd, msg, wParam, lParam);
}

// The skinned window is activated as it is shown and gets its rounded region
// with the WM_SIZE that follows, before its first paint: a picture made at
// the activation would be of the square window, and thrown away at the paint.
// The picture is made after that paint, so that the window itself shows
// first, and the shadow window is shown with it.
TEST_F(ShadowWindowTest, TheFirstPictureWaitsForTheOwnersFirstPaint) {
  OwnerWindow owner(200, 150, 120, 80);
  CWindowShadow shadow;
  std::vector<unsigned> picturesAtPaint;
  g_picturesAtPaint = &picturesAtPaint;
  g_paintedShadow = &shadow;
  // The counting procedure goes in before CreateFor subclasses the owner, so the shadow's
  // procedure sits above it and gets WM_PAINT first. The recorded count is therefore the one from
  // before the shadow acts on that paint.
  g_ownerProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(owner.Get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingOwnerProc)));
  shadow.CreateFor(owner.Get());
  ApplyInstallerSetting(shadow);
  ::ShowWindow(owner.Get(), SW_SHOWNORMAL);
  ::SendMessageW(owner.Get(), WM_ACTIVATE, WA_ACTIVE, 0);
  // The show and the activation alone made no picture.
  EXPECT_EQ(0u, shadow.PicturesComputed()) << "made before the owner painted";
  // A layered window without a picture shows nothing; under Wine, showing
  // one held up the showing of an owner larger than the screen by 2 s.
  EXPECT_FALSE(Visible(shadow.ShadowWindow())) << "shown before it has a picture";
  ::SetWindowRgn(owner.Get(), ::CreateRoundRectRgn(0, 0, 121, 81, 12, 12), TRUE);
  ::UpdateWindow(owner.Get());
  WindowsTest::Drain();
  EXPECT_EQ(1u, shadow.PicturesComputed());
  // There was one paint, and at it the count was still 0, so the single picture came after the
  // owner's paint was handled.
  EXPECT_EQ(std::vector<unsigned>{0u}, picturesAtPaint) << "pictures made when the owner painted";
  EXPECT_TRUE(Visible(shadow.ShadowWindow()));
  EXPECT_TRUE(SameRect(InstallerShadowRect(WindowRect(owner.Get())), WindowRect(shadow.ShadowWindow())));
  // Cleared before picturesAtPaint goes out of scope, because the counting procedure stays on the
  // owner until the owner is destroyed.
  g_picturesAtPaint = nullptr;
}

TEST_F(ShadowWindowTest, SettersRefuseValuesOutOfRangeAndKeepTheOldOne) {
  OwnerWindow owner(200, 150, 60, 40);
  CWindowShadow shadow;
  shadow.CreateFor(owner.Get());
  ApplyInstallerSetting(shadow);
  owner.Show();
  ShadowImage before;
  // This is the picture that every refused setter must leave unchanged.
  ASSERT_TRUE(shadow.Render(owner.Get(), &before));
  struct Case {
    const char* name;
    std::function<bool()> set;
  };
  const Case refused[] = {
      {"SetSize(21)", [&] { return shadow.SetSize(21); }},
      {"SetSize(-21)", [&] { return shadow.SetSize(-21); }},
      {"SetSharpness(21)", [&] { return shadow.SetSharpness(21); }},
      {"SetSharpness(-1), a negative number from the skin", [&] { return shadow.SetSharpness(static_cast<unsigned>(-1)); }},
      {"SetDarkness(256)", [&] { return shadow.SetDarkness(256); }},
      {"SetPosition(0, -21)", [&] { return shadow.SetPosition(0, -21); }},
      {"SetPosition(21, 0)", [&] { return shadow.SetPosition(21, 0); }},
      {"SetImage of a missing file", [&] { return shadow.SetImage(L"no such shadow.png", RECT{8, 8, 8, 8}, RECT{}); }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.set());
    ShadowImage after;
    // Render after each refusal must give the picture taken before, pixel for pixel.
    ASSERT_TRUE(shadow.Render(owner.Get(), &after));
    EXPECT_EQ(before.width, after.width);
    EXPECT_EQ(before.origin.x, after.origin.x);
    EXPECT_EQ(before.origin.y, after.origin.y);
    EXPECT_TRUE(before.pixels == after.pixels);
  }
  // The ends of the ranges are taken, and a shown shadow is redrawn at once.
  const Case accepted[] = {
      {"SetSharpness(20)", [&] { return shadow.SetSharpness(20); }},
      {"SetSharpness(0)", [&] { return shadow.SetSharpness(0); }},
      {"SetDarkness(255)", [&] { return shadow.SetDarkness(255); }},
      {"SetDarkness(0)", [&] { return shadow.SetDarkness(0); }},
      {"SetPosition(-20, 20)", [&] { return shadow.SetPosition(-20, 20); }},
      {"SetSize(-20)", [&] { return shadow.SetSize(-20); }},
      {"SetSize(20)", [&] { return shadow.SetSize(20); }},
  };
  for (const Case& c : accepted) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.set());
  }
  const RECT ownerRect = WindowRect(owner.Get());
  // Size 20 and position -20,20 move each side of the owner's rect as follows: left -20 - 20 =
  // -40, top -20 + 20 = 0, right +20 - 20 = 0, bottom +20 + 20 = +40.
  EXPECT_TRUE(SameRect(RECT{ownerRect.left - 40, ownerRect.top, ownerRect.right, ownerRect.bottom + 40},
                       WindowRect(shadow.ShadowWindow())))
      << "size 20 and position -20,20, without waiting for a paint";
}

TEST_F(ShadowWindowTest, ImageShadowIsANineGridWithAnUndrawnMiddle) {
  // A 24 x 24 image: a 10 px border of one colour round a middle of another.
  const DWORD border = 0xFF204080, middle = 0xFF00FF00;
  std::vector<DWORD> argb(24 * 24, border);
  for (int y = 10; y < 14; ++y) {
    for (int x = 10; x < 14; ++x) argb[static_cast<size_t>(y) * 24 + x] = middle;
  }
  RenderTest::ScratchFolder folder;
  // folder.Write returns the full path that SetImage is given.
  const std::wstring file = folder.Write(L"shadow.png", RenderTest::MakePng(24, 24, argb));

  const int width = 60, height = 40;
  OwnerWindow owner(200, 150, width, height);
  CWindowShadow shadow;
  shadow.CreateFor(owner.Get());
  ApplyInstallerSetting(shadow);
  // The corners are 8 px and the hole offset adds 2 px inside them, so the undrawn middle starts
  // 10 px in from each side of the picture.
  ASSERT_TRUE(shadow.SetImage(file.c_str(), RECT{8, 8, 8, 8}, RECT{2, 2, 2, 2}));
  owner.Show();
  ShadowImage picture;
  ASSERT_TRUE(shadow.Render(owner.Get(), &picture));
  ASSERT_EQ(width + 16, picture.width) << "8 px margins on both sides";
  ASSERT_EQ(height + 16, picture.height);
  // 200 - 8 and 150 - 8: the image shadow is placed by its corner size, not by the installer's
  // size and position.
  EXPECT_EQ(192, picture.origin.x);
  EXPECT_EQ(142, picture.origin.y);
  EXPECT_TRUE(SameRect(RECT{192, 142, 192 + width + 16, 142 + height + 16}, WindowRect(shadow.ShadowWindow())));
  int drawn = 0, wrong = 0, middleDrawn = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t pixel = picture.pixels[static_cast<size_t>(y) * picture.width + x];
      // The 10 px band is the 8 px corner plus the 2 px hole offset.
      const bool inMiddle = x >= 10 && x < picture.width - 10 && y >= 10 && y < picture.height - 10;
      if (inMiddle) {
        middleDrawn += pixel != 0;
      } else {
        ++drawn;
        // The image's middle colour starts 10 px in, beyond every 8 px corner and edge strip of
        // the 24 x 24 image. Each drawn pixel must therefore be the opaque border colour, which
        // premultiplying by alpha 0xFF leaves unchanged.
        wrong += pixel != border;
      }
    }
  }
  EXPECT_EQ(0, middleDrawn) << "the middle, where the owner is, stays transparent";
  EXPECT_EQ(0, wrong) << "of " << drawn << " pixels of the 10 px corners and edges";
}

TEST_F(ShadowWindowTest, AnOwnerWithoutRegionGetsATransparentShadowAndNoFailure) {
  // Ellipse 0 leaves the owner without a window region.
  OwnerWindow owner(200, 150, 60, 40, 0);
  CWindowShadow shadow;
  shadow.CreateFor(owner.Get());
  ApplyInstallerSetting(shadow);
  owner.Show();
  ASSERT_NE(nullptr, shadow.ShadowWindow());
  ShadowImage picture;
  ASSERT_TRUE(shadow.Render(owner.Get(), &picture));
  // The width is 60 + 12; the picture keeps its size but holds no shadow.
  EXPECT_EQ(72, picture.width);
  EXPECT_EQ(std::vector<uint32_t>(picture.pixels.size(), 0), picture.pixels);
}

TEST_F(ShadowWindowTest, DestroyingTheOwnerDestroysTheShadowWindow) {
  auto owner = std::make_unique<OwnerWindow>(200, 150, 120, 80);
  CWindowShadow shadow;
  // Settings applied before CreateFor are kept, and they still hold for the next owner below.
  ApplyInstallerSetting(shadow);
  shadow.CreateFor(owner->Get());
  owner->Show();
  const HWND window = shadow.ShadowWindow();
  ASSERT_TRUE(::IsWindow(window));
  owner.reset();
  // Destroying the owner took its owned shadow window with it, and the object dropped the handle.
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(nullptr, shadow.ShadowWindow());
  ShadowImage picture;
  // Render for the destroyed window fails instead of producing a picture.
  EXPECT_FALSE(shadow.Render(window, &picture));
  // The shadow object can follow another window afterwards.
  OwnerWindow next(100, 100, 80, 60);
  shadow.CreateFor(next.Get());
  next.Show();
  ASSERT_NE(nullptr, shadow.ShadowWindow());
  // The installer's place around the new owner shows that the settings outlived the first owner.
  EXPECT_TRUE(SameRect(InstallerShadowRect(WindowRect(next.Get())), WindowRect(shadow.ShadowWindow())));
}

TEST_F(ShadowWindowTest, AShadowObjectGoneFirstGivesTheOwnerItsProcedureBack) {
  OwnerWindow owner(200, 150, 120, 80);
  owner.Show();
  // The owner's own procedure, which the shadow object must hand back when it ends.
  const LONG_PTR ownProc = ::GetWindowLongPtrW(owner.Get(), GWLP_WNDPROC);
  HWND window = nullptr;
  {
    CWindowShadow shadow;
    shadow.CreateFor(owner.Get());
    window = shadow.ShadowWindow();
    ASSERT_TRUE(Visible(window)) << "an owner shown already shows its shadow at once";
    EXPECT_NE(ownProc, ::GetWindowLongPtrW(owner.Get(), GWLP_WNDPROC));
  }
  // The end of the shadow object put the owner's procedure back and destroyed its shadow window.
  EXPECT_EQ(ownProc, ::GetWindowLongPtrW(owner.Get(), GWLP_WNDPROC));
  EXPECT_FALSE(::IsWindow(window));
  ::SetWindowPos(owner.Get(), nullptr, 10, 10, 90, 70, SWP_NOZORDER | SWP_NOACTIVATE);
  // Hiding and then destroying the owner, after the move above, reach no procedure of the shadow
  // object that is gone.
  owner.Show(SW_HIDE);
  owner.Destroy();
}

// A later subclass of the owner, which keeps calling the procedure it found
// (the shadow's) after the shadow object is gone.
WNDPROC g_laterPrevious = nullptr;
int g_laterMessages = 0;
// Counts every message and passes it to the procedure it replaced, which at that point is the
// shadow's.
LRESULT CALLBACK LaterSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ++g_laterMessages;
  return ::CallWindowProcW(g_laterPrevious, hwnd, msg, wParam, lParam);
}

TEST_F(ShadowWindowTest, AShadowObjectGoneUnderALaterSubclassLeavesTheOwnerWorking) {
  OwnerWindow owner(200, 150, 120, 80);
  owner.Show();
  auto first = std::make_unique<CWindowShadow>();
  first->CreateFor(owner.Get());
  g_laterMessages = 0;
  // Installed over the shadow's subclass, so g_laterPrevious holds the shadow's procedure. Writing
  // the owner's earlier procedure back at the shadow object's end would cut LaterSubclassProc out
  // of the chain.
  g_laterPrevious = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(owner.Get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LaterSubclassProc)));
  const HWND firstWindow = first->ShadowWindow();
  first.reset();
  EXPECT_FALSE(::IsWindow(firstWindow));
  ::SetWindowPos(owner.Get(), nullptr, 30, 40, 100, 70, SWP_NOZORDER | SWP_NOACTIVATE);
  owner.Show(SW_HIDE);
  owner.Show(SW_SHOWNA);
  // After the first shadow object is gone, messages still reach the later subclass and pass on
  // through it.
  EXPECT_GT(g_laterMessages, 0);
  // A new shadow object takes over the place the old one left in the chain.
  CWindowShadow second;
  second.CreateFor(owner.Get());
  ApplyInstallerSetting(second);
  ASSERT_NE(nullptr, second.ShadowWindow());
  ::SetWindowPos(owner.Get(), nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The second shadow follows the owner's move while the later subclass is still in the chain.
  EXPECT_TRUE(SameRect(InstallerShadowRect(WindowRect(owner.Get())), WindowRect(second.ShadowWindow())));
  const HWND secondWindow = second.ShadowWindow();
  owner.Destroy();
  // The second shadow window is destroyed along with the owner.
  EXPECT_FALSE(::IsWindow(secondWindow));
}

TEST_F(ShadowWindowTest, OneShadowPerOwnerAndOneOwnerPerShadow) {
  OwnerWindow owner(200, 150, 120, 80);
  OwnerWindow other(400, 150, 120, 80);
  CWindowShadow shadow;
  shadow.CreateFor(owner.Get());
  const HWND window = shadow.ShadowWindow();
  // A second CreateFor on the same object is ignored while that object follows an owner.
  shadow.CreateFor(other.Get());
  EXPECT_EQ(window, shadow.ShadowWindow()) << "still following the first owner";
  EXPECT_EQ(owner.Get(), ::GetWindow(window, GW_OWNER));
  CWindowShadow second;
  second.CreateFor(owner.Get());
  // An owner takes one shadow only, so a second object attached to it gets no window.
  EXPECT_EQ(nullptr, second.ShadowWindow()) << "the owner has a shadow already";
  owner.Show();
  other.Show();
  // The first owner's shadow still shows once that owner does.
  EXPECT_TRUE(Visible(window));
}

TEST_F(ShadowWindowTest, SeveralOwnersEachMoveAndEndTheirOwnShadow) {
  std::vector<std::unique_ptr<OwnerWindow>> owners;
  std::vector<std::unique_ptr<CWindowShadow>> shadows;
  for (int i = 0; i < 3; ++i) {
    owners.push_back(std::make_unique<OwnerWindow>(50 + 200 * i, 100, 120, 80));
    shadows.push_back(std::make_unique<CWindowShadow>());
    ApplyInstallerSetting(*shadows.back());
    shadows.back()->CreateFor(owners.back()->Get());
    owners.back()->Show();
  }
  auto placedRight = [&](int i) {
    return SameRect(InstallerShadowRect(WindowRect(owners[i]->Get())), WindowRect(shadows[i]->ShadowWindow()));
  };
  ::SetWindowPos(owners[1]->Get(), nullptr, 260, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Moving owner 1 moves only its own shadow, and the others stay around their owners.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(placedRight(i)) << "owner " << i;
  const HWND third = shadows[2]->ShadowWindow();
  // Both end orders happen in one run: owner 0 goes before its shadow object, and shadow object 2
  // goes before its owner.
  owners[0]->Destroy();  // owner first
  shadows[2].reset();    // shadow first
  EXPECT_FALSE(::IsWindow(third));
  owners[1]->Show(SW_HIDE);
  EXPECT_FALSE(Visible(shadows[1]->ShadowWindow()));
  owners[1]->Show(SW_SHOWNA);
  EXPECT_TRUE(placedRight(1));
  ::SetWindowPos(owners[2]->Get(), nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Owners go first and shadow objects after, including one whose owner was already destroyed and
  // one already reset to null.
  owners.clear();
  shadows.clear();
}

TEST_F(ShadowWindowTest, RepeatedOwnersAndShadowsLeaveNoObjectsBehind) {
  // Each cycle takes one owner and its shadow through show, resize and paint. It ends with the
  // shadow object first on odd turns and the owner first on even ones.
  auto cycle = [](int i) {
    OwnerWindow owner(100 + i % 50, 100, 120, 80);
    auto shadow = std::make_unique<CWindowShadow>();
    shadow->CreateFor(owner.Get());
    ApplyInstallerSetting(*shadow);
    owner.Show();
    ::SetWindowPos(owner.Get(), nullptr, 0, 0, 130, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::UpdateWindow(owner.Get());
    if (i % 2) shadow.reset();  // every other time the shadow object goes first
    owner.Destroy();
  };
  // Three warm-up cycles run before the counts are read, so anything the first cycles make once
  // and keep is part of the baseline.
  for (int i = 0; i < 3; ++i) cycle(i);
  WindowsTest::Drain();
  const DWORD gdi = TestSupport::GdiObjects();
  const DWORD user = TestSupport::UserObjects();
  // A window costs Wine some 50 ms; anything left behind shows as one
  // object per cycle, 30 in all. Under load Wine now and then makes one
  // object of its own (a cache it fills late), so a few are allowed.
  constexpr DWORD kWineSlack = 3;
  // Thirty more cycles follow; one object left behind per cycle would show as 30, far above the
  // slack.
  for (int i = 0; i < 30; ++i) cycle(i);
  WindowsTest::Drain();
  EXPECT_LE(TestSupport::GdiObjects(), gdi + kWineSlack) << "GDI objects";
  EXPECT_LE(TestSupport::UserObjects(), user + kWineSlack) << "USER objects";
}

}  // namespace
}  // namespace ShadowTest
