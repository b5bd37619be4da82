// The language the real main window starts in, over the product skin, when
// it is given none: CTest runs this program once per case with the system
// language in LANG (Wine takes the user interface language from it) and the
// language expected in PARLOMIND_EXPECTED_LANGUAGE; with
// PARLOMIND_EARLIER_LANGUAGE an earlier installation recorded that one in
// its config.ini.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/language.h"
#include "app/language_table.h"
#include "app/settings.h"
#include "skinui/controls/combo.h"
#include "skinui/core/ui_manager.h"
#include "tests/main_window_rules/controller_fixture.h"
#include "tests/skinui/window/window_fixture.h"
#include "utils/text.h"

namespace ControllerTest {
namespace {

std::wstring Environment(const wchar_t* name) {
  wchar_t value[64] = {};
  const DWORD n = ::GetEnvironmentVariableW(name, value, 64);
  return n > 0 && n < 64 ? value : L"";
}

// The one-click button's text in the languages of the cases.
const std::map<std::wstring, std::wstring> kInstallNow = {
    {L"en-US", L"Install now"},       {L"zh-CN", L"立即安装"}, {L"zh-TW", L"立即安裝"},
    {L"de-DE", L"Jetzt installieren"}, {L"ja-JP", L"今すぐインストール"}, {L"pt-PT", L"Instalar agora"},
};

TEST_F(MainWindowTest, StartsInTheSystemsUserInterfaceLanguage) {
  const std::wstring expected = Environment(L"PARLOMIND_EXPECTED_LANGUAGE");
  ASSERT_EQ(1u, kInstallNow.count(expected)) << "PARLOMIND_EXPECTED_LANGUAGE names no case";
  const std::wstring earlier = Environment(L"PARLOMIND_EARLIER_LANGUAGE");
  if (!earlier.empty()) {
    const std::wstring folder = temp_.File(L"Earlier");
    RegisterEarlierInstall(folder);
    ASSERT_TRUE(::WritePrivateProfileStringW(L"Install", L"Language", earlier.c_str(), (folder + L"\\config.ini").c_str()));
    world_->answers = {kPromptClosed};
  }
  g_settings.language = -1;  // no "-language"
  SkinUI::CUIManager::RemoveAllLanguageStrings();
  ASSERT_TRUE(Open() || !earlier.empty());
  SCOPED_TRACE(testing::Message() << "user interface language 0x" << std::hex << ::GetUserDefaultUILanguage());
  EXPECT_EQ(LanguageIndexOfCode(expected), g_settings.language);
  if (Alive()) {
    auto* combo = static_cast<SkinUI::CComboUI*>(Find(L"languageCombo")->GetInterface(L"Combo"));
    EXPECT_EQ(LanguageIndexOfCode(expected), combo->GetCurSel());
    EXPECT_EQ(kInstallNow.at(expected),
              SkinUI::CUIManager::ReplaceLanguageTokens(Find(L"defaultInstallBtn")->GetText().GetData()).GetData());
  }
  if (!earlier.empty()) {
    ASSERT_EQ(1u, world_->prompts.size());
    EXPECT_EQ(L"InstalledPathTipWnd.xml", world_->prompts[0].skin);
  }
}

}  // namespace
}  // namespace ControllerTest
