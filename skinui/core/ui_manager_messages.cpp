// Window messages into control events: hit testing, hover and leave
// tracking, capture, keys, tool tips, reflection; and the thread loop's
// translation with Tab order, system keys and shortcut characters.
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <cwchar>

#include "skinui/core/control.h"
#include "skinui/core/ui_manager.h"
#include "skinui/core/ui_manager_state.h"
#include "skinui/core/ui_manager_surfaces.h"

namespace SkinUI {
namespace {

// Alt in a key state; the mouse messages' own flags have no bit for it.
constexpr WORD kKeyStateAlt = 0x20;

// Signed extraction, so points left of or above the client area, such as those reported during a
// capture or the {-1, -1} that OnMouseLeave sends, stay negative.
POINT PointFrom(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// The inverse of PointFrom: going through short keeps a negative coordinate, so -1 becomes 0xFFFF,
// which GET_X_LPARAM reads back as -1.
LPARAM LParamFrom(POINT pt) {
  return MAKELPARAM(static_cast<WORD>(static_cast<short>(pt.x)), static_cast<WORD>(static_cast<short>(pt.y)));
}

// CharUpperW takes a single character in the low word of its argument.
wchar_t UpperCase(wchar_t ch) {
  // The return value carries the converted character in its low word, which the cast back to
  // wchar_t keeps.
  return static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(::CharUpperW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(ch)))));
}

// Client-area mouse messages whose lParam is a client point; the wheel is also in this range but
// carries screen coordinates, so callers test for it first.
bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST; }

}  // namespace

// Rebuilds MK_-style flags from the keyboard state of the message being processed (a negative
// GetKeyState means down), for messages whose wParam has no such flags, and adds Alt.
WORD CUIManager::CurrentKeyState() {
  WORD state = 0;
  if (::GetKeyState(VK_LBUTTON) < 0) state |= MK_LBUTTON;
  if (::GetKeyState(VK_RBUTTON) < 0) state |= MK_RBUTTON;
  if (::GetKeyState(VK_SHIFT) < 0) state |= MK_SHIFT;
  if (::GetKeyState(VK_CONTROL) < 0) state |= MK_CONTROL;
  if (::GetKeyState(VK_MENU) < 0) state |= kKeyStateAlt;
  return state;
}

// Builds the event and hands it to the control synchronously; a null control is ignored, so
// callers can pass hover_, focus_ or click_ unchecked.
void CUIManager::Dispatch(CControlUI* control, int kind, POINT pt, WORD keyState, WPARAM wParam, LPARAM lParam,
                          wchar_t key) {
  if (!control) return;
  ControlEvent event;
  event.kind = kind;
  event.sender = control;
  event.timestamp = ::GetTickCount();
  event.mouse = pt;
  event.key = key;
  event.keyState = keyState;
  event.wParam = wParam;
  event.lParam = lParam;
  control->Event(event);
}

// True means result is the window's answer and default processing must not follow; false lets it
// follow, even after events were dispatched.
bool CUIManager::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!window_) return false;

  // The first filter that sets handled takes the message; lastMouse_ is still brought up to date
  // so later events carry the right point.
  for (size_t i = 0; i < messageFilters_.size(); ++i) {
    bool handled = false;
    const LRESULT filtered = messageFilters_[i]->FilterMessage(msg, wParam, lParam, handled);
    if (!handled) continue;
    // These two carry screen coordinates, unlike the other mouse messages.
    if (msg == WM_CONTEXTMENU || msg == WM_MOUSEWHEEL) {
      POINT pt = PointFrom(lParam);
      ::ScreenToClient(window_, &pt);
      lastMouse_ = pt;
    } else if (IsMouseMessage(msg)) {
      lastMouse_ = PointFrom(lParam);
    }
    result = filtered;
    return true;
  }

  switch (msg) {
    case WM_CLOSE:
      OnClose();
      return false;
    case WM_DESTROY:
    case WM_NCDESTROY:
      OnWindowGone();
      return false;
    case WM_ERASEBKGND:
      // Claims the background as erased so the system does not fill it before OnPaint draws over
      // it.
      result = 1;
      return true;
    case WM_PAINT:
      OnPaint();
      result = 0;
      return true;
    case WM_SIZE:
      if (focus_) Dispatch(focus_, kEventWindowSize, lastMouse_, CurrentKeyState());
      // Only marks the tree; the layout itself happens on the next paint.
      if (root_) root_->NeedUpdate();
      result = 0;
      return true;
    case WM_TIMER:
      OnTimer(wParam, lParam);
      return false;
    case WM_MOUSEACTIVATE:
      // With noActivate_ set, a click does not activate the window.
      if (!noActivate_) return false;
      result = MA_NOACTIVATE;
      return true;
    case WM_GETMINMAXINFO: {
      MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
      if (!info) return false;
      const SIZE minimum = GetMinInfo();
      const SIZE maximum = GetMaxInfo();
      // Only positive sizes override; zero keeps the system's limit, and returning false leaves
      // the rest to default processing.
      if (minimum.cx > 0) info->ptMinTrackSize.x = minimum.cx;
      if (minimum.cy > 0) info->ptMinTrackSize.y = minimum.cy;
      if (maximum.cx > 0) info->ptMaxTrackSize.x = maximum.cx;
      if (maximum.cy > 0) info->ptMaxTrackSize.y = maximum.cy;
      return false;
    }
    case WM_SETCURSOR: {
      // Outside the client area the system picks the cursor.
      if (LOWORD(lParam) != HTCLIENT) return false;
      // While captured, TRUE stops default processing from replacing whatever cursor the pressed
      // control set.
      if (captured_) {
        result = TRUE;
        return true;
      }
      POINT pt = {};
      ::GetCursorPos(&pt);
      ::ScreenToClient(window_, &pt);
      CControlUI* control = HitTest(pt);
      // Only controls flagged kFlagSetCursor choose a cursor; for others the default cursor
      // applies.
      if (!control || (control->GetControlFlags() & kFlagSetCursor) == 0) return false;
      Dispatch(control, kEventSetCursor, pt, CurrentKeyState(), wParam, lParam);
      result = TRUE;
      return true;
    }
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      HWND child = nullptr;
      if (msg == WM_NOTIFY) {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        child = header ? header->hwndFrom : nullptr;
      } else {
        child = reinterpret_cast<HWND>(lParam);
      }
      // A message from the window itself is not reflected.
      if (!child || child == window_) return false;
      // Reflects the message to the native child at an offset code; the child's answer, such as a
      // brush for the colour messages, becomes this window's result.
      result = ::SendMessageW(child, msg + kMsgReflectOffset, wParam, lParam);
      return true;
    }
    case WM_MOUSEMOVE:
      OnMouseMove(lParam);
      return false;
    case WM_MOUSEHOVER:
      return OnMouseHover(lParam);
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      OnButtonDown(msg, wParam, lParam);
      return false;
    case WM_LBUTTONUP: {
      lastMouse_ = PointFrom(lParam);
      // Button up goes to the control that was pressed, not to the one under the pointer; click_
      // is cleared before dispatch, so handlers see no pressed control.
      CControlUI* control = click_;
      if (!control) return false;
      ReleaseCapture();
      click_ = nullptr;
      Dispatch(control, kEventButtonUp, lastMouse_, static_cast<WORD>(wParam), wParam, lParam);
      return false;
    }
    case WM_CONTEXTMENU: {
      // While captured, no context menu event is dispatched.
      if (captured_) return false;
      POINT pt = PointFrom(lParam);
      ::ScreenToClient(window_, &pt);
      lastMouse_ = pt;
      // Only the control that took the right button down (click_) gets the event, with lParam
      // replaced by the control itself.
      CControlUI* control = click_;
      if (!control) return false;
      click_ = nullptr;
      Dispatch(control, kEventContextMenu, pt, CurrentKeyState(), wParam, reinterpret_cast<LPARAM>(control));
      return false;
    }
    case WM_MOUSEWHEEL: {
      POINT pt = PointFrom(lParam);
      ::ScreenToClient(window_, &pt);
      // The wheel goes to the control under the pointer, not to the focus.
      CControlUI* control = HitTest(pt);
      if (!control) return false;
      // Towards the user (a negative delta) scrolls down: SB_LINEDOWN.
      const WPARAM down = GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? SB_LINEDOWN : SB_LINEUP;
      Dispatch(control, kEventScrollWheel, pt, CurrentKeyState(), down, lParam);
      ::SendMessageW(window_, WM_MOUSEMOVE, 0, LParamFrom(lastMouse_));
      return false;
    }
    case WM_KEYDOWN:
      if (!focus_) return false;
      // Key up goes to the control that took key down, even if the focus has moved meanwhile.
      keyControl_ = focus_;
      Dispatch(focus_, kEventKeyDown, lastMouse_, CurrentKeyState(), wParam, lParam, static_cast<wchar_t>(wParam));
      return false;
    case WM_KEYUP: {
      CControlUI* control = keyControl_;
      if (!control) return false;
      keyControl_ = nullptr;
      Dispatch(control, kEventKeyUp, lastMouse_, CurrentKeyState(), wParam, lParam, static_cast<wchar_t>(wParam));
      return false;
    }
    case WM_CHAR:
      if (!focus_) return false;
      Dispatch(focus_, kEventChar, lastMouse_, CurrentKeyState(), wParam, lParam, static_cast<wchar_t>(wParam));
      return false;
    case kMsgAsyncNotify:
      DrainAsyncNotify();
      return false;
    default:
      return false;
  }
}

void CUIManager::OnMouseMove(LPARAM lParam) {
  // Tracking is armed once per cycle; hover and leave clear the flag, so the next move arms it
  // again, with the tooltip's initial delay when a tooltip exists.
  if (!hoverTracking_) {
    TRACKMOUSEEVENT track = {};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = window_;
    track.dwHoverTime = static_cast<DWORD>(hoverTime_);
    if (surfaces_->tooltip) {
      track.dwHoverTime = static_cast<DWORD>(
          ::SendMessageW(surfaces_->tooltip.Get(), TTM_GETDELAYTIME, TTDT_INITIAL, 0));
    }
    ::TrackMouseEvent(&track);
    hoverTracking_ = true;
  }
  const POINT pt = PointFrom(lParam);
  lastMouse_ = pt;
  const WORD keyState = CurrentKeyState();
  if (!captured_) {
    CControlUI* under = HitTest(pt);
    // Controls of other managers are treated as nothing under the pointer.
    if (under && under->GetManager() != this) under = nullptr;
    CControlUI* old = hover_;
    if (under != old) {
      // Set before the leave events; the check before the enter event skips it when a leave
      // handler changed hover_.
      hover_ = under;
      // Handlers may register or drop mouse-leave controls meanwhile.
      const std::vector<CControlUI*> leaving = mouseLeaveNeeded_;
      for (CControlUI* control : leaving) Dispatch(control, kEventMouseLeave, pt, keyState);
      if (old) Dispatch(old, kEventMouseLeave, pt, keyState);
      HideTooltip();
      if (under && hover_ == under) Dispatch(under, kEventMouseEnter, pt, keyState);
    }
  }
  // While a button is held, moves go to the pressed control wherever the pointer is.
  CControlUI* target = click_ ? click_ : HitTest(pt);
  if (target) Dispatch(target, kEventMouseMove, pt, keyState);
}

void CUIManager::OnButtonDown(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Pointer use hides the focus mark that a key press shows.
  ShowFocusMark(false);
  TakeWindowFocus();
  const POINT pt = PointFrom(lParam);
  lastMouse_ = pt;
  CControlUI* control = HitTest(pt);
  // A press on nothing, or on another manager's control, leaves click_ unchanged.
  if (!control || control->GetManager() != this) return;
  const WORD keyState = static_cast<WORD>(wParam);
  switch (msg) {
    case WM_LBUTTONDOWN:
      // click_ is set before SetFocus and dispatch; the capture keeps the button up coming here
      // when released outside the window.
      click_ = control;
      control->SetFocus();
      SetCapture();
      Dispatch(control, kEventButtonDown, pt, keyState, wParam, lParam);
      break;
    case WM_LBUTTONDBLCLK:
      // Unlike a single click, a double click does not move the focus.
      SetCapture();
      Dispatch(control, kEventDblClick, pt, keyState, wParam, lParam);
      click_ = control;
      break;
    case WM_RBUTTONDOWN:
      // No capture for the right button; click_ makes the coming WM_CONTEXTMENU go to this
      // control.
      control->SetFocus();
      Dispatch(control, kEventRButtonDown, pt, keyState, wParam, lParam);
      click_ = control;
      break;
    default:
      break;
  }
}

bool CUIManager::OnMouseHover(LPARAM lParam) {
  // The hover message ends hover tracking; the next move arms it again.
  hoverTracking_ = false;
  const POINT pt = PointFrom(lParam);
  if (hover_) Dispatch(hover_, kEventMouseHover, pt, CurrentKeyState());
  // The hover event goes to hover_, the tip to whatever control lies under the hover point.
  CControlUI* control = HitTest(pt);
  if (!control) return false;
  ShowTooltip(control);
  return true;
}

void CUIManager::ShowTooltip(CControlUI* control) {
  const CUIString tip = control->GetToolTip();
  // An empty tip shows nothing and leaves any shown tip alone.
  if (tip.IsEmpty()) return;
  WindowSurfaces& s = *surfaces_;
  // Kept in the surfaces so lpszText stays valid while the tooltip refers to it.
  s.tooltipText = ReplaceLanguageTokens(tip.GetData()).GetData();
  s.tool = TOOLINFOW{};
  s.tool.cbSize = TTTOOLINFOW_V2_SIZE;
  // One tool, keyed by the window handle, serves every control; only its rectangle and text
  // change.
  s.tool.uFlags = TTF_IDISHWND;
  s.tool.hwnd = window_;
  s.tool.uId = reinterpret_cast<UINT_PTR>(window_);
  s.tool.hinst = GetInstance();
  s.tool.lpszText = &s.tooltipText[0];
  s.tool.rect = control->GetPos();
  // Made on the first tip shown; if creation fails nothing is shown and the next hover tries
  // again.
  if (!s.tooltip) {
    s.tooltip.Reset(::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                                      nullptr, GetInstance(), nullptr));
    if (!s.tooltip) return;
    ::SendMessageW(s.tooltip.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&s.tool));
  }
  ::SendMessageW(s.tooltip.Get(), TTM_SETMAXTIPWIDTH, 0, control->GetToolTipWidth());
  ::SendMessageW(s.tooltip.Get(), TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&s.tool));
  ::SendMessageW(s.tooltip.Get(), TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&s.tool));
}

void CUIManager::HideTooltip() {
  WindowSurfaces& s = *surfaces_;
  // Without a tooltip window there is nothing to hide.
  if (s.tooltip) ::SendMessageW(s.tooltip.Get(), TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&s.tool));
}

void CUIManager::OnMouseLeave() {
  HideTooltip();
  // Once a hover message has cleared the flag, a leave only hides the tip.
  if (!hoverTracking_) return;
  // The system also reports a leave when the pointer moves onto a child or
  // the frame; ask where it really is, and let the hover control go otherwise.
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  RECT window = {};
  ::GetWindowRect(window_, &window);
  // Stays {-1, -1}, outside the client area, when the window is minimized or inactive, or the
  // pointer is off it or over a non-client part.
  POINT pt = {-1, -1};
  if (!::IsIconic(window_) && ::GetActiveWindow() == window_ && ::PtInRect(&window, cursor)) {
    const LRESULT hit = ::SendMessageW(window_, WM_NCHITTEST, 0, MAKELPARAM(cursor.x, cursor.y));
    if (hit == HTCLIENT) {
      pt = cursor;
      ::ScreenToClient(window_, &pt);
    }
  }
  ::SendMessageW(window_, WM_MOUSEMOVE, 0, LParamFrom(pt));
  // Cleared after the synthetic move: during it the flag was still set, so the move did not arm
  // tracking again.
  hoverTracking_ = false;
}

void CUIManager::OnClose() {
  const POINT pt = lastMouse_;
  const WORD keyState = CurrentKeyState();
  // Each pointer is cleared before its event, so the hovered control gets a leave and the pressed
  // one a button up before the window closes.
  if (CControlUI* hover = hover_) {
    hover_ = nullptr;
    Dispatch(hover, kEventMouseLeave, pt, keyState);
  }
  if (CControlUI* click = click_) {
    click_ = nullptr;
    ReleaseCapture();
    Dispatch(click, kEventButtonUp, pt, keyState);
  }
  SetFocus(nullptr, true);
  // An active window hands the keyboard focus to its parent.
  if (::GetActiveWindow() == window_) {
    HWND parent = ::GetParent(window_);
    if (parent) ::SetFocus(parent);
  }
  surfaces_->tooltip.Reset();
}

// The window is going or gone: what was made for it goes with it.
void CUIManager::OnWindowGone() {
  // Resets the flags too, so no tracking or capture state outlives the window.
  RemoveAllTimers();
  surfaces_->tooltip.Reset();
  surfaces_->DiscardOffscreen();
  surfaces_->dirtyPen.Reset();
  surfaces_->windowDC.Reset();
  hoverTracking_ = false;
  captured_ = false;
}

// ---- Translation for the thread's message loop ------------------------------

bool CUIManager::TranslateAccelerator(MSG* msg) {
  for (size_t i = 0; i < translators_.size(); ++i) {
    // A translator's zero return counts as having taken the message; the first such translator
    // stops the search.
    if (translators_[i]->TranslateAccelerator(msg) == 0) return true;
  }
  return false;
}

bool CUIManager::TranslateMessage(const MSG* msg) {
  // True tells the message loop not to dispatch the message.
  if (!msg || !msg->hwnd) return false;
  std::vector<CUIManager*>& managers = ProcessState().managers;
  // Translators get a copy; the caller's message is never changed.
  MSG copy = *msg;
  const LONG_PTR style = ::GetWindowLongPtrW(msg->hwnd, GWL_STYLE);
  // A top-level window: only its own manager sees the message, and its answer is final.
  if ((style & WS_CHILD) == 0) {
    for (size_t i = 0; i < managers.size(); ++i) {
      CUIManager* manager = managers[i];
      if (manager->window_ != msg->hwnd) continue;
      if (manager->TranslateAccelerator(&copy)) return true;
      LRESULT result = 0;
      return manager->PreMessageHandler(msg->message, msg->wParam, msg->lParam, result);
    }
    return false;
  }
  // A child window (an edit's native window): the managers of its ancestors,
  // the newest first, see it too; only an accelerator takes it.
  for (size_t i = managers.size(); i-- > 0;) {
    if (i >= managers.size()) continue;  // a handler ended some managers
    CUIManager* manager = managers[i];
    // Walks up the ancestors; the first one that is this manager's window gets the message, and
    // the pre-handler's answer is dropped, so the child still receives it.
    for (HWND parent = ::GetParent(msg->hwnd); parent; parent = ::GetParent(parent)) {
      if (parent != manager->window_) continue;
      if (manager->TranslateAccelerator(&copy)) return true;
      LRESULT result = 0;
      manager->PreMessageHandler(msg->message, msg->wParam, msg->lParam, result);
      break;
    }
  }
  return false;
}

bool CUIManager::PreMessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // The first pre-filter that sets handled takes the message.
  for (size_t i = 0; i < preMessageFilters_.size(); ++i) {
    bool handled = false;
    const LRESULT filtered = preMessageFilters_[i]->FilterMessage(msg, wParam, lParam, handled);
    if (handled) {
      result = filtered;
      return true;
    }
  }
  switch (msg) {
    case WM_KEYDOWN:
      // Any key press shows the focus mark; a button press hides it again.
      ShowFocusMark(true);
      if (wParam != VK_TAB) return false;
      // No control of this toolkit keeps Tab for itself (there is no rich edit).
      SetNextTabControl(::GetKeyState(VK_SHIFT) >= 0);
      // Swallowed, so the focused control never sees the Tab.
      return true;
    case WM_SYSKEYDOWN:
      if (focus_) {
        Dispatch(focus_, kEventSysKey, lastMouse_, CurrentKeyState(), wParam, lParam, static_cast<wchar_t>(wParam));
      }
      // False lets the system's own Alt-key handling go on.
      return false;
    case WM_SYSCHAR:
      // True when a shortcut was found, which swallows the Alt character.
      return FindShortcut(static_cast<wchar_t>(wParam));
    default:
      return false;
  }
}

bool CUIManager::FindShortcut(wchar_t ch) {
  if (!root_) return false;
  struct Search {
    wchar_t ch = 0;
    bool matched = false;
    // Visit order comes from FindControl's flags; the first control returned ends the search.
    static CControlUI* Visit(CControlUI* control, void* data) {
      Search& s = *static_cast<Search*>(data);
      const wchar_t shortcut = control->GetShortcut();
      // Both sides are upper-cased, so Alt+n and Alt+N match the same shortcut.
      if (shortcut && UpperCase(shortcut) == s.ch) s.matched = true;
      // A label names the control after it: it hands the match on.
      const wchar_t* cls = control->GetClass();
      // Classes whose name contains "Label" never end the search: one whose shortcut matches sets
      // matched, and the next visited control is returned, so Alt+N on a label with N focuses the
      // following edit.
      if (cls && std::wcsstr(cls, L"Label")) return nullptr;
      return s.matched ? control : nullptr;
    }
  };
  Search search;
  search.ch = UpperCase(ch);
  // Only enabled controls are searched.
  CControlUI* found = root_->FindControl(&Search::Visit, &search, kFindEnabled | kFindMeFirst | kFindTopFirst);
  if (!found) return false;
  found->SetFocus();
  found->Activate();
  return true;
}

}  // namespace SkinUI
