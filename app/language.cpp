#include "app/language.h"

#include <windows.h>

#include <json/json.h>

#include <exception>
#include <memory>
#include <vector>

#include "app/install_location.h"
#include "app/language_fonts.h"
#include "app/language_table.h"
#include "app/settings.h"
#include "skinui/controls/combo.h"
#include "skinui/core/control.h"
#include "skinui/controls/label.h"
#include "skinui/render/renderer.h"
#include "skinui/archive/skin_file.h"
#include "skinui/base/dpi_scale.h"
#include "skinui/core/ui_manager.h"
#include "utils/text.h"

namespace {

// Text of valid UTF-8 only: a broken sequence would come out as replacement
// characters in the window.
bool StrictUtf8ToWide(const std::string& text, std::wstring* out) {
  *out = Utils::ToWide(text.data(), text.size(), Utils::kUtf8CodePage, MB_ERR_INVALID_CHARS);
  // Only the empty text converts to nothing.
  return text.empty() || !out->empty();
}

struct LanguageText {
  int id = 0;
  std::wstring text;
};

// One element's number and text; false when the element is skipped.
bool ReadElement(const Json::Value& element, const std::string& member, LanguageText* out) {
  if (!element.isObject()) return false;
  static const char kId[] = "id";
  const Json::Value* id = element.find(kId, kId + 2);
  if (id && !id->isInt()) return false;
  out->id = id ? id->asInt() : 0;
  const Json::Value* text = element.find(member.data(), member.data() + member.size());
  if (!text) {
    out->text.clear();
    return true;
  }
  return text->isString() && StrictUtf8ToWide(text->asString(), &out->text);
}

SkinUI::CLabelUI* AsLabel(SkinUI::CControlUI* control) {
  return control ? static_cast<SkinUI::CLabelUI*>(control->GetInterface(L"Label")) : nullptr;
}

SkinUI::CComboUI* LanguageCombo(SkinUI::CUIManager& manager) {
  SkinUI::CControlUI* control = manager.FindControl(kLanguageComboName);
  return control ? static_cast<SkinUI::CComboUI*>(control->GetInterface(L"Combo")) : nullptr;
}

void RequestLayout(SkinUI::CUIManager& manager) {
  if (SkinUI::CControlUI* root = manager.GetRoot()) root->NeedUpdate();
}

}  // namespace

int ResolveLanguageIndex(int index, const std::wstring& code) {
  if (!code.empty()) {
    const int found = LanguageIndexOfCode(code);
    return found >= 0 ? found : index;
  }
  return LanguageCode(index) ? index : 0;
}

bool StoreLanguageTexts(const char* json, size_t size, int index) {
  const wchar_t* code = LanguageCode(index);
  if (!json || !code) return false;
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  try {
    // jsoncpp throws rather than answers for some inputs (nesting beyond its
    // stack limit): those are malformed too.
    if (!reader->parse(json, json + size, &root, &errors)) return false;
  } catch (const std::exception&) {
    return false;
  }
  if (!root.isArray() && !root.isObject()) return true;
  const std::string member = Utils::ToNarrow(code, Utils::kUtf8CodePage);
  // Read every element first, so that an element jsoncpp refuses to read
  // part-way cannot leave half a language behind.
  std::vector<LanguageText> texts;
  try {
    for (const Json::Value& element : root) {
      LanguageText text;
      if (ReadElement(element, member, &text)) texts.push_back(std::move(text));
    }
  } catch (const std::exception&) {
    return false;
  }
  for (const LanguageText& text : texts) SkinUI::CUIManager::AddLanguageString(text.id, text.text.c_str());
  return true;
}

int LoadLanguage(int index, const std::wstring& code) {
  std::vector<unsigned char> bytes;
  if (SkinUI::ReadSkinFile(kLanguageFileName, kLanguageFileMaxBytes, bytes) != SkinUI::SkinFileStatus::Ok) return 0;
  const int resolved = ResolveLanguageIndex(index, code);
  StoreLanguageTexts(reinterpret_cast<const char*>(bytes.data()), bytes.size(), resolved);
  return resolved;
}

void ApplyLanguage(SkinUI::CUIManager& manager, int index) {
  const int resolved = LoadLanguage(index, L"");
  // Each script in the face its users expect, before anything is measured.
  ApplyLanguageFonts(manager, resolved);
  RequestLayout(manager);
  FitLabelsToTheirTexts(manager);
  g_settings.language = resolved;
}

void FitLabelsToTheirTexts(SkinUI::CUIManager& manager) {
  // These controls are as wide as their text; one without a text (an icon
  // button) keeps its width.
  for (const wchar_t* name : {L"lbLanguage", L"lbInstallPath", L"backBtn", L"treatyCb", L"treatyBtn"}) {
    SkinUI::CLabelUI* label = AsLabel(manager.FindControl(name));
    if (!label || label->GetText().IsEmpty()) continue;
    const SkinUI::CUIString text = label->GetText();
    const SIZE size = SkinUI::CRenderer::MeasureText(manager.GetPaintDC(), &manager, text.GetData(),
                                                     label->GetFont(), label->GetTextStyle());
    // Measured in pixels at the window's scale; widths are kept at 96 DPI.
    label->SetFixedWidth(SkinUI::UnscaleByDpi(size.cx + label->GetTextPadding().left, manager.GetDpi()));
  }
}

int StartLanguageIndex(int commandLineIndex, const std::wstring& installedCode, LANGID systemLanguage) {
  if (commandLineIndex != -1) return LanguageCode(commandLineIndex) ? commandLineIndex : 0;
  const int installed = installedCode.empty() ? -1 : LanguageIndexOfCode(installedCode);
  if (installed >= 0) return installed;
  return LanguageIndexForLangId(systemLanguage);
}

std::wstring InstalledLanguageCode(const std::wstring& folder) {
  if (folder.empty()) return {};
  const std::wstring config = JoinPath(folder, L"config.ini");
  if (!FileExists(config)) return {};
  wchar_t buffer[MAX_PATH] = {};
  ::GetPrivateProfileStringW(L"Install", L"Language", L"", buffer, MAX_PATH, config.c_str());
  return buffer;
}

void InitLanguageList(SkinUI::CUIManager& manager, const std::wstring& earlierInstallFolder) {
  SkinUI::CComboUI* combo = LanguageCombo(manager);
  if (!combo) return;
  const int index =
      StartLanguageIndex(g_settings.language, InstalledLanguageCode(earlierInstallFolder), ::GetUserDefaultUILanguage());
  // Without "itemselect": the window would apply the language on it, and it
  // is applied right below in any case.
  combo->SelectItem(index, false, false);
  ApplyLanguage(manager, index);
  // A language outside the list settles on another index; the list shows
  // the one in use.
  if (combo->GetCurSel() != g_settings.language) combo->SelectItem(g_settings.language, false, false);
}

int InstalledLanguageIndex(SkinUI::CUIManager& manager, const std::wstring& folder) {
  std::wstring code;
  const std::wstring config = JoinPath(folder, L"config.ini");
  if (FileExists(config)) {
    wchar_t buffer[MAX_PATH] = {};
    ::GetPrivateProfileStringW(L"Install", L"Language", L"en-US", buffer, MAX_PATH, config.c_str());
    code = buffer;
  }
  const int index = LoadLanguage(0, code);
  RequestLayout(manager);
  return index;
}

std::wstring PackageLanguageCode(SkinUI::CUIManager& manager) {
  SkinUI::CComboUI* combo = LanguageCombo(manager);
  if (!combo) return {};
  const wchar_t* code = LanguageCode(combo->GetCurSel());
  return code ? code : L"";
}
