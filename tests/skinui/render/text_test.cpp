// Plain and markup text, compared with what DrawTextW itself draws into
// another canvas.
#include <gtest/gtest.h>

#include <string>

#include "guarded_buffer.h"
#include "render_fixture.h"
#include "skinui/render/renderer.h"
#include "skinui/core/ui_manager.h"
#include "skinui/base/ui_string.h"

namespace {

using RenderTest::Canvas;
using SkinUI::CRenderer;
using SkinUI::CUIString;

// A white background makes every drawn dark pixel count in CountOther.
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr int kFont = -1;  // the manager's default font

// One manager per test. Reference draws what is expected with DrawTextW, the same font, a
// transparent background and black, so the two canvases can be compared pixel by pixel.
class TextTest : public ::testing::Test {
 protected:
  // The reference: DrawTextW with the manager's default font in black.
  void Reference(Canvas& canvas, const wchar_t* text, const RECT& rc, UINT format) {
    Utils::ScopedSelect font(canvas.DC(), manager_.GetFont(kFont));
    SetBkMode(canvas.DC(), TRANSPARENT);
    SetTextColor(canvas.DC(), RGB(0, 0, 0));
    RECT area = rc;
    DrawTextW(canvas.DC(), text, -1, &area, format);
  }

  SkinUI::CUIManager manager_;
};

// DrawPlainText gets no DT_NOPREFIX yet must match the DT_NOPREFIX reference; the prefixed canvas
// shows the comparison can tell an underlined J from a drawn ampersand.
TEST_F(TextTest, PlainTextNeverTakesAnAmpersandAsPrefix) {
  const RECT rc = {0, 0, 120, 30};
  Canvas drawn(120, 30, kWhite), reference(120, 30, kWhite), prefixed(120, 30, kWhite);
  CRenderer::DrawPlainText(drawn.DC(), &manager_, rc, L"Tom&Jerry", 0xFF000000, kFont, DT_SINGLELINE | DT_VCENTER);
  Reference(reference, L"Tom&Jerry", rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  Reference(prefixed, L"Tom&Jerry", rc, DT_SINGLELINE | DT_VCENTER);
  EXPECT_EQ(drawn.CountDifferences(reference), 0);
  EXPECT_GT(drawn.CountDifferences(prefixed), 0) << "the comparison must tell the two apart";
  EXPECT_GT(drawn.CountOther(rc, kWhite), 0);
}

// A %{n} whose id is registered is replaced by its language string; an unknown id or an unclosed
// token is drawn as typed.
TEST_F(TextTest, LanguageTokensAreReplacedWhenKnown) {
  SkinUI::CUIManager::AddLanguageString(7, L"Seven");
  const RECT rc = {0, 0, 200, 20};
  struct Case {
    const wchar_t* text;
    const wchar_t* shown;
  } cases[] = {
      {L"x %{7} y", L"x Seven y"},
      {L"%{7}%{7}", L"SevenSeven"},
      {L"x %{999} y", L"x %{999} y"},
      {L"%{", L"%{"},
      {L"%{7", L"%{7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text);
    Canvas drawn(200, 20, kWhite), reference(200, 20, kWhite);
    CRenderer::DrawPlainText(drawn.DC(), &manager_, rc, c.text, 0xFF000000, kFont, DT_SINGLELINE);
    Reference(reference, c.shown, rc, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(drawn.CountDifferences(reference), 0);
  }
}

// DrawPlainText sets its own font, text colour and background mode and must put the caller's back
// afterwards.
TEST_F(TextTest, PlainTextRestoresTheDeviceContext) {
  Canvas canvas(60, 20, kWhite);
  HGDIOBJ font = GetCurrentObject(canvas.DC(), OBJ_FONT);
  SetTextColor(canvas.DC(), RGB(1, 2, 3));
  SetBkMode(canvas.DC(), OPAQUE);
  CRenderer::DrawPlainText(canvas.DC(), &manager_, {0, 0, 60, 20}, L"abc", 0xFFFF0000, kFont, 0);
  EXPECT_EQ(GetCurrentObject(canvas.DC(), OBJ_FONT), font);
  EXPECT_EQ(GetTextColor(canvas.DC()), RGB(1, 2, 3));
  EXPECT_EQ(GetBkMode(canvas.DC()), OPAQUE);
}

// Even with DT_WORDBREAK the size is the one-line extent of the replaced text, "a Eight b" of 9
// characters. No manager gives 0 x 0, and empty text gives width 0.
TEST_F(TextTest, MeasureTextMeasuresOneLineOfTheReplacedText) {
  SkinUI::CUIManager::AddLanguageString(8, L"Eight");
  Canvas canvas(10, 10, kWhite);
  const SIZE size = CRenderer::MeasureText(canvas.DC(), &manager_, L"a %{8} b", kFont, DT_WORDBREAK);
  SIZE expected = {};
  {
    Utils::ScopedSelect font(canvas.DC(), manager_.GetFont(kFont));
    GetTextExtentPoint32W(canvas.DC(), L"a Eight b", 9, &expected);
  }
  EXPECT_EQ(size.cx, expected.cx);
  EXPECT_EQ(size.cy, expected.cy);
  const SIZE none = CRenderer::MeasureText(canvas.DC(), nullptr, L"abc", kFont, 0);
  EXPECT_EQ(none.cx, 0);
  EXPECT_EQ(none.cy, 0);
  const SIZE empty = CRenderer::MeasureText(canvas.DC(), &manager_, L"", kFont, 0);
  EXPECT_EQ(empty.cx, 0);
}

// <{> and <}> give braces, {<} and {>} give angle brackets, and a < that opens no tag is drawn as
// it is.
TEST_F(TextTest, MarkupWithoutTagsDrawsLikeDrawText) {
  const RECT rc = {0, 0, 200, 20};
  struct Case {
    const wchar_t* markup;
    const wchar_t* shown;
  } cases[] = {
      {L"Hello world", L"Hello world"},
      {L"a<{>b<}>c{<}d{>}e", L"a{b}c<d>e"},
      {L"x<b", L"x<b"},
      {L"1 < 2 and {3}", L"1 < 2 and {3}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.markup);
    Canvas drawn(200, 20, kWhite), reference(200, 20, kWhite);
    RECT area = rc;
    int links = 0;
    CRenderer::DrawMarkupText(drawn.DC(), &manager_, area, c.markup, 0xFF000000, nullptr, nullptr, links, kFont,
                              DT_SINGLELINE);
    Reference(reference, c.shown, rc, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(drawn.CountDifferences(reference), 0);
  }
}

// With DT_CALCRECT the rect is only resized to the text: width from GetTextExtentPoint32W, height
// one tmHeight, and nothing is drawn.
TEST_F(TextTest, MarkupMeasuresWithCalcRect) {
  Canvas canvas(10, 10, kWhite);
  SIZE extent = {};
  TEXTMETRICW metrics = {};
  {
    Utils::ScopedSelect font(canvas.DC(), manager_.GetFont(kFont));
    GetTextExtentPoint32W(canvas.DC(), L"Hello", 5, &extent);
    GetTextMetricsW(canvas.DC(), &metrics);
  }
  RECT rc = {5, 5, 500, 500};
  int links = 0;
  CRenderer::DrawMarkupText(canvas.DC(), &manager_, rc, L"Hello", 0xFF000000, nullptr, nullptr, links, kFont,
                            DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(rc.right - rc.left, extent.cx);
  EXPECT_EQ(rc.bottom - rc.top, metrics.tmHeight);
  EXPECT_EQ(canvas.CountOther({0, 0, 10, 10}, kWhite), 0) << "measuring draws nothing";

  // <n> breaks the line, so two lines measure 2 * tmHeight from a top of 0.
  RECT two = {0, 0, 500, 500};
  CRenderer::DrawMarkupText(canvas.DC(), &manager_, two, L"Hello<n>Hello", 0xFF000000, nullptr, nullptr, links,
                            kFont, DT_CALCRECT);
  EXPECT_EQ(two.bottom, 2 * metrics.tmHeight);
  EXPECT_EQ(two.right, extent.cx);
}

// A window and Init let the manager handle the mouse move below. count goes in as the room in
// links and names and comes back as the links recorded, each with the rect and the name from its
// tag.
TEST_F(TextTest, LinksAreRecordedAndHoverChangesTheirColour) {
  manager_.SetDefaultLinkFontColor(0xFFFF0000);
  manager_.SetDefaultLinkHoverFontColor(0xFF00FF00);
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  manager_.Init(window);

  const RECT rc = {0, 0, 300, 40};
  RECT links[4] = {};
  CUIString names[4];
  int count = 4;
  Canvas canvas(300, 40, kWhite);
  RECT area = rc;
  CRenderer::DrawMarkupText(canvas.DC(), &manager_, area, L"go <a home>Home</a> or <a away>Away</a>", 0xFF000000,
                            links, names, count, kFont, DT_SINGLELINE);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(names[0], L"home");
  EXPECT_EQ(names[1], L"away");
  EXPECT_LT(links[0].right, links[1].left);
  EXPECT_GT(links[0].left, 0);
  EXPECT_GT(canvas.CountOther(links[0], kWhite), 0);
  const int red = links[0].right - links[0].left;
  EXPECT_GT(red, 0);
  // Alpha is masked off and only exact RGB matches count, so the tests ask only whether a colour
  // is present.
  auto count_color = [&](const RECT& r, DWORD rgb) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) n += (canvas.At(x, y) & 0xFFFFFF) == rgb;
    }
    return n;
  };
  EXPECT_GT(count_color(links[0], 0xFF0000), 0);
  EXPECT_EQ(count_color(links[0], 0x00FF00), 0);

  // The mouse moves over the first link; the next paint shows it hovered.
  LRESULT result = 0;
  // The midpoint of the first link's rect.
  const POINT inside = {(links[0].left + links[0].right) / 2, (links[0].top + links[0].bottom) / 2};
  manager_.MessageHandler(WM_MOUSEMOVE, 0, MAKELPARAM(inside.x, inside.y), result);
  canvas.Fill(kWhite);
  area = rc;
  // count was overwritten by the last call, so the room is given again.
  count = 4;
  CRenderer::DrawMarkupText(canvas.DC(), &manager_, area, L"go <a home>Home</a> or <a away>Away</a>", 0xFF000000,
                            links, names, count, kFont, DT_SINGLELINE);
  EXPECT_GT(count_color(links[0], 0x00FF00), 0);
  EXPECT_EQ(count_color(links[0], 0xFF0000), 0);
  EXPECT_GT(count_color(links[1], 0xFF0000), 0);

  // Room for one link only.
  count = 1;
  area = rc;
  CRenderer::DrawMarkupText(canvas.DC(), &manager_, area, L"<a a>1</a><a b>2</a>", 0xFF000000, links, names, count,
                            kFont, DT_SINGLELINE);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(names[0], L"a");
  DestroyWindow(window);
}

// Each text is copied, terminator included, into a GuardedBuffer and drawn from there in five
// styles; count must stay within 0..4 and the rect must not turn inverted.
TEST_F(TextTest, MalformedMarkupNeitherCrashesNorReadsPastTheText) {
  std::wstring deep;
  for (int i = 0; i < 500; ++i) deep += L"<b><i>";
  const std::wstring wide(3000, L'W');
  const wchar_t* cases[] = {
      L"<", L"{", L"<a", L"<a name", L"</a>", L"</b></b>", L"<b>", L"{b}x{/b", L"<i >", L"<i file='>",
      L"<i file='nothing.png' 0 -5>", L"<i nothing.png 99999999999 -99999999999>", L"<i res=''>", L"<f >",
      L"<f 99999999999>", L"<f Arial>x", L"<f Arial 99999 bold italic underline>x</f>", L"<x -100000>x",
      L"<x 2147483647>x", L"<y 99999999>x", L"<y -5>x", L"<c #zz>x", L"<c>x", L"<p 100000>x", L"<p -100000>x",
      L"<r><b></r>", L"<r>", L"<r>{/r}</r", L"<n><n><n>", L"\n\n\n", L"<v center>x<v top>y</v>",
      L"<s>sel</s>", L"<u>u</u>", L"<a><a><a>x</a>", L"<A>x</A>", L"<ab>x", L"<a\tx>", L"%{", L"%{1",
      L"%{99999999999999999999}", L"<{", L"<{}", L"{<", L"x<}", deep.c_str(), wide.c_str(),
  };
  Canvas canvas(60, 30, kWhite);
  RECT previous[4] = {};
  CUIString names[4];
  for (const wchar_t* text : cases) {
    SCOPED_TRACE(testing::Message() << std::wstring(text).substr(0, 40).c_str());
    const std::wstring copy(text);
    SkinTest::GuardedBuffer guarded(
        std::string(reinterpret_cast<const char*>(copy.c_str()), (copy.size() + 1) * sizeof(wchar_t)));
    const auto* placed = reinterpret_cast<const wchar_t*>(guarded.data());
    for (UINT style : {0u, static_cast<UINT>(DT_SINGLELINE), static_cast<UINT>(DT_SINGLELINE | DT_END_ELLIPSIS),
                       static_cast<UINT>(DT_CENTER | DT_VCENTER), static_cast<UINT>(DT_CALCRECT)}) {
      RECT rc = {0, 0, 60, 30};
      int count = 4;
      CRenderer::DrawMarkupText(canvas.DC(), &manager_, rc, placed, 0xFF000000, previous, names, count, kFont,
                                style);
      EXPECT_GE(count, 0);
      EXPECT_LE(count, 4);
      EXPECT_GE(rc.bottom, rc.top);
      EXPECT_GE(rc.right, rc.left);
    }
    CRenderer::DrawPlainText(canvas.DC(), &manager_, {0, 0, 60, 30}, placed, 0xFF000000, kFont, DT_WORDBREAK);
  }
}

// No manager gives count 0 and draws nothing; nor do a zero-width rect, null text or a null
// manager for plain text, so the canvas stays white.
TEST_F(TextTest, NothingWithoutTextManagerOrRoom) {
  Canvas canvas(20, 20, kWhite);
  RECT rc = {0, 0, 20, 20};
  int count = 3;
  CRenderer::DrawMarkupText(canvas.DC(), nullptr, rc, L"abc", 0xFF000000, nullptr, nullptr, count, kFont, 0);
  EXPECT_EQ(count, 0);
  RECT empty = {5, 5, 5, 20};
  CRenderer::DrawMarkupText(canvas.DC(), &manager_, empty, L"abc", 0xFF000000, nullptr, nullptr, count, kFont, 0);
  CRenderer::DrawPlainText(canvas.DC(), &manager_, rc, nullptr, 0xFF000000, kFont, 0);
  CRenderer::DrawPlainText(canvas.DC(), nullptr, rc, L"abc", 0xFF000000, kFont, 0);
  EXPECT_EQ(canvas.CountOther(rc, kWhite), 0);
}

}  // namespace
