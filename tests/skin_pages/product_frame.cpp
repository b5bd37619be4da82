/*
 * Puts one skin file into a real CSkinFrame window for the tests. The constructor describes the
 * file, Open creates, centres and paints the window, and Repaint forces layout and paint straight
 * away. CreateCustomControl supplies the sequence and combo classes the skin names. ShowMainPage
 * switches the main window's content page, title page, background and button visibility together
 * and then repaints.
 */
#include "tests/skin_pages/product_frame.h"

#include <cwchar>

#include "skinui/core/control.h"
#include "skinui/core/layouts.h"
#include "skinui/controls/combo.h"
#include "skinui/controls/sequence.h"

namespace SkinPages {

ProductFrame::ProductFrame(const wchar_t* skinFile) : CSkinFrame(DescribeSkinFile(skinFile)) {}

ProductFrame::~ProductFrame() = default;

bool ProductFrame::Open() {
  // The 10x10 size is only where the window starts; the tests find 600x400 after Open.
  if (!Create(nullptr, L"Parlomind", WS_POPUP | WS_VISIBLE | WS_MINIMIZEBOX, 0, 0, 0, 10, 10)) return false;
  CenterOnWorkArea();
  Repaint();
  return true;
}

void ProductFrame::Repaint() {
  // NeedUpdate marks the layout dirty, and UpdateWindow sends WM_PAINT at once, so when this
  // returns the offscreen bitmap holds the new picture.
  manager_.NeedUpdate();
  ::InvalidateRect(hwnd_, nullptr, FALSE);
  ::UpdateWindow(hwnd_);
}

SkinUI::CControlUI* ProductFrame::CreateCustomControl(const wchar_t* className) {
  // Class names are matched in any case. Any other name gives nullptr, which leaves the control to
  // whatever the base frame does with it.
  if (_wcsicmp(className, L"SequenceLabel") == 0) return new SkinUI::CSequenceLabelUI;
  if (_wcsicmp(className, L"SequenceButton") == 0) return new SkinUI::CSequenceButtonUI;
  if (_wcsicmp(className, L"Combo") == 0) return new SkinUI::CComboUI;
  return nullptr;
}

bool ProductFrame::RenderShadow(SkinUI::ShadowImage* out) const {
#if SKIN_PAGES_WITH_SHADOW
  return Shadow().Render(hwnd_, out);
#else
  // This build has no shadow component yet: pictures are taken without one.
  (void)out;
  return false;
#endif
}

bool ShadowsBuilt() { return SKIN_PAGES_WITH_SHADOW != 0; }

void EnableShadows() {
#if SKIN_PAGES_WITH_SHADOW
  SkinUI::CWindowShadow::Initialize(::GetModuleHandleW(nullptr));
#endif
}

void ShowMainPage(ProductFrame& frame, int page) {
  static const wchar_t* const kBackgrounds[] = {L"res\\mainWnd\\bg1.png", L"res\\mainWnd\\bg2.png",
                                                L"res\\mainWnd\\bg3.png", L"res\\mainWnd\\bg4.png"};
  auto* pages = static_cast<SkinUI::CTabLayoutUI*>(frame.Find(L"mainTabLt"));
  auto* titles = static_cast<SkinUI::CTabLayoutUI*>(frame.Find(L"titleTabLt"));
  // A page outside 0..3, or a skin without both tab layouts, changes nothing and does not repaint.
  if (!pages || !titles || page < 0 || page > 3) return;
  pages->SelectItem(page);
  // Page 2 keeps whatever title page was showing before.
  if (page != 2) titles->SelectItem(page == 3 ? 2 : 1);
  if (SkinUI::CControlUI* root = frame.Find(L"winCtn")) root->SetBkImage(kBackgrounds[page]);
  if (SkinUI::CControlUI* buttons = frame.Find(L"titleGrpCtn")) buttons->SetVisible(page != 2);
  if (SkinUI::CControlUI* back = frame.Find(L"backBtn")) back->SetVisible(page == 1);
  frame.Repaint();
}

}  // namespace SkinPages
