// Interface languages: the language tables, texts from "language.json" and
// what malformed files give, and the real main window over a skin that has a
// language list (language_skin/, this program's archive resource 147):
// choosing a language changes the texts and reaches the package, whose
// config.ini the next start reads back.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/install_location.h"
#include "app/language.h"
#include "app/language_table.h"
#include "app/settings.h"
#include "skinui/archive/archive_resource.h"
#include "skinui/controls/combo.h"
#include "skinui/controls/label.h"
#include "skinui/render/renderer.h"
#include "skinui/core/ui_manager.h"
#include "tests/main_window_rules/controller_fixture.h"
#include "tests/skinui/window/window_fixture.h"
#include "utils/text.h"

namespace ControllerTest {
namespace {

using SkinUI::CUIManager;
using WindowsTest::PumpFor;
using WindowsTest::PumpUntil;

const wchar_t* const kLanguageNames[kLanguageCount] = {
    L"Language", L"语言", L"語言",  L"Bahasa", L"Dil",  L"Sprache der Benutzeroberfläche", L"Langue",
    L"Idioma",   L"Idioma", L"言語", L"언어",   L"Język", L"Taal", L"Lingua"};

std::wstring Stored(int id) {
  const wchar_t* text = CUIManager::GetLanguageString(id);
  return text ? text : L"(none)";
}

std::string Narrow(const std::wstring& text) { return Utils::ToNarrow(text, Utils::kUtf8CodePage); }

// ---- Tables -----------------------------------------------------------------------------

TEST(LanguageTable, SystemLanguagesMapToTheInstallersLanguages) {
  struct Case {
    LANGID id;
    int index;
  } cases[] = {
      {0x0409, 0},  {0x0804, 1},  {0x1004, 1},  // Simplified Chinese: China, Singapore
      {0x0404, 2},  {0x0C04, 2},  {0x1404, 2},  // Traditional: Taiwan, Hong Kong, Macao
      {0x0421, 3},  {0x041F, 4},  {0x0407, 5},  {0x040C, 6},
      {0x040A, 7},  {0x080A, 7},  {0x2C0A, 7},  {0x500A, 7},  // every Spanish locale
      {0x540A, 7},  {0x000A, 7},  // and Spanish without a region the table names
      {0x0416, 8},  {0x0816, 8},  // Brazilian and European Portuguese
      {0x0411, 9},  {0x0412, 10}, {0x0415, 11}, {0x0413, 12}, {0x0813, 12}, {0x0410, 13},
      {0x0C07, 5},  {0x0807, 5},  {0x0C0C, 6},  {0x0810, 13},  // de-AT, de-CH, fr-CA, it-CH: the language
      {0x0809, 0},  {0x0419, 0},  {0x0000, 0},  {0xFFFF, 0},  // en-GB, Russian, nothing: English
  };
  for (const Case& c : cases) EXPECT_EQ(c.index, LanguageIndexForLangId(c.id)) << std::hex << c.id;
}

TEST(LanguageTable, CodesAndIndexesAgree) {
  for (int i = 0; i < kLanguageCount; ++i) {
    ASSERT_NE(nullptr, LanguageCode(i));
    EXPECT_EQ(i, LanguageIndexOfCode(LanguageCode(i)));
  }
  EXPECT_STREQ(L"ja-JP", LanguageCode(9));
  EXPECT_EQ(nullptr, LanguageCode(-1));
  EXPECT_EQ(nullptr, LanguageCode(kLanguageCount));
  for (const wchar_t* code : {L"", L"ja-jp", L"ja", L"ja-JP ", L"xx-XX"}) EXPECT_EQ(-1, LanguageIndexOfCode(code));
}

TEST(LanguageTable, ARequestSettlesOnAnIndex) {
  struct Case {
    int index;
    const wchar_t* code;
    int resolved;
  } cases[] = {
      {0, L"ja-JP", 9}, {5, L"zh-TW", 2},   {5, L"xx-XX", 5},  // an unknown code keeps the index
      {13, L"", 13},    {14, L"", 0},       {-1, L"", 0},      {-1, L"de-DE", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(c.resolved, ResolveLanguageIndex(c.index, c.code)) << c.index;
}

TEST(LanguageTable, TheStartLanguageIsTheCommandLinesThenTheEarlierInstallationsThenTheSystems) {
  struct Case {
    int commandLine;  // -1: no "-language"
    const wchar_t* installed;
    LANGID system;
    int index;
  } cases[] = {
      {9, L"de-DE", 0x0804, 9},    {1, L"", 0x0409, 1},      // the command line first
      {20, L"de-DE", 0x0804, 0},   {-5, L"", 0x0407, 0},     // a number outside the table: en-US
      {-1, L"ja-JP", 0x0407, 9},   {-1, L"zh-TW", 0x0409, 2},  // then the earlier installation
      {-1, L"xx-XX", 0x0407, 5},   {-1, L"ja-jp", 0x0C07, 5},  // a code it lacks: the system's
      {-1, L"", 0x0804, 1},        {-1, L"", 0x0C07, 5},     {-1, L"", 0x0419, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.index, StartLanguageIndex(c.commandLine, c.installed, c.system))
        << c.commandLine << " " << Narrow(c.installed) << " " << std::hex << c.system;
  }
}

// ---- language.json ------------------------------------------------------------------------

class LanguageTexts : public ::testing::Test {
 protected:
  void SetUp() override { CUIManager::RemoveAllLanguageStrings(); }
  void TearDown() override { CUIManager::RemoveAllLanguageStrings(); }
  static bool Store(const std::string& json, int index) { return StoreLanguageTexts(json.data(), json.size(), index); }
};

TEST_F(LanguageTexts, EachElementGivesOneNumberItsText) {
  const std::string json =
      u8R"([{"id": 104, "en-US": "Low disk", "ja-JP": "容量不足"},
            {"id": 7, "en-US": "Seven"},
            {"en-US": "no number"}])";
  ASSERT_TRUE(Store(json, 9));
  EXPECT_EQ(L"容量不足", Stored(104));
  EXPECT_EQ(L"", Stored(7)) << "no text in this language: the empty text";
  EXPECT_EQ(L"", Stored(0)) << "an element without a number is number 0";
  ASSERT_TRUE(Store(json, 0));
  EXPECT_EQ(L"Low disk", Stored(104));
  EXPECT_EQ(L"Seven", Stored(7));
  // An object works as the array does.
  ASSERT_TRUE(Store(u8R"({"a": {"id": 104, "en-US": "From an object"}})", 0));
  EXPECT_EQ(L"From an object", Stored(104));
}

TEST_F(LanguageTexts, MalformedFilesChangeNothing) {
  CUIManager::AddLanguageString(104, L"before");
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    const char* what;
    std::string json;
    int index;
    bool parsed;
  } cases[] = {
      {"not JSON", "this is not json", 0, false},
      {"cut short", u8R"([{"id": 104, "en-US": "af)", 0, false},
      {"nested deeper than the reader goes", deep, 0, false},
      {"an index outside the table", u8R"([{"id": 104, "en-US": "x"}])", 14, false},
      {"a bare number", "42", 0, true},
      {"text that is not a string", u8R"([{"id": 104, "en-US": 12}])", 0, true},
      {"text that is null", u8R"([{"id": 104, "en-US": null}])", 0, true},
      {"a number that is not an integer", u8R"([{"id": "104", "en-US": "x"}, {"id": 104.5, "en-US": "y"}])", 0, true},
      {"a number beyond int", u8R"([{"id": 4294967400, "en-US": "x"}])", 0, true},
      {"text that is not UTF-8", std::string("[{\"id\": 104, \"en-US\": \"\xC3\x28\xFF\"}]"), 0, true},
      {"an element that is not an object", u8R"([104, "en-US", [1, 2]])", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.parsed, Store(c.json, c.index));
    EXPECT_EQ(L"before", Stored(104));
  }
  EXPECT_FALSE(StoreLanguageTexts(nullptr, 0, 0));
}

// "language.json" as the skin holds it: read from plain files in a folder of
// this test's making, then the skin archive is put back.
class LanguageFile : public LanguageTexts {
 protected:
  void SetUp() override {
    LanguageTexts::SetUp();
    savedPath_ = CUIManager::GetResourcePath();
    CUIManager::SetResourceArchive(L"", false);
    CUIManager::SetResourcePath(folder_.Path().c_str());
  }
  void TearDown() override {
    CUIManager::SetResourcePath(savedPath_.c_str());
    SkinUI::InstallSkinArchiveResource(::GetModuleHandleW(nullptr), kSkinArchiveResourceId);
    LanguageTexts::TearDown();
  }
  TestSupport::TempDir folder_;
  std::wstring savedPath_;
};

TEST_F(LanguageFile, UnusableFilesLoadNothingAndSettleOnTheFirstLanguage) {
  const std::string good = u8R"([{"id": 104, "en-US": "Low disk", "ja-JP": "容量不足"}])";
  struct Case {
    const char* what;
    bool present;
    std::string bytes;
    int result;
    const wchar_t* text;
  } cases[] = {
      {"usable", true, good, 9, L"容量不足"},
      {"missing", false, "", 0, L"(none)"},
      {"empty", true, "", 0, L"(none)"},
      {"larger than 4 MiB", true, good + std::string(kLanguageFileMaxBytes, ' '), 0, L"(none)"},
      {"malformed: the index is still the one asked for", true, "[{\"id\": 104,", 9, L"(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUIManager::RemoveAllLanguageStrings();
    const std::wstring file = folder_.File(kLanguageFileName);
    ::DeleteFileW(file.c_str());
    if (c.present) {
      ASSERT_TRUE(TestSupport::WriteFileBytes(file, c.bytes));
    }
    EXPECT_EQ(c.result, LoadLanguage(0, L"ja-JP"));
    EXPECT_EQ(c.text, Stored(104));
  }
}

// ---- The window with a language list --------------------------------------------------------

class LanguageWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    CUIManager::RemoveAllLanguageStrings();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    CUIManager::RemoveAllLanguageStrings();
  }
  SkinUI::CComboUI* Combo() { return static_cast<SkinUI::CComboUI*>(Find(kLanguageComboName)->GetInterface(L"Combo")); }
  // The width a label is given for its text in the language now loaded.
  int FittedWidth(const wchar_t* name) {
    auto* label = static_cast<SkinUI::CLabelUI*>(Find(name)->GetInterface(L"Label"));
    CUIManager& manager = Window().GetManager();
    const SIZE size = SkinUI::CRenderer::MeasureText(manager.GetPaintDC(), &manager, label->GetText().GetData(),
                                                     label->GetFont(), label->GetTextStyle());
    return size.cx + label->GetTextPadding().left;
  }
  // The list opened with a click, then entry `index` clicked in it.
  void ChooseWithTheMouse(int index) {
    Click(kLanguageComboName);
    const HWND list = Combo()->GetListWindow();
    ASSERT_NE(nullptr, list) << "the click opened no list";
    RECT client = {};
    ::GetClientRect(list, &client);
    const int item = (client.bottom - 2) / Combo()->GetCount();
    const LPARAM at = MAKELPARAM(10, 1 + index * item + item / 2);
    ::PostMessageW(list, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(list, WM_LBUTTONUP, 0, at);
    WindowsTest::Drain();
    EXPECT_FALSE(Combo()->IsListOpen());
  }
  // A key as the window gets it: down and up, Alt held with `alt`.
  void Key(WPARAM key, bool alt = false) {
    const HWND hwnd = Window().GetHWND();
    const LPARAM altBit = alt ? (1 << 29) : 0;
    ::PostMessageW(hwnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1 | altBit);
    ::PostMessageW(hwnd, alt ? WM_SYSKEYUP : WM_KEYUP, key, 1 | altBit | (3u << 30));
    WindowsTest::Drain();
  }
  // What the package does with "-inslang=": the language in its config.ini.
  void InstallAsThePackageWould() {
    ASSERT_FALSE(chain_->started.empty());
    const InstallJob& job = chain_->started.back();
    ASSERT_TRUE(::WritePrivateProfileStringW(L"Install", L"Language", job.language.c_str(),
                                             (job.installDir + L"\\config.ini").c_str()));
    Report(IST_CODE_SUCCESS);
  }
};

TEST_F(LanguageWindowTest, StartsInTheCommandLinesLanguage) {
  struct Case {
    int asked;  // -language; -1 for none
    int shown;
  } cases[] = {{9, 9}, {1, 1}, {-1, DefaultLanguageIndex()}, {20, 0}, {-5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    CUIManager::RemoveAllLanguageStrings();
    g_settings.language = c.asked;
    ASSERT_TRUE(Open());
    EXPECT_EQ(c.shown, Combo()->GetCurSel());
    EXPECT_EQ(c.shown, g_settings.language);
    EXPECT_EQ(kLanguageNames[c.shown], Stored(1));
    StartAfresh();
  }
}

TEST_F(LanguageWindowTest, ChoosingALanguageChangesTheTextsAndTheLabelsFit) {
  g_settings.language = 0;
  ASSERT_TRUE(Open());
  EXPECT_EQ(L"Install to", Stored(2));
  EXPECT_EQ(FittedWidth(L"lbLanguage"), Find(L"lbLanguage")->GetFixedWidth());
  const int englishWidth = Find(L"lbLanguage")->GetFixedWidth();

  Combo()->SelectItem(5);  // Deutsch, as the list's own keys and clicks choose
  PumpFor(50);
  EXPECT_EQ(5, g_settings.language);
  EXPECT_EQ(L"Sprache der Benutzeroberfläche", Stored(1));
  EXPECT_EQ(L"Installieren nach", Stored(2));
  EXPECT_EQ(L"Zurück", Stored(3));
  EXPECT_EQ(L"Zu wenig Speicherplatz", Stored(104));
  EXPECT_EQ(L"Fünf", Stored(5));
  EXPECT_EQ(L"(none)", Stored(6)) << "a number that is not an integer is skipped";
  for (const wchar_t* label : {L"lbLanguage", L"lbInstallPath", L"backBtn"}) {
    EXPECT_EQ(FittedWidth(label), Find(label)->GetFixedWidth()) << Narrow(label);
  }
  EXPECT_GT(Find(L"lbLanguage")->GetFixedWidth(), englishWidth) << "the longer German text gets room";

  // A text that is not a string leaves its number as the last language had it.
  Combo()->SelectItem(0);
  PumpFor(50);
  EXPECT_EQ(L"Language", Stored(1));
  EXPECT_EQ(L"Fünf", Stored(5));

  // A click opens the list, a click on an entry takes it.
  ChooseWithTheMouse(1);
  EXPECT_EQ(1, Combo()->GetCurSel());
  EXPECT_EQ(1, g_settings.language);
  EXPECT_EQ(L"语言", Stored(1));
  EXPECT_EQ(L"返回", Stored(3));
  ChooseWithTheMouse(2);
  EXPECT_EQ(2, g_settings.language);
  EXPECT_EQ(L"語言", Stored(1));
  EXPECT_EQ(L"", Stored(3)) << "a number the language has no text for is emptied";
}

TEST_F(LanguageWindowTest, TheChosenLanguageReachesThePackageAndComesBackOnTheNextStart) {
  g_settings.language = 0;
  ASSERT_TRUE(Open());
  Combo()->SelectItem(9);
  PumpFor(50);
  InstallFromPageZero();
  EXPECT_EQ(L"ja-JP", chain_->started[0].language);
  InstallAsThePackageWould();
  ASSERT_EQ(kPageFinished, Page());
  const std::wstring folder = chain_->started[0].installDir;
  window_.reset();

  // The next start: a new process that was given no language.
  CUIManager::RemoveAllLanguageStrings();
  g_settings.language = -1;
  world_->answers = {kPromptOk};  // "安装最新版本"
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Window().PreviousInstallPresent());
  EXPECT_EQ(9, Combo()->GetCurSel());
  EXPECT_EQ(9, g_settings.language);
  EXPECT_EQ(L"言語", Stored(1));
  ASSERT_TRUE(PumpUntil([this] { return chain_->started.size() == 2; }));
  EXPECT_EQ(folder, chain_->started[1].installDir);
  EXPECT_EQ(L"ja-JP", chain_->started[1].language);
}

// An entry of the list that the installer's table lacks: the texts fall
// back to the first language and the package is told none.
TEST_F(LanguageWindowTest, AnEntryOutsideTheTableGivesThePackageNoLanguage) {
  g_settings.language = 5;
  ASSERT_TRUE(Open());
  ASSERT_EQ(kLanguageCount + 1, Combo()->GetCount());
  Combo()->SelectItem(kLanguageCount);
  PumpFor(50);
  EXPECT_EQ(0, g_settings.language);
  EXPECT_EQ(L"Language", Stored(1));
  InstallFromPageZero();
  EXPECT_EQ(L"", chain_->started[0].language);
}

TEST_F(LanguageWindowTest, AnEarlierInstallationsConfigIniPreselectsItsLanguage) {
  const std::wstring earlier = temp_.File(L"Earlier");
  struct Case {
    const char* what;
    const char* configIni;  // null: no file
    int index;
  } cases[] = {
      {"ja-JP", "[Install]\r\nLanguage=ja-JP\r\n", 9},
      {"spaces around the value", "[Install]\r\nLanguage =  zh-TW  \r\n", 2},
      {"an unknown code", "[Install]\r\nLanguage=xx-XX\r\n", -1},  // -1: the system's language
      {"lower case", "[Install]\r\nLanguage=ja-jp\r\n", -1},
      {"no key", "[Install]\r\nOther=1\r\n", -1},
      {"an empty file", "", -1},
      {"binary rubbish", "\xFF\xFE\x00[\x01\x02=\n\n\x7F", -1},
      {"a value longer than the buffer", nullptr, -1},
      {"no file", nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterEarlierInstall(earlier);
    const std::wstring config = earlier + L"\\config.ini";
    ::DeleteFileW(config.c_str());
    if (c.configIni) {
      ASSERT_TRUE(TestSupport::WriteFileBytes(config, c.configIni));
    } else if (std::string(c.what) == "a value longer than the buffer") {
      ASSERT_TRUE(TestSupport::WriteFileBytes(config, "[Install]\r\nLanguage=ja-JP" + std::string(5000, 'x') + "\r\n"));
    }
    g_settings.language = -1;  // no "-language": the earlier installation's comes before the system's
    world_->answers = {kPromptClosed};
    Open();
    PumpFor(50);
    const int index = c.index >= 0 ? c.index : DefaultLanguageIndex();
    EXPECT_EQ(index, g_settings.language);
    EXPECT_EQ(kLanguageNames[index], Stored(1));
    ASSERT_EQ(1u, world_->prompts.size());
    EXPECT_EQ(L"InstalledPathTipWnd.xml", world_->prompts[0].skin);
    StartAfresh();
  }
}

TEST_F(LanguageWindowTest, TheCommandLinesLanguageWinsOverTheEarlierInstallations) {
  const std::wstring earlier = temp_.File(L"Earlier");
  RegisterEarlierInstall(earlier);
  ASSERT_TRUE(TestSupport::WriteFileBytes(earlier + L"\\config.ini", "[Install]\r\nLanguage=ja-JP\r\n"));
  g_settings.language = 5;
  world_->answers = {kPromptClosed};
  Open();
  PumpFor(50);
  EXPECT_EQ(5, g_settings.language);
  EXPECT_EQ(kLanguageNames[5], Stored(1));
}

// The list drops down and is steered with the keys; Escape closes it
// without a change and does not close the window.
TEST_F(LanguageWindowTest, TheListDropsDownAndIsSteeredWithTheKeys) {
  g_settings.language = 0;
  ASSERT_TRUE(Open());
  Combo()->SetFocus();
  struct Step {
    const char* what;
    WPARAM key;
    bool alt;
    bool open;  // the list afterwards
    int hot;    // its marked entry, -1 when closed
    int shown;  // the list's entry, and the language
  } steps[] = {
      {"Down while closed: the next entry at once", VK_DOWN, false, false, -1, 1},
      {"Up while closed: the previous one", VK_UP, false, false, -1, 0},
      {"Alt+Down opens on the shown entry", VK_DOWN, true, true, 0, 0},
      {"Down marks the next", VK_DOWN, false, true, 1, 0},
      {"and the next", VK_DOWN, false, true, 2, 0},
      {"Escape closes without a change", VK_ESCAPE, false, false, -1, 0},
      {"F4 opens", VK_F4, false, true, 0, 0},
      {"End marks the last", VK_END, false, true, kLanguageCount, 0},
      {"Up marks the one before", VK_UP, false, true, kLanguageCount - 1, 0},
      {"Return takes it", VK_RETURN, false, false, -1, kLanguageCount - 1},
      {"Space opens", VK_SPACE, false, true, kLanguageCount - 1, kLanguageCount - 1},
      {"Home marks the first", VK_HOME, false, true, 0, kLanguageCount - 1},
      {"Alt+Up takes it", VK_UP, true, false, -1, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Key(step.key, step.alt);
    ASSERT_TRUE(Alive()) << "the window closed";
    EXPECT_EQ(step.open, Combo()->IsListOpen());
    EXPECT_EQ(step.hot, Combo()->GetListHot());
    EXPECT_EQ(step.shown, Combo()->GetCurSel());
    EXPECT_EQ(step.shown, g_settings.language);
    EXPECT_EQ(kLanguageNames[step.shown], Stored(1));
  }
}

// The list opens under a pointer that stays where it was: the mouse move the
// system sends for that does not mark the entry under it, or the keys would
// steer from the wrong entry.
TEST_F(LanguageWindowTest, APointerThatStaysStillDoesNotMoveTheMark) {
  g_settings.language = 0;
  ASSERT_TRUE(Open());
  Combo()->SetFocus();
  // The pointer where the fourth entry will be: opened once to learn where.
  Key(VK_DOWN, true);
  const HWND first = Combo()->GetListWindow();
  ASSERT_NE(nullptr, first);
  RECT client = {};
  ::GetClientRect(first, &client);
  const int item = (client.bottom - 2) / Combo()->GetCount();
  POINT fourth = {10, 1 + 3 * item + item / 2};
  ::ClientToScreen(first, &fourth);
  Key(VK_ESCAPE);
  ASSERT_TRUE(::SetCursorPos(fourth.x, fourth.y));
  POINT pointer = {};
  ASSERT_TRUE(::GetCursorPos(&pointer));
  ASSERT_EQ(fourth.x, pointer.x);
  ASSERT_EQ(fourth.y, pointer.y);

  Key(VK_DOWN, true);
  const HWND list = Combo()->GetListWindow();
  ASSERT_NE(nullptr, list);
  POINT still = pointer;
  ::ScreenToClient(list, &still);
  ::PostMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(still.x, still.y));
  WindowsTest::Drain();
  EXPECT_EQ(0, Combo()->GetListHot()) << "a pointer that did not move marked an entry";
  Key(VK_DOWN);
  EXPECT_EQ(1, Combo()->GetListHot());
  // A real move marks the entry under the pointer.
  ::PostMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(still.x, still.y - item));
  WindowsTest::Drain();
  EXPECT_EQ(2, Combo()->GetListHot());
  Key(VK_ESCAPE);
}

TEST_F(LanguageWindowTest, TheOpenListClosesWhenTheFocusOrThePageGoes) {
  g_settings.language = 0;
  ASSERT_TRUE(Open());
  Click(kLanguageComboName);
  ASSERT_TRUE(Combo()->IsListOpen());
  const HWND list = Combo()->GetListWindow();
  // A press outside its entries closes it, and nothing is chosen.
  ::PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-20, -20));
  WindowsTest::Drain();
  EXPECT_FALSE(Combo()->IsListOpen());
  EXPECT_FALSE(::IsWindow(list)) << "the list's window is gone";
  EXPECT_EQ(0, Combo()->GetCurSel());

  Click(kLanguageComboName);
  ASSERT_TRUE(Combo()->IsListOpen());
  Find(L"defaultInstallBtn")->SetFocus();
  EXPECT_FALSE(Combo()->IsListOpen()) << "another control took the focus";

  Click(kLanguageComboName);
  ASSERT_TRUE(Combo()->IsListOpen());
  Combo()->SetVisible(false);
  EXPECT_FALSE(Combo()->IsListOpen()) << "a hidden list has nothing to drop down from";
  EXPECT_EQ(0, g_settings.language);
}

}  // namespace
}  // namespace ControllerTest
