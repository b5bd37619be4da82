// The product's windows at the display scale of the Wine prefix this program
// runs in (LogPixels, set by at_dpi.sh: one run per DPI of the table). Skins
// are written for 96 DPI; at any other the window must come out as the skin
// scaled: its size and place, its shadow, every control's rectangle as a
// screen reader reads it, its text, and so again after each WM_DPICHANGED,
// without leaking the fonts of the scale it left.
#include <windows.h>
// WIN32_LEAN_AND_MEAN leaves out what GDI+ needs from COM.
#include <objidl.h>
#include <oleacc.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/language.h"
#include "skinui/archive/archive_resource.h"
#include "skinui/base/dpi_scale.h"
#include "skinui/controls/edit.h"
#include "skinui/controls/progress.h"
#include "skinui/core/control.h"
#include "skinui/core/ui_manager.h"
#include "tests/skin_pages/picture.h"
#include "tests/skin_pages/product_frame.h"
#include "tests/skinui/window/window_fixture.h"
#include "tests/support/object_counts.h"
#include "tools/acc_client/acc_read.h"
#include "utils/gdi.h"

namespace {

using SkinPages::ProductFrame;
using SkinUI::ScaleByDpi;

// The prompts and the size each skin gives its window.
struct PromptSkin {
  const wchar_t* file;
  SIZE size;
};
const PromptSkin kPrompts[] = {{L"MessageBox1Wnd.xml", {360, 180}},
                               {L"MessageBox2Wnd.xml", {360, 180}},
                               {L"InstalledPathTipWnd.xml", {400, 180}},
                               {L"NetworkTipWnd.xml", {360, 180}},
                               {L"ExitTipWnd.xml", {360, 180}}};

// The skin's window: size="600,400", shadowsize="6", shadowposition="1,1".
constexpr SIZE kMainSize = {600, 400};
constexpr int kShadowSize = 6;
constexpr int kShadowOffset = 1;

// The display's DPI as Wine reports it from the prefix's LogPixels.
UINT ScreenDpi() {
  const Utils::UniqueWindowDC screen(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen.Get(), LOGPIXELSX) : 0;
  return dpi > 0 ? static_cast<UINT>(dpi) : SkinUI::kBaseDpi;
}

RECT WindowRect(HWND hwnd) {
  RECT rc = {};
  ::GetWindowRect(hwnd, &rc);
  return rc;
}

RECT WorkArea(HWND hwnd) {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  ::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

// Tells the window its scale changed the way the system does: the new DPI and
// a rectangle for it, here the skin's size at that DPI, centred where the
// window was.
void SendDpiChange(HWND hwnd, UINT dpi, SIZE skinSize) {
  const RECT was = WindowRect(hwnd);
  const int width = ScaleByDpi(skinSize.cx, dpi);
  const int height = ScaleByDpi(skinSize.cy, dpi);
  const int left = (was.left + was.right - width) / 2;
  const int top = (was.top + was.bottom - height) / 2;
  RECT suggested = {left, top, left + width, top + height};
  ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// What a screen reader reads of the window's client: each element's name
// and its place relative to the window's top left.
struct ReadElement {
  std::wstring name;
  RECT place;
};

std::vector<ReadElement> ReadTree(HWND hwnd) {
  std::vector<ReadElement> out;
  IAccessible* acc = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&acc))) ||
      !acc) {
    ADD_FAILURE() << "no accessible object";
    return out;
  }
  const RECT window = WindowRect(hwnd);
  for (long id : AccRead::NavigateChildren(acc)) {
    const AccRead::Element element = AccRead::Describe(acc, id);
    RECT place = element.location;
    ::OffsetRect(&place, -window.left, -window.top);
    out.push_back({element.name, place});
  }
  acc->Release();
  return out;
}

// At `dpi` the tree read must be the 96-DPI tree with every edge scaled (a
// pixel either way for rounding inside layouts).
void ExpectScaledTree(const std::vector<ReadElement>& at96, const std::vector<ReadElement>& scaled, UINT dpi,
                      const char* where) {
  ASSERT_EQ(at96.size(), scaled.size()) << where;
  ASSERT_FALSE(at96.empty()) << where;
  for (size_t i = 0; i < at96.size(); ++i) {
    const RECT& a = at96[i].place;
    const RECT& b = scaled[i].place;
    EXPECT_EQ(at96[i].name, scaled[i].name) << where << " element " << i;
    const int expected[4] = {ScaleByDpi(a.left, dpi), ScaleByDpi(a.top, dpi), ScaleByDpi(a.right, dpi),
                             ScaleByDpi(a.bottom, dpi)};
    const int got[4] = {b.left, b.top, b.right, b.bottom};
    for (int e = 0; e < 4; ++e) {
      EXPECT_LE(std::abs(expected[e] - got[e]), 1)
          << where << " element " << i << " edge " << e << " at " << dpi << " DPI: " << got[e] << ", expected "
          << expected[e];
    }
  }
}

// The counts once the window stopped making things of its own: the frame
// animations load their frames as they first show them.
TestSupport::ObjectCounts SettledCounts() {
  TestSupport::ObjectCounts counts = TestSupport::CountObjects();
  for (int same = 0, step = 0; same < 4 && step < 50; ++step) {
    WindowsTest::PumpFor(100);
    const TestSupport::ObjectCounts now = TestSupport::CountObjects();
    same = now.gdi == counts.gdi && now.user == counts.user ? same + 1 : 0;
    counts = now;
  }
  return counts;
}

class ScaledWindows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SkinUI::CUIManager::SetInstance(::GetModuleHandleW(nullptr));
    SkinUI::CUIManager::SetResourceArchive7z(true);
    SkinPages::EnableShadows();
    ASSERT_TRUE(SkinUI::InstallSkinArchiveResource(::GetModuleHandleW(nullptr), kSkinArchiveResourceId));
    ASSERT_EQ(1, LoadLanguage(1, L""));
    std::printf("display at %u DPI\n", ScreenDpi());
  }
  void SetUp() override { dpi_ = ScreenDpi(); }
  // Another scale than the display's, for the changes.
  UINT OtherDpi() const { return dpi_ == 192 ? 120 : 192; }

  UINT dpi_ = 96;
};

TEST_F(ScaledWindows, MainWindowHasTheSkinSizeScaledCentredWithItsShadow) {
  ProductFrame frame(L"MainWnd.xml");
  ASSERT_TRUE(frame.Open());
  const RECT rc = WindowRect(frame.GetHWND());
  EXPECT_EQ(ScaleByDpi(kMainSize.cx, dpi_), rc.right - rc.left);
  EXPECT_EQ(ScaleByDpi(kMainSize.cy, dpi_), rc.bottom - rc.top);
  // Centred on the work area; a window larger than it (1200 x 800 on the
  // test display's 1024 x 768) keeps its top left corner on it.
  const RECT work = WorkArea(frame.GetHWND());
  if (rc.right - rc.left <= work.right - work.left) {
    EXPECT_LE(std::abs((rc.left - work.left) - (work.right - rc.right)), 1) << "centred across";
  } else {
    EXPECT_EQ(work.left, rc.left);
  }
  if (rc.bottom - rc.top <= work.bottom - work.top) {
    EXPECT_LE(std::abs((rc.top - work.top) - (work.bottom - rc.bottom)), 1) << "centred down";
  } else {
    EXPECT_EQ(work.top, rc.top);
  }

  SkinUI::ShadowImage shadow;
  ASSERT_TRUE(frame.RenderShadow(&shadow));
  const int size = ScaleByDpi(kShadowSize, dpi_);
  const int offset = ScaleByDpi(kShadowOffset, dpi_);
  EXPECT_EQ(rc.right - rc.left + 2 * size, shadow.width);
  EXPECT_EQ(rc.bottom - rc.top + 2 * size, shadow.height);
  EXPECT_EQ(rc.left + offset - size, shadow.origin.x);
  EXPECT_EQ(rc.top + offset - size, shadow.origin.y);
}

// Every page's accessible elements against the same window told it is at 96
// DPI, and back: the tree, the page and the texts survive the changes.
TEST_F(ScaledWindows, AccessibleRectanglesAreTheSkinsScaledOnEveryPage) {
  ProductFrame frame(L"MainWnd.xml");
  ASSERT_TRUE(frame.Open());
  const HWND hwnd = frame.GetHWND();
  for (int page = 0; page < 4; ++page) {
    SkinPages::ShowMainPage(frame, page);
    const std::vector<ReadElement> scaled = ReadTree(hwnd);
    SendDpiChange(hwnd, 96, kMainSize);
    frame.Repaint();
    const std::vector<ReadElement> at96 = ReadTree(hwnd);
    SendDpiChange(hwnd, dpi_, kMainSize);
    frame.Repaint();
    const std::string where = "page " + std::to_string(page);
    ExpectScaledTree(at96, scaled, dpi_, where.c_str());
    ExpectScaledTree(at96, ReadTree(hwnd), dpi_, (where + " after the change back").c_str());
  }
}

// The ink of a label's text: the pixels that change when the text goes.
int TextInkHeight(ProductFrame& frame, const wchar_t* name, const wchar_t* text) {
  SkinUI::CControlUI* label = frame.Find(name);
  if (!label) return -1;
  SkinPages::Picture with;
  SkinPages::Picture without;
  label->SetText(text);
  frame.Repaint();
  SkinPages::ReadBitmap(frame.Manager().GetOffscreenBitmap(), &with);
  label->SetText(L"");
  frame.Repaint();
  SkinPages::ReadBitmap(frame.Manager().GetOffscreenBitmap(), &without);
  label->SetText(text);
  frame.Repaint();
  if (with.pixels.size() != without.pixels.size()) return -1;
  int top = with.height;
  int bottom = -1;
  for (int y = 0; y < with.height; ++y) {
    for (int x = 0; x < with.width; ++x) {
      const size_t i = static_cast<size_t>(y) * with.width + x;
      if (with.pixels[i] == without.pixels[i]) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return bottom < top ? 0 : bottom - top + 1;
}

TEST_F(ScaledWindows, TextHeightScales) {
  ProductFrame frame(L"MainWnd.xml");
  ASSERT_TRUE(frame.Open());
  SkinPages::ShowMainPage(frame, 2);
  const wchar_t* text = L"正在安装中:42%，请稍候 Parlomind";
  const int scaled = TextInkHeight(frame, L"progressLb", text);
  SendDpiChange(frame.GetHWND(), 96, kMainSize);
  const int at96 = TextInkHeight(frame, L"progressLb", text);
  ASSERT_GT(at96, 5);
  const double ratio = static_cast<double>(scaled) / at96;
  const double scale = dpi_ / 96.0;
  std::printf("text ink %d px at %u DPI, %d px at 96\n", scaled, dpi_, at96);
  EXPECT_GT(ratio, scale * 0.85) << scaled << " px at " << dpi_ << " DPI against " << at96 << " px at 96";
  EXPECT_LT(ratio, scale * 1.15) << scaled << " px at " << dpi_ << " DPI against " << at96 << " px at 96";
}

// Many changes back and forth: each lays the window out at its scale, moves
// the open native edit and gives it the new font, and the fonts of the scale
// left are released, so the object counts stay flat.
TEST_F(ScaledWindows, DpiChangesBackAndForthRelayoutAndKeepObjectCountsFlat) {
  ProductFrame frame(L"MainWnd.xml");
  ASSERT_TRUE(frame.Open());
  const HWND hwnd = frame.GetHWND();
  SkinPages::ShowMainPage(frame, 1);

  auto* edit = static_cast<SkinUI::CEditUI*>(frame.Find(L"installDirEdit")->GetInterface(L"Edit"));
  ASSERT_NE(nullptr, edit);
  edit->SetText(L"C:\\Parlomind");
  frame.Manager().SetFocus(edit);
  ASSERT_TRUE(WindowsTest::PumpUntil([&] { return edit->GetNativeWindow() != nullptr; }));
  const std::vector<ReadElement> start = ReadTree(hwnd);
  const SkinUI::CUIRect editAtStart = edit->GetPos();

  auto check = [&](UINT dpi, const char* where) {
    const RECT rc = WindowRect(hwnd);
    EXPECT_EQ(ScaleByDpi(kMainSize.cx, dpi), rc.right - rc.left) << where << " at " << dpi;
    EXPECT_EQ(ScaleByDpi(kMainSize.cy, dpi), rc.bottom - rc.top) << where << " at " << dpi;
    const HWND native = edit->GetNativeWindow();
    ASSERT_NE(nullptr, native) << where << ": the edit is still open";
    RECT nativeRect = {};
    ::GetWindowRect(native, &nativeRect);
    ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&nativeRect), 2);
    const SkinUI::CUIRect expected = edit->NativeEditRect();
    EXPECT_EQ(expected.left, nativeRect.left) << where << " at " << dpi;
    EXPECT_EQ(expected.top, nativeRect.top) << where << " at " << dpi;
    EXPECT_EQ(expected.right, nativeRect.right) << where << " at " << dpi;
    EXPECT_EQ(expected.bottom, nativeRect.bottom) << where << " at " << dpi;
    EXPECT_EQ(reinterpret_cast<LRESULT>(frame.Manager().GetFont(edit->GetFont())),
              ::SendMessageW(native, WM_GETFONT, 0, 0))
        << where << ": the edit has the font of " << dpi;
  };

  SendDpiChange(hwnd, OtherDpi(), kMainSize);
  frame.Repaint();
  check(OtherDpi(), "changed");
  SendDpiChange(hwnd, dpi_, kMainSize);
  frame.Repaint();
  check(dpi_, "changed back");

  // The counts with the edit closed: while it is open they grow as it
  // paints, whatever the scale.
  frame.Manager().SetFocus(nullptr);
  ASSERT_TRUE(WindowsTest::PumpUntil([&] { return edit->GetNativeWindow() == nullptr; }));
  // The pointer off the window at both scales (1200 x 800 at 200 % is larger
  // than the display): hovering makes tool tips, which are not counted here.
  ::SetCursorPos(1000, 740);
  const RECT was = WindowRect(hwnd);
  ::SetWindowPos(hwnd, nullptr, 350 - (was.right - was.left) / 2, 300 - (was.bottom - was.top) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Two rounds first: anything made once per scale is made by then.
  for (int round = 0; round < 2; ++round) {
    SendDpiChange(hwnd, OtherDpi(), kMainSize);
    frame.Repaint();
    SendDpiChange(hwnd, dpi_, kMainSize);
    frame.Repaint();
  }
  const TestSupport::ObjectCounts before = SettledCounts();
  for (int round = 0; round < 20; ++round) {
    SendDpiChange(hwnd, OtherDpi(), kMainSize);
    frame.Repaint();
    SendDpiChange(hwnd, dpi_, kMainSize);
    frame.Repaint();
  }
  const TestSupport::ObjectCounts after = SettledCounts();
  EXPECT_EQ(before.gdi, after.gdi) << "GDI objects after 20 changes back and forth";
  EXPECT_EQ(before.user, after.user) << "USER objects after 20 changes back and forth";

  frame.Manager().SetFocus(edit);
  ASSERT_TRUE(WindowsTest::PumpUntil([&] { return edit->GetNativeWindow() != nullptr; }));
  check(dpi_, "after the rounds");
  EXPECT_TRUE(::EqualRect(&editAtStart, &edit->GetPos()));
  ExpectScaledTree(start, ReadTree(hwnd), SkinUI::kBaseDpi, "the tree after the rounds");
  EXPECT_STREQ(L"C:\\Parlomind", edit->GetText().GetData()) << "the edit's text survives";
}

TEST_F(ScaledWindows, PromptOpensAtItsOwnersScale) {
  ProductFrame frame(L"MainWnd.xml");
  ASSERT_TRUE(frame.Open());
  SendDpiChange(frame.GetHWND(), OtherDpi(), kMainSize);
  frame.Repaint();
  for (const PromptSkin& skin : kPrompts) {
    ProductFrame prompt(skin.file);
    ASSERT_TRUE(prompt.Create(frame.GetHWND(), L"prompt", WS_POPUP | WS_VISIBLE, 0, 0, 0, 10, 10)) << skin.file;
    EXPECT_EQ(OtherDpi(), prompt.Manager().GetDpi()) << skin.file;
    const RECT rc = WindowRect(prompt.GetHWND());
    EXPECT_EQ(ScaleByDpi(skin.size.cx, OtherDpi()), rc.right - rc.left) << skin.file;
    EXPECT_EQ(ScaleByDpi(skin.size.cy, OtherDpi()), rc.bottom - rc.top) << skin.file;
    ::DestroyWindow(prompt.GetHWND());
  }
}

// Pictures of every page and prompt at this scale, beside the 96-DPI ones
// of skin_pages_test, for people to look at.
TEST_F(ScaledWindows, PicturesOfEveryPageAndPrompt) {
  if (dpi_ == SkinUI::kBaseDpi) GTEST_SKIP() << "skin_pages_test takes the pictures at 96 DPI";
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&token, &input, nullptr));
  const std::wstring folder = L"..\\test-output\\skin-pages-" + std::to_wstring(dpi_) + L"dpi";
  ::CreateDirectoryW(L"..\\test-output", nullptr);
  ::CreateDirectoryW(folder.c_str(), nullptr);
  auto take = [&](ProductFrame& frame, const std::wstring& name) {
    SkinPages::Picture window;
    EXPECT_TRUE(SkinPages::ReadBitmap(frame.Manager().GetOffscreenBitmap(), &window)) << name;
    const RECT rc = WindowRect(frame.GetHWND());
    SkinUI::ShadowImage shadow;
    const bool withShadow = frame.RenderShadow(&shadow);
    const SkinPages::Picture picture =
        SkinPages::Compose(window, {rc.left, rc.top}, withShadow ? &shadow : nullptr);
    EXPECT_TRUE(SkinPages::SavePng(picture, folder + L"\\" + name + L".png")) << name;
  };
  {
    ProductFrame frame(L"MainWnd.xml");
    ASSERT_TRUE(frame.Open());
    static_cast<SkinUI::CProgressUI*>(frame.Find(L"installPrg"))->SetValue(42);
    frame.Find(L"progressLb")->SetText(L"正在安装中:42%，请稍候...");
    frame.Find(L"installDirEdit")->SetText(L"C:\\Program Files (x86)\\Parlomind");
    for (int page = 0; page < 4; ++page) {
      SkinPages::ShowMainPage(frame, page);
      WindowsTest::PumpFor(50);
      frame.Repaint();
      take(frame, L"page" + std::to_wstring(page));
    }
  }
  for (const PromptSkin& skin : kPrompts) {
    ProductFrame prompt(skin.file);
    ASSERT_TRUE(prompt.Open()) << skin.file;
    const std::wstring file(skin.file);
    take(prompt, file.substr(0, file.find(L'.')));
  }
  Gdiplus::GdiplusShutdown(token);
}

}  // namespace
