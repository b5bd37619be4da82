#pragma once
// The numbers of the installer's interface texts in the text table, which
// "language.json" of the skin fills for the language in use (skin/texts/
// texts.tsv holds every text in every language; skins write "%{n}").
// The window passes these to its prompts and labels.
namespace UiText {

enum Id : int {
  kWindowTitle = 1,
  kProgressStart = 15,
  kProgressFormat = 16,
  kProgressFormatSlow = 17,
  kLanguage = 24,
  kCaptionNotice = 30,
  kCaptionMessage = 31,
  kProductRunning = 32,
  kInvalidFolder = 33,
  kNetworkPoorInstall = 34,
  kInstallFailed = 35,
  kChooseFolder = 36,
  kPromptTitle = 46,
  kLowDiskSpace = 104,
};

// The text of `id` in the language loaded last; `fallback` when the table
// has none (a skin without "language.json").
const wchar_t* Get(Id id, const wchar_t* fallback);

}  // namespace UiText
