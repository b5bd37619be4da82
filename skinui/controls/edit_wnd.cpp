/*
 * Implements the native edit that CEditUI lays over its text area. Init creates the window as a
 * child of the manager's paint window, with styles taken from the owner, and focuses it. From then
 * on ProcessMessage copies each text change into the owner, reports Return, and sends itself
 * WM_CLOSE when it loses the focus. AfterDestroy unregisters the window from the manager and calls
 * the owner, which deletes this object. For a layered manager the window also re-registers itself
 * for painting and blinks and draws its own caret.
 */
#include "skinui/controls/edit_wnd.h"

#include <string>

#include "skinui/controls/edit.h"
#include "skinui/render/render_types.h"
#include "skinui/render/renderer.h"
#include "skinui/core/ui_manager.h"

namespace SkinUI {
namespace {

// The reflected forms of the edit's notifications to its parent.
constexpr UINT kReflectedCommand = WM_COMMAND + CUIManager::kMsgReflectOffset;
constexpr UINT kReflectedColorEdit = WM_CTLCOLOREDIT + CUIManager::kMsgReflectOffset;
constexpr UINT kReflectedColorStatic = WM_CTLCOLORSTATIC + CUIManager::kMsgReflectOffset;

}  // namespace

CEditWnd::CEditWnd(CEditUI* owner) : owner_(owner), manager_(owner ? owner->GetManager() : nullptr) {}

CEditWnd::~CEditWnd() = default;

const wchar_t* CEditWnd::WindowClassName() const { return L"EditWnd"; }
const wchar_t* CEditWnd::SuperClassName() const { return L"Edit"; }

void CEditWnd::DetachOwner() { owner_ = nullptr; }

// Fails without an owner or manager, or when creation fails. The owner's horizontal alignment maps
// to exactly one ES_ style: DT_CENTER wins over DT_RIGHT, and neither gives ES_LEFT.
bool CEditWnd::Init() {
  if (!owner_ || !manager_) return false;
  const CUIRect rc = owner_->NativeEditRect();
  DWORD style = owner_->GetExtraStyle() | WS_CHILD | ES_AUTOHSCROLL;
  const UINT textStyle = owner_->GetTextStyle();
  if (textStyle & DT_CENTER) {
    style |= ES_CENTER;
  } else if (textStyle & DT_RIGHT) {
    style |= ES_RIGHT;
  } else {
    style |= ES_LEFT;
  }
  if (owner_->IsPasswordMode()) style |= ES_PASSWORD;
  // The style has no WS_VISIBLE, so the window stays hidden until its font, limit, text and
  // read-only state are set below.
  const HWND hwnd = Create(manager_->GetPaintWindow(), nullptr, style, 0, rc);
  if (!hwnd) return false;

  ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(manager_->GetFont(owner_->GetFont())), TRUE);
  ::SendMessageW(hwnd, EM_LIMITTEXT, static_cast<WPARAM>(owner_->GetMaxChar()), 0);
  if (owner_->IsPasswordMode()) ::SendMessageW(hwnd, EM_SETPASSWORDCHAR, owner_->GetPasswordChar(), 0);
  // Setting this text fires EN_CHANGE while initialized_ is still false, so OnTextChanged ignores
  // it and does not write it back to the owner.
  const CUIString text = owner_->GetText();
  ::SetWindowTextW(hwnd, text.GetData());
  ::SendMessageW(hwnd, EM_SETMODIFY, FALSE, 0);
  ::SendMessageW(hwnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
  ::EnableWindow(hwnd, owner_->IsEnabled() ? TRUE : FALSE);
  ::SendMessageW(hwnd, EM_SETREADONLY, owner_->IsReadOnly() ? TRUE : FALSE, 0);
  ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  ::SetFocus(hwnd);
  if (!::IsWindow(hwnd)) return false;  // the focus moved on at once and closed it
  // With autoSelAll_ the whole text is selected, and an empty text is given an end of 1 instead of
  // 0. Otherwise the caret goes to the end: for 5 characters, EM_SETSEL 5,5.
  const int length = text.GetLength();
  if (owner_->IsAutoSelAll()) {
    ::SendMessageW(hwnd, EM_SETSEL, 0, length > 0 ? length : 1);
  } else {
    ::SendMessageW(hwnd, EM_SETSEL, length, length);
  }
  // From here on changes are the user's; setting the text above was not.
  initialized_ = true;
  return true;
}

LRESULT CEditWnd::ProcessMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = hwnd_;
  switch (msg) {
    case WM_CREATE:
      if (manager_) {
        // On creation the window registers with the manager under its owner. A layered manager
        // also gets a timer at the system caret blink time, which WM_TIMER and WM_PRINT use to
        // draw the caret.
        manager_->AddNativeWindow(owner_, hwnd);
        if (manager_->IsLayered()) ::SetTimer(hwnd, kCaretTimer, ::GetCaretBlinkTime(), nullptr);
      }
      break;
    case WM_KILLFOCUS: {
      // The default handling runs first, and its result is kept in a local because closing
      // destroys this object. The focus loss is passed to the paint window unless the focus went
      // to that window itself.
      const LRESULT result = ::DefWindowProcW(hwnd, msg, wParam, lParam);
      const HWND paintWindow = manager_ ? manager_->GetPaintWindow() : nullptr;
      if (paintWindow && reinterpret_cast<HWND>(wParam) != paintWindow) {
        ::SendMessageW(paintWindow, WM_KILLFOCUS, wParam, lParam);
      }
      // The owner's destructor is already taking the window down.
      if (owner_ && ::IsWindow(hwnd)) ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
      // This object is gone now: touch nothing of it.
      return result;
    }
    case WM_PAINT:
      // For a layered manager, each paint registers the window with the manager again, just as
      // WM_CREATE did.
      if (manager_ && manager_->IsLayered()) manager_->AddNativeWindow(owner_, hwnd);
      break;
    case WM_KEYDOWN:
      // Return is reported as "return" and not passed to the system edit; other keys go on to it.
      if (wParam != VK_RETURN) break;
      if (manager_ && owner_) manager_->SendNotify(owner_, L"return");
      return 0;
    case WM_TIMER:
      // Only the caret timer is handled here. It flips caretShown_ and repaints, so WM_PRINT draws
      // the caret on every other tick.
      if (wParam != kCaretTimer) break;
      caretShown_ = !caretShown_;
      ::InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_PRINT: {
      const LRESULT result = CallPreviousProc(msg, wParam, lParam);
      if (manager_ && manager_->IsLayered() && owner_ && owner_->IsEnabled() && caretShown_) {
        // A layered window shows what the edit prints, so the caret is drawn
        // into the print: one pixel wide, the client area's height.
        RECT client = {};
        ::GetClientRect(hwnd, &client);
        POINT caret = {};
        ::GetCaretPos(&caret);
        RECT line = {caret.x, caret.y, caret.x + 1, caret.y + client.bottom - client.top};
        CRenderer::DrawLineSegment(reinterpret_cast<HDC>(wParam), line, 1, 0);
      }
      return result;
    }
    case kReflectedCommand:
      // EN_CHANGE copies the text into the owner, and EN_UPDATE only repaints the edit. Every
      // other reflected command is consumed with 0.
      if (HIWORD(wParam) == EN_CHANGE) return OnTextChanged();
      if (HIWORD(wParam) == EN_UPDATE) ::InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case kReflectedColorEdit:
    case kReflectedColorStatic:
      return OnControlColor(reinterpret_cast<HDC>(wParam));
    default:
      break;
  }
  return CallPreviousProc(msg, wParam, lParam);
}

LRESULT CEditWnd::OnTextChanged() {
  // Ignored until Init finishes. The buffer holds the length plus one terminator, and only the
  // copied count is kept (0 on failure). owner and manager are copied to locals because the
  // "textchanged" handlers may destroy this object; after the notify, only the locals and the
  // handle are used.
  if (!initialized_ || !owner_ || !manager_) return 0;
  const HWND hwnd = hwnd_;
  const int length = ::GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(hwnd, &text[0], length + 1);
  owner_->text_.Assign(text.c_str(), copied > 0 ? copied : 0);
  owner_->needEstimate_ = true;
  CEditUI* owner = owner_;
  CUIManager* manager = manager_;
  manager->NotifyControlChange(owner, ControlChange::kValue);
  manager->SendNotify(owner, L"textchanged");
  // A handler may have ended the editing, and with it this object.
  if (::IsWindow(hwnd) && manager->IsLayered()) owner->Invalidate();
  return 0;
}

LRESULT CEditWnd::OnControlColor(HDC dc) {
  if (!owner_ || !manager_) return 0;
  // Every colour request re-registers a window of a layered manager. A background of 0xFFFFFFFF
  // returns 0, which leaves the colours to the system edit. A text colour of 0 falls back to the
  // manager's default.
  if (manager_->IsLayered()) manager_->AddNativeWindow(owner_, hwnd_);
  const DWORD background = owner_->GetNativeBkColor();
  if (background == 0xFFFFFFFF) return 0;
  ::SetBkMode(dc, TRANSPARENT);
  DWORD textColor = owner_->GetTextColor();
  if (textColor == 0) textColor = manager_->GetDefaultFontColor();
  ::SetTextColor(dc, ToColorRef(textColor));
  // The top byte is the alpha: 0x80FFFFFF gives 0x80 and rebuilds the brush on every call from a
  // capture of the skin under the window, in paint-window coordinates. An alpha of 0xFF creates
  // one solid brush, which is then kept for later calls.
  if ((background >> 24) < 0xFF) {
    // A see-through background: the skin under the edit, tinted, as brush.
    brush_.Reset();
    RECT rc = {};
    ::GetWindowRect(hwnd_, &rc);
    ::MapWindowPoints(HWND_DESKTOP, manager_->GetPaintWindow(), reinterpret_cast<POINT*>(&rc), 2);
    Utils::UniqueBitmap capture(CRenderer::CaptureBitmap(manager_, rc, owner_, background));
    if (capture) brush_.Reset(::CreatePatternBrush(capture.Get()));
  } else if (!brush_) {
    brush_.Reset(::CreateSolidBrush(ToColorRef(background)));
  }
  return reinterpret_cast<LRESULT>(brush_.Get());
}

void CEditWnd::AfterDestroy(HWND hwnd) {
  // The brush is released and the window unregistered first, because these are this object's own
  // tasks. With an owner still attached, the owner repaints so it shows its own text again.
  brush_.Reset();
  if (manager_) manager_->RemoveNativeWindow(hwnd);
  if (!owner_) return;  // the owner is being destroyed and deletes this object
  CEditUI* owner = owner_;
  owner->Invalidate();
  // Deletes this object: nothing may follow.
  owner->NativeWindowGone();
}

}  // namespace SkinUI
