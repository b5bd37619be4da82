#pragma once
// The product skin in real windows, as the installer shows it: the skin comes
// from this program's archive resource 147, frame-sequence controls are made
// as the main window makes them, and a main page is put up the way the main
// window switches pages.
#include <windows.h>

#include "app/skin_frame.h"
#include "skinui/shadow/window_shadow.h"

namespace SkinPages {

class ProductFrame : public CSkinFrame {
 public:
  // `skinFile` as the installer asks for it, e.g. "MainWnd.xml".
  explicit ProductFrame(const wchar_t* skinFile);
  ~ProductFrame() override;

  // Created as a visible popup, centred on the work area and painted once.
  bool Open();
  SkinUI::CControlUI* Find(const wchar_t* name) { return manager_.FindControl(name); }
  SkinUI::CUIManager& Manager() { return manager_; }
  // Paints everything now (layout included).
  void Repaint();

  SkinUI::CControlUI* CreateCustomControl(const wchar_t* className) override;

  // The shadow picture the frame's shadow would show now; false when the
  // frame has none (no shadow in this build, or the skin asks for none).
  bool RenderShadow(SkinUI::ShadowImage* out) const;
};

// Whether this build has the shadow component; when it has, the shadow
// window class is registered here once, as the installer does at start-up.
bool ShadowsBuilt();
void EnableShadows();

// What the main window shows on `page` of "mainTabLt": that page, the
// background bg1..bg4 of "winCtn", the title page (1 for pages 0 and 1,
// unchanged on 2, 2 on 3), the title buttons hidden on the progress page and
// the back button on the custom page only.
void ShowMainPage(ProductFrame& frame, int page);

}  // namespace SkinPages
