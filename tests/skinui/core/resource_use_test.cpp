// A window's whole life with a paint manager must give back every GDI and
// USER object it took: window DC, offscreen DC and bitmap, fonts, tool tip.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "tests/support/object_counts.h"
#include "skinui/core/layouts.h"
#include "tests/skinui/core/test_window.h"
#include "utils/gdi.h"

namespace SkinUITest {
namespace {

struct Life {
  HWND host = nullptr;  // a child window of it, or a top-level window
  bool showToolTip = false;
};

// Create, attach, paint, destroy.
void OneWindowLife(const Life& life, std::vector<EventRecord>* log) {
  TestWindow window(life.host ? 0 : 60, life.host ? 0 : 60, 200, 60, life.host);
  auto root = std::make_unique<SkinUI::CVerticalLayoutUI>();
  auto* probe = new ProbeControl(log, L"probe", true);
  probe->SetBkColor(0xFF336699);
  probe->SetToolTip(L"tip");
  root->Add(probe);
  window.manager().AddFont(1, L"Tahoma", 13, true, false, false);
  window.manager().AttachRoot(root.release());
  ::UpdateWindow(window.hwnd());
  if (life.showToolTip) PostMouse(window.hwnd(), WM_MOUSEHOVER, 10, 10);
  DrainMessages();
  ASSERT_NE(nullptr, window.manager().GetOffscreenBitmap()) << "the window was not painted";
  if (life.showToolTip) {
    ASSERT_NE(nullptr, window.manager().GetTooltipWindow());
  }
  log->clear();
}

void ExpectNoGrowth(const Life& life, int lives) {
  std::vector<EventRecord> log;
  for (int i = 0; i < 10; ++i) OneWindowLife(life, &log);  // one-time set-up of the process
  const TestSupport::ObjectCounts before = TestSupport::CountObjects();
  for (int i = 0; i < lives && !::testing::Test::HasFatalFailure(); ++i) OneWindowLife(life, &log);
  const TestSupport::ObjectCounts after = TestSupport::CountObjects();
  EXPECT_LE(after.gdi, before.gdi) << "GDI objects";
  EXPECT_LE(after.user, before.user) << "USER objects";
}

// Child windows keep the thousand lives fast under Wine; a top-level window
// with its tool tip costs an X window each, so fewer of those.
TEST(ManagerResourceUse, ObjectCountsDoNotGrowOverAThousandWindowLives) {
  ::SetCursorPos(1000, 740);
  TestWindow host(60, 60, 300, 100);
  ExpectNoGrowth(Life{host.hwnd(), false}, 1000);
}

TEST(ManagerResourceUse, TopLevelWindowsWithToolTipsGiveBackTheirObjects) {
  ::SetCursorPos(1000, 740);
  ExpectNoGrowth(Life{nullptr, true}, 15);
}

}  // namespace
}  // namespace SkinUITest
