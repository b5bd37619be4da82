#include "app/prompt_window.h"

#include <utility>

#include "app/language_fonts.h"
#include "app/settings.h"
#include "app/ui_texts.h"
#include "skinui/core/control.h"
#include "skinui/core/ui_manager.h"

const CMessageBoxWnd::MapEntry CMessageBoxWnd::kEntries[2] = {
    CNotifyPump::Entry(L"click", L"", &CMessageBoxWnd::OnButtonClick),
    MapEntry{},
};
const CMessageBoxWnd::NotifyMap CMessageBoxWnd::kMap = {&CNotifyPump::kNotifyPumpMap, kEntries};

CMessageBoxWnd::CMessageBoxWnd(FrameDescription description) : CSkinFrame(std::move(description)) {}

CMessageBoxWnd::~CMessageBoxWnd() {
  // While this class's handlers still exist.
  if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
}

const CMessageBoxWnd::NotifyMap* CMessageBoxWnd::MessageMap() const { return &kMap; }

void CMessageBoxWnd::OnNotify(SkinUI::NotifyMsg& msg) { RouteNotify(msg); }

void CMessageBoxWnd::OnSkinReady() {
  CSkinFrame::OnSkinReady();
  // In the face of the language the main window speaks, once one is loaded.
  if (g_settings.language >= 0 && SkinUI::CUIManager::GetLanguageString(UiText::kPromptTitle))
    ApplyLanguageFonts(manager_, g_settings.language);
  okBtn_ = manager_.FindControl(L"okBtn");
  cancelBtn_ = manager_.FindControl(L"cancelBtn");
  textLbl_ = manager_.FindControl(L"textLbl");
  captionLbl_ = manager_.FindControl(L"captionLbl");
  // The default answer takes the focus, so that Return gives it at once and a
  // screen reader reads the question together with it. The window itself
  // takes the keyboard focus when it is shown.
  if (SkinUI::CControlUI* button = okBtn_ ? okBtn_ : cancelBtn_) manager_.SetFocus(button, false);
}

void CMessageBoxWnd::SetText(const wchar_t* text) {
  if (text && textLbl_) textLbl_->SetText(text);
}

void CMessageBoxWnd::SetCaption(const wchar_t* caption) {
  if (caption && captionLbl_) captionLbl_->SetText(caption);
}

void CMessageBoxWnd::OnButtonClick(SkinUI::NotifyMsg& msg) {
  const SkinUI::CUIString name = msg.sender ? msg.sender->GetName() : SkinUI::CUIString();
  if (name == L"okBtn") {
    result_ = kPromptOk;
    Close(1);
  } else if (name == L"cancelBtn") {
    result_ = kPromptCancel;
    Close(1);
  } else {
    CSkinFrame::OnButtonClick(msg);
    // Only a click that closes the prompt answers: a click on some other
    // button (a check box in the prompt, say) leaves the answer as it was.
    if (name == L"closebtn") result_ = kPromptClosed;
  }
}

int ShowPrompt(HWND owner, const FrameDescription& description, const wchar_t* text,
               const wchar_t* caption) {
  CMessageBoxWnd prompt(description);
  // Hidden until it is in its place: RunModal shows it there, and nobody
  // sees (or clicks) it where it was made.
  // Screen readers announce the prompt by this title.
  prompt.Create(owner, UiText::Get(UiText::kPromptTitle, L"消息框"), WS_OVERLAPPEDWINDOW, 0);
  prompt.SetText(text);
  prompt.SetCaption(caption);
  prompt.CenterOnWorkArea();
  prompt.RunModal();
  return prompt.GetResult();
}
