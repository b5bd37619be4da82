// The product skin in every interface language: each text the window and
// its prompts show fits its control, measured in the control's font as the
// toolkit measures it, and each character has a glyph in the font the text
// is really drawn in. A picture of the one-click page per language goes to
// test-output/languages for people to look at.
#include <windows.h>
// WIN32_LEAN_AND_MEAN leaves out what GDI+ needs from COM.
#include <objidl.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/language.h"
#include "app/language_fonts.h"
#include "app/language_table.h"
#include "app/main_window_progress.h"
#include "app/ui_texts.h"
#include "skinui/archive/archive_resource.h"
#include "skinui/controls/combo.h"
#include "skinui/controls/label.h"
#include "skinui/core/container.h"
#include "skinui/core/control.h"
#include "skinui/core/ui_manager.h"
#include "skinui/render/render_types.h"
#include "skinui/render/renderer.h"
#include "tests/skin_pages/picture.h"
#include "tests/skin_pages/product_frame.h"
#include "tests/skinui/window/window_fixture.h"
#include "utils/gdi.h"
#include "utils/text.h"

namespace {

using SkinPages::ProductFrame;
using SkinUI::CControlUI;
using SkinUI::CUIManager;

// Converts to UTF-8 so texts can go into gtest messages and std::string labels.
std::string Narrow(const std::wstring& text) { return Utils::ToNarrow(text, Utils::kUtf8CodePage); }

// The text as it is drawn: the control's raw text with CUIManager's language tokens replaced, so
// fitting is judged on what the user sees.
std::wstring Shown(const SkinUI::CUIString& text) { return CUIManager::ReplaceLanguageTokens(text.GetData()).GetData(); }

// A missing id gives an empty string rather than null, so callers can build a std::wstring and
// call c_str() without a check.
std::wstring Text(UiText::Id id) {
  const wchar_t* text = CUIManager::GetLanguageString(id);
  return text ? text : L"";
}

// Page 2 puts the widest progress line into its label through this, filling the format text for
// `id` with `percent`.
std::wstring Format(UiText::Id id, int percent) { return FormatProgressText(Text(id).c_str(), percent); }

// The visible controls below `control`, in tree order.
void CollectVisible(CControlUI* control, std::vector<CControlUI*>* out) {
  // A hidden control stops the walk, so everything below a hidden container is left out too.
  if (!control || !control->IsVisible()) return;
  out->push_back(control);
  // Only controls that answer the "Container" interface have children, so every other control ends
  // the recursion.
  if (auto* container = static_cast<SkinUI::CContainerUI*>(control->GetInterface(L"Container"))) {
    for (int i = 0; i < container->GetCount(); ++i) CollectVisible(container->GetItemAt(i), out);
  }
}

// Shared edges count as inside, so {0,0,600,400} lies inside {0,0,600,400}.
bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Where a text of a control does not fit: empty when it fits. One line is
// measured with the renderer's own measuring; a text that wraps is laid
// out by DrawText in the control's font over the room the control gives.
std::string Overflow(CUIManager& manager, CControlUI* control, const std::wstring& text) {
  // Only label-like controls carry a text style and padding. Anything else, and any empty text,
  // counts as fitting.
  auto* label = static_cast<SkinUI::CLabelUI*>(control->GetInterface(L"Label"));
  if (!label || text.empty()) return {};
  const RECT rc = control->GetPos();
  const RECT padding = label->GetTextPadding();
  // This is the room left after the text padding. When it comes out negative, every measured text
  // fails the check below.
  const int width = rc.right - rc.left - padding.left - padding.right;
  const int height = rc.bottom - rc.top - padding.top - padding.bottom;
  const UINT style = label->GetTextStyle();
  SIZE need = {};
  // For a wrapping label the width is fixed and only the height grows, so a text that wraps to
  // more lines than the control is tall fails on height.
  if ((style & DT_WORDBREAK) && !(style & DT_SINGLELINE)) {
    HDC dc = manager.GetPaintDC();
    // The paint DC must hold the label's font, or DrawText would measure in whatever font the DC
    // had before.
    const Utils::ScopedSelect font(dc, manager.GetFont(label->GetFont()));
    // The width is at least one pixel so the layout still runs for a collapsed control.
    // DT_CALCRECT grows the bottom to the laid-out height, and it widens the rectangle when one
    // word is longer than the line, which then shows up as need.cx > width.
    RECT calc = {0, 0, width > 0 ? width : 1, 0};
    ::DrawTextW(dc, text.c_str(), -1, &calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    need = {calc.right - calc.left, calc.bottom - calc.top};
  } else {
    // Single-line and non-wrapping text is measured as the renderer measures it, with the label's
    // own style flags.
    need = SkinUI::CRenderer::MeasureText(manager.GetPaintDC(), &manager, text.c_str(), label->GetFont(), style);
  }
  // Both sizes must fit. Example: a text needing 180x20 in room of 170x24 fails on width and
  // reports "needs 180x20, has 170x24".
  if (need.cx <= width && need.cy <= height) return {};
  return "\"" + Narrow(text) + "\" needs " + std::to_string(need.cx) + "x" + std::to_string(need.cy) + ", has " +
         std::to_string(width) + "x" + std::to_string(height);
}

// Every visible control of the window: its text fits, and the control lies
// within its parent and the window.
void ExpectAllFit(ProductFrame& frame, const std::string& where) {
  CUIManager& manager = frame.Manager();
  // Layout must run for the current page and texts before GetPos means anything.
  frame.Repaint();
  std::vector<CControlUI*> controls;
  CollectVisible(manager.GetRoot(), &controls);
  // The root's rectangle stands for the window's client area.
  const RECT window = manager.GetRoot()->GetPos();
  for (CControlUI* control : controls) {
    const std::string name = Narrow(control->GetName().GetData());
    if (control->GetInterface(L"Edit")) continue;  // a folder, not a text of ours
    const RECT rc = control->GetPos();
    // A control laid out to no width shows nothing, so there is nothing to check.
    if (rc.right <= rc.left) continue;
    EXPECT_TRUE(Inside(rc, window)) << where << ": " << name << " leaves the window";
    if (CControlUI* parent = control->GetParent()) {
      EXPECT_TRUE(Inside(rc, parent->GetPos())) << where << ": " << name << " leaves its parent";
    }
    // Any item of a combo may be the one shown, so each item text is measured in the combo's own
    // room; the combo's own text is not checked.
    if (auto* combo = static_cast<SkinUI::CComboUI*>(control->GetInterface(L"Combo"))) {
      for (int i = 0; i < combo->GetCount(); ++i) {
        const std::string overflow = Overflow(manager, control, combo->GetItemText(i).GetData());
        EXPECT_EQ("", overflow) << where << ": " << name;
      }
      continue;
    }
    const std::string overflow = Overflow(manager, control, Shown(control->GetText()));
    EXPECT_EQ("", overflow) << where << ": " << name;
  }
}

// Once per suite, this points CUIManager at the skin archive in this module and starts GDI+, which
// SavePng needs. Teardown shuts GDI+ down and drops the loaded texts so later suites start with
// none.
class LanguageLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CUIManager::SetInstance(::GetModuleHandleW(nullptr));
    CUIManager::SetResourceArchive7z(true);
    ASSERT_TRUE(SkinUI::InstallSkinArchiveResource(::GetModuleHandleW(nullptr), kSkinArchiveResourceId));
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
  }
  static void TearDownTestSuite() {
    Gdiplus::GdiplusShutdown(token_);
    CUIManager::RemoveAllLanguageStrings();
  }
  // The GDI+ token shared by every test of the suite; it is valid only between suite setup and
  // teardown.
  static ULONG_PTR token_;
};
ULONG_PTR LanguageLayout::token_ = 0;

TEST_F(LanguageLayout, EveryTextOfEveryLanguageFitsItsControl) {
  ProductFrame main(L"MainWnd.xml");
  ASSERT_TRUE(main.Open());
  // Languages are switched on one open window, so each check sees the layout redone for the new
  // texts.
  for (int language = 0; language < kLanguageCount; ++language) {
    const std::string code = Narrow(LanguageCode(language));
    ApplyLanguage(main.Manager(), language);
    // Any index other than `language` coming back is taken as the skin lacking that language's
    // texts, and the test stops there.
    ASSERT_EQ(language, LoadLanguage(language, L"")) << code << ": the skin has no texts for it";
    for (int page = 0; page < 4; ++page) {
      SkinPages::ShowMainPage(main, page);
      // The reminder is hidden at start. It is shown here only to be measured and hidden again
      // after the check, so later pages and languages start as the window does.
      if (page == 0) main.Find(L"tipLbl")->SetVisible(true);
      // The longest progress text: the slow one at 100 %.
      if (page == 2) main.Find(L"progressLb")->SetText(Format(UiText::kProgressFormatSlow, 100).c_str());
      ExpectAllFit(main, code + " page " + std::to_string(page));
      if (page == 0) main.Find(L"tipLbl")->SetVisible(false);
    }
    // The prompts, with every text the main window gives them.
    struct Prompt {
      // Each prompt skin with the texts the main window can put in its text label and the caption
      // that goes with them.
      const wchar_t* skin;
      std::vector<UiText::Id> texts;
      UiText::Id caption;
    } prompts[] = {
        {L"MessageBox1Wnd.xml", {UiText::kProductRunning}, UiText::kCaptionNotice},
        {L"MessageBox1Wnd.xml", {}, UiText::kCaptionMessage},
        {L"MessageBox2Wnd.xml",
         {UiText::kInvalidFolder, UiText::kLowDiskSpace, UiText::kNetworkPoorInstall, UiText::kInstallFailed},
         UiText::kCaptionNotice},
        {L"InstalledPathTipWnd.xml", {}, UiText::kCaptionNotice},
        {L"NetworkTipWnd.xml", {}, UiText::kCaptionNotice},
        {L"ExitTipWnd.xml", {}, UiText::kCaptionNotice},
    };
    for (const Prompt& p : prompts) {
      ProductFrame prompt(p.skin);
      ASSERT_TRUE(prompt.Open());
      // The prompt gets only the language's fonts here; its texts come from the language already
      // loaded above.
      ApplyLanguageFonts(prompt.Manager(), language);  // as every prompt does
      const std::string where = code + " " + Narrow(p.skin);
      // An entry with no texts checks the skin with the texts it carries; MessageBox1Wnd entries
      // without texts are passed over.
      if (p.texts.empty()) {
        if (p.skin == std::wstring(L"MessageBox1Wnd.xml")) continue;
        ExpectAllFit(prompt, where);
        continue;
      }
      // The caption is set once, then each text is checked separately, so a failure names the text
      // id that overflowed.
      prompt.Find(L"captionLbl")->SetText(Text(p.caption).c_str());
      for (UiText::Id id : p.texts) {
        prompt.Find(L"textLbl")->SetText(Text(id).c_str());
        ExpectAllFit(prompt, where + " text " + std::to_string(id));
      }
    }
  }
}

TEST_F(LanguageLayout, EveryCharacterHasAGlyphInTheFontItIsDrawnIn) {
  ProductFrame main(L"MainWnd.xml");
  ASSERT_TRUE(main.Open());
  CUIManager& manager = main.Manager();
  // Font slots that resolve to this default entry, other than slot 0, are skipped, so the default
  // font is checked once per language and not once per slot.
  const SkinUI::FontEntry* fallback = manager.GetDefaultFontInfo();
  for (int language = 0; language < kLanguageCount; ++language) {
    const std::string code = Narrow(LanguageCode(language));
    ApplyLanguage(manager, language);
    std::vector<std::wstring> texts;
    // Every text of the language with an id below 1000; ids without a text give null and are
    // passed over.
    for (int id = 0; id < 1000; ++id) {
      if (const wchar_t* text = CUIManager::GetLanguageString(id)) texts.push_back(text);
    }
    // More than 40 texts shows that the language's table actually loaded.
    ASSERT_GT(texts.size(), 40u) << code;
    for (int font = 0; font < 16; ++font) {
      const SkinUI::FontEntry* entry = manager.GetFontInfo(font);
      if (font > 0 && entry == fallback) continue;
      HDC dc = manager.GetPaintDC();
      const Utils::ScopedSelect selected(dc, manager.GetFont(font));
      wchar_t face[LF_FACESIZE] = {};
      ::GetTextFaceW(dc, LF_FACESIZE, face);
      for (const std::wstring& text : texts) {
        std::vector<WORD> glyphs(text.size());
        // With GGI_MARK_NONEXISTING_GLYPHS, each character the selected font lacks gets index
        // 0xFFFF, which the loop below looks for.
        ASSERT_NE(GDI_ERROR, ::GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                                GGI_MARK_NONEXISTING_GLYPHS));
        for (size_t i = 0; i < text.size(); ++i) {
          // Control characters such as \r and \n are not drawn, so a missing glyph for them does
          // not matter.
          if (text[i] < 0x20) continue;  // line breaks are not drawn
          EXPECT_NE(0xFFFF, glyphs[i]) << code << ": U+" << std::hex << static_cast<unsigned>(text[i]) << " of \""
                                       << Narrow(text) << "\" has no glyph in " << Narrow(face) << " (font " << std::dec
                                       << font << ")";
        }
      }
    }
  }
}

TEST_F(LanguageLayout, PicturesOfTheOneClickPage) {
  // The path is relative to the working directory. CreateDirectoryW failing because a folder
  // already exists is ignored.
  const std::wstring folder = L"..\\test-output\\languages";
  ::CreateDirectoryW(L"..\\test-output", nullptr);
  ::CreateDirectoryW(folder.c_str(), nullptr);
  ProductFrame main(L"MainWnd.xml");
  ASSERT_TRUE(main.Open());
  for (int language = 0; language < kLanguageCount; ++language) {
    ApplyLanguage(main.Manager(), language);
    // Selecting the language's own item puts its name in the combo, so the picture shows what a
    // user of that language would see.
    auto* combo = static_cast<SkinUI::CComboUI*>(main.Find(kLanguageComboName)->GetInterface(L"Combo"));
    combo->SelectItem(language, false, false);
    SkinPages::ShowMainPage(main, 0);
    main.Repaint();
    SkinPages::Picture picture;
    // The offscreen bitmap holds what the last Repaint drew; ReadBitmap makes every pixel opaque.
    ASSERT_TRUE(SkinPages::ReadBitmap(main.Manager().GetOffscreenBitmap(), &picture));
    // One file per language, named by its language code.
    const std::wstring path = folder + L"\\" + LanguageCode(language) + L".png";
    EXPECT_TRUE(SkinPages::SavePng(picture, path)) << Narrow(path);
  }
}

}  // namespace
