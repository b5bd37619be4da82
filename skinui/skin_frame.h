#pragma once
// The frame of the installer's own windows: a skinned window described by a
// FrameDescription (where its skin is, which class name it registers) that
// cannot be maximised and that Escape does not close. Its skin-ready step is
// also where the window's drop shadow is attached from the Window element's
// shadow attributes.
#include "skinui/window_impl.h"
#include "skinui/window_shadow.h"

namespace SkinUI {

class CSkinFrame : public WindowImplBase {
 public:
  explicit CSkinFrame(FrameDescription description);
  ~CSkinFrame() override;

  // Escape is taken here with result 0; everything else as in the base.
  LRESULT FilterMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

  // The window's drop shadow; without showshadow="true" (or before
  // CWindowShadow::Initialize) it has no shadow window.
  const CWindowShadow& Shadow() const { return shadow_; }

 protected:
  const wchar_t* WindowClassName() const override;
  void OnSkinReady() override;
  CUIString SkinFolder() const override;
  CUIString SkinFile() const override;
  int SkinSourceKind() const override;
  const wchar_t* SkinResourceId() const override;

 private:
  // The drop shadow as the skin's Window element asks: "showshadow" and the
  // "shadow..." attributes, kept by the manager as custom attributes.
  void AttachShadow();

  FrameDescription description_;
  CWindowShadow shadow_;
};

}  // namespace SkinUI
