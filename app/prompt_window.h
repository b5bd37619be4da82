#pragma once
// The installer's prompts: small skinned modal windows that put one question
// or message to the user. ShowPrompt is the only way to ask; the caller
// decides what the answer means.
//
// Answers: kPromptOk ("okBtn"), kPromptCancel ("cancelBtn", and any close
// without a button, such as Alt+F4), kPromptClosed (the prompt's own close
// button, "closebtn").
#include <windows.h>

#include "app/skin_frame.h"

enum PromptAnswer : int { kPromptOk = 0, kPromptCancel = 1, kPromptClosed = 2 };

class CMessageBoxWnd : public CSkinFrame {
 public:
  explicit CMessageBoxWnd(FrameDescription description);
  ~CMessageBoxWnd() override;

  int GetResult() const { return result_; }
  // Replace the skin's placeholder texts; a missing label keeps the skin's.
  void SetText(const wchar_t* text);
  void SetCaption(const wchar_t* caption);

  const NotifyMap* MessageMap() const override;
  void OnNotify(SkinUI::NotifyMsg& msg) override;

 protected:
  void OnSkinReady() override;
  void OnButtonClick(SkinUI::NotifyMsg& msg) override;

 private:
  static const MapEntry kEntries[2];
  static const NotifyMap kMap;

  int result_ = kPromptCancel;
  SkinUI::CControlUI* okBtn_ = nullptr;
  SkinUI::CControlUI* cancelBtn_ = nullptr;
  SkinUI::CControlUI* textLbl_ = nullptr;
  SkinUI::CControlUI* captionLbl_ = nullptr;
};

// Shows the prompt skin of `description` over `owner` (disabled meanwhile),
// with `text` and `caption` in place of the skin's when given, and waits for
// the answer.
int ShowPrompt(HWND owner, const FrameDescription& description, const wchar_t* text = nullptr,
               const wchar_t* caption = nullptr);
