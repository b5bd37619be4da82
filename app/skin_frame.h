#pragma once
// The frame of the installer's own windows: a skinned window described by a
// FrameDescription (where its skin is, which class name it registers) that
// cannot be maximised and that Escape does not close. Its skin-ready step is
// also where the window's drop shadow is attached from the Window element's
// shadow attributes. A skin that cannot be built ends the process with exit
// code 1 after an error box: the installer has no other way to show anything.
#include <windows.h>

#include "skinui/window/window_impl.h"
#include "skinui/shadow/window_shadow.h"

// The installer's skins are the 7z archive among the program's resources
// under this id (type "ZIPRES").
constexpr WORD kSkinArchiveResourceId = 147;

// What a CSkinFrame is made from; the installer's windows take their skin from
// the archive resource 147 and name their class after the skin file.
struct FrameDescription {
  int skinSourceKind = SkinUI::kSkinFromResourceArchive;
  int skinResourceId = kSkinArchiveResourceId;
  SkinUI::CUIString skinFolder;
  SkinUI::CUIString skinFile;
  SkinUI::CUIString className;
};

// The description of an installer window: archive resource 147, no folder,
// the class named after the file up to its first '.' ("MainWnd.xml" ->
// "MainWnd").
FrameDescription DescribeSkinFile(const wchar_t* skinFile);

class CSkinFrame : public SkinUI::WindowImplBase {
 public:
  explicit CSkinFrame(FrameDescription description);
  ~CSkinFrame() override;

  // Escape is taken here with result 0; everything else as in the base.
  LRESULT FilterMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

  // The window's drop shadow; without showshadow="true" (or before
  // CWindowShadow::Initialize) it has no shadow window.
  const SkinUI::CWindowShadow& Shadow() const { return shadow_; }

 protected:
  const wchar_t* WindowClassName() const override;
  void OnSkinReady() override;
  SkinUI::CUIString SkinFolder() const override;
  SkinUI::CUIString SkinFile() const override;
  int SkinSourceKind() const override;
  const wchar_t* SkinResourceId() const override;
  [[noreturn]] void OnSkinLoadFailed() override;

 private:
  // The drop shadow as the skin's Window element asks: "showshadow" and the
  // "shadow..." attributes, kept by the manager as custom attributes.
  void AttachShadow();

  FrameDescription description_;
  SkinUI::CWindowShadow shadow_;
};
