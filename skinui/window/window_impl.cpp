/*
 * Runs the skinned, borderless window. ProcessMessage passes each message along a chain: the fixed
 * table of virtual handlers, then the accessibility messages, then OnOtherMessage, then the
 * CUIManager, then the previous window procedure. The first step that leaves its handled flag set
 * ends the chain. OnCreate strips the native caption, binds manager_ at the owner's scale, creates
 * the accessible object and calls LoadSkin, which attaches the built tree; AfterDestroy undoes
 * those bindings. Control notifications arrive at OnNotify, and RouteNotify dispatches them
 * through chained static maps that end in the empty kNotifyPumpMap.
 */
#include "skinui/window/window_impl.h"

#include <windowsx.h>

#include <cwchar>

#include "skinui/accessibility/accessible_window.h"
#include "skinui/archive/archive_resource.h"
#include "skinui/base/window_dpi.h"
#include "skinui/controls/combo.h"
#include "skinui/core/control.h"
#include "utils/gdi.h"

namespace SkinUI {
namespace {

// The controls in the caption band that take clicks instead of dragging.
bool IsClickableInCaption(const CControlUI* control) {
  // A control without a class name is not clickable, so it drags the window like the band around
  // it. Class names are compared without regard to case.
  const wchar_t* cls = control->GetClass();
  return cls && (_wcsicmp(cls, L"Button") == 0 || _wcsicmp(cls, L"Option") == 0 || _wcsicmp(cls, L"Text") == 0 ||
                 _wcsicmp(cls, L"Combo") == 0);
}

// The nearest monitor is used, so a window lying off every screen still gets a work area. The full
// monitor rectangle is written only when a pointer is given.
RECT WorkAreaOf(HWND hwnd, RECT* monitorRect = nullptr) {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  ::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
  if (monitorRect) *monitorRect = info.rcMonitor;
  return info.rcWork;
}

// Null and empty compare equal, so an entry without a control name and a sender without a name
// match each other.
bool Equal(const wchar_t* a, const wchar_t* b) { return std::wcscmp(a ? a : L"", b ? b : L"") == 0; }

}  // namespace

// ---- Message maps -----------------------------------------------------------

namespace {
// A list holding only the end marker: a default MapEntry has kind kMapEnd.
const CNotifyPump::MapEntry kNoEntries[] = {CNotifyPump::MapEntry{}};
}  // namespace

// Two slots: the click route and the terminating entry at which RouteNotify stops scanning.
const CNotifyPump::MapEntry WindowImplBase::kWindowImplEntries[2] = {
    CNotifyPump::Entry(L"click", L"", &WindowImplBase::OnButtonClick),
    CNotifyPump::MapEntry{},
};

// kNotifyPumpMap has no base, so every walk in RouteNotify ends there.
const CNotifyPump::NotifyMap CNotifyPump::kNotifyPumpMap = {nullptr, kNoEntries};
const CNotifyPump::NotifyMap WindowImplBase::kWindowImplMap = {&CNotifyPump::kNotifyPumpMap, kWindowImplEntries};

const CNotifyPump::NotifyMap* CNotifyPump::MessageMap() const { return &kNotifyPumpMap; }

// Walks from the most derived map toward the base. Example: a map holds {click, ""} then {click,
// "okBtn"}. A click from okBtn takes the second entry at once; a click from cancelBtn takes the
// first. Within one map, a later any-control entry replaces an earlier one.
bool CNotifyPump::RouteNotify(NotifyMsg& msg) {
  const wchar_t* sender = L"";
  // The name is kept in a local so that sender points to storage that lasts for the whole search.
  CUIString senderName;
  if (msg.sender) {
    senderName = msg.sender->GetName();
    sender = senderName.GetData();
  }
  for (const NotifyMap* map = MessageMap(); map; map = map->base) {
    const MapEntry* found = nullptr;
    for (const MapEntry* entry = map->entries; entry && entry->kind != kMapEnd; ++entry) {
      if (!Equal(entry->type, msg.type.GetData())) continue;
      // The non-empty test keeps an unnamed sender, which equals an empty entry name, from taking
      // this early exit.
      if (Equal(entry->control, sender) && entry->control && entry->control[0]) {
        found = entry;
        break;
      }
      if (!entry->control || !entry->control[0]) found = entry;
    }
    if (!found) continue;
    // A found entry returns true even when its handler is null or its kind unknown, so the base
    // maps are then not searched.
    if (found->kind == kByNotify && found->byNotify) {
      (this->*(found->byNotify))(msg);
    } else if (found->kind == kByParams && found->byParams) {
      (this->*(found->byParams))(msg.wParam, msg.lParam);
    }
    return true;
  }
  return false;
}

// ---- WindowImplBase ---------------------------------------------------------

WindowImplBase::WindowImplBase() = default;

// DisconnectAccessible runs again after the window is gone. This covers a window that was never
// created; a second call finds both members already empty.
WindowImplBase::~WindowImplBase() {
  // While the manager and this class's handlers still exist.
  if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
  DisconnectAccessible();
}

// Disconnect comes before the reference is dropped, so clients that still hold the object are cut
// off whatever its remaining count.
void WindowImplBase::DisconnectAccessible() {
  if (accessible_) accessible_.Get()->Disconnect();
  accessible_.Reset();
  // Ends COM's stubs for this window's clients, if this was the thread's last
  // apartment reference.
  accessibleApartment_.reset();
}

LRESULT WindowImplBase::AnswerGetObject(WPARAM wParam, LPARAM lParam, bool& handled) {
  // The object id travels as a 32-bit value, sign-extended or not.
  if (static_cast<LONG>(lParam) != static_cast<LONG>(OBJID_CLIENT) || !accessible_) {
    // Other object ids, and a window without an accessible object, continue down ProcessMessage to
    // the manager and default processing.
    handled = false;
    return 0;
  }
  // The apartment is made on the first client request and kept until DisconnectAccessible.
  if (!accessibleApartment_) accessibleApartment_ = std::make_unique<Utils::ComApartment>();
  // __uuidof, not IID_IAccessible: with MinGW's import libraries the latter
  // is an import thunk, and the client would be asked for garbage.
  return ::LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(accessible_.Get()));
}

const CNotifyPump::NotifyMap* WindowImplBase::MessageMap() const { return &kWindowImplMap; }

void WindowImplBase::OnNotify(NotifyMsg& msg) { RouteNotify(msg); }

LRESULT WindowImplBase::FilterMessage(UINT msg, WPARAM wParam, LPARAM, bool&) {
  // An open drop-down list takes Return and Escape itself.
  if (IsOpenCombo(manager_.GetFocus())) return 0;
  // Only key-downs count. The result is passed back, but `handled` is left as the caller set it.
  if (msg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) return OnDefaultKey(wParam);
  return 0;
}

CControlUI* WindowImplBase::CreateCustomControl(const wchar_t*) { return nullptr; }

UINT WindowImplBase::ClassStyle() const { return CS_DBLCLKS; }

// Reverses OnCreate and LoadSkin. Clients are cut off and the filter and notifier removed before
// the tree is released, so nothing reaches the tree once it is gone.
void WindowImplBase::AfterDestroy(HWND) {
  DisconnectAccessible();
  manager_.RemoveMessageFilter(this);
  manager_.RemoveNotifier(this);
  manager_.ReleaseRoot();
}

void WindowImplBase::OnSkinReady() {}

// Names must match exactly. Other clicks do nothing here, which leaves derived maps free to route
// their own buttons.
void WindowImplBase::OnButtonClick(NotifyMsg& msg) {
  if (!msg.sender) return;
  const CUIString name = msg.sender->GetName();
  if (name == L"closebtn") {
    Close(1);
  } else if (name == L"minbtn") {
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (name == L"maxbtn") {
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  } else if (name == L"restorebtn") {
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  }
}

LRESULT WindowImplBase::OnDefaultKey(WPARAM key) {
  if (key != VK_ESCAPE) return 0;
  Close(1);
  return 1;
}

// Defaults: the skin comes from the resource folder. LoadSkin reads the archive name and the
// resource id only for their matching kinds.
int WindowImplBase::SkinSourceKind() const { return kSkinFromFolder; }
CUIString WindowImplBase::SkinArchiveName() const { return CUIString(); }
const wchar_t* WindowImplBase::SkinResourceId() const { return L""; }

LONG_PTR WindowImplBase::FrameStyle() const {
  return ::GetWindowLongPtrW(hwnd_, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CAPTION);
}

// Example: WM_SIZE goes to OnSize, which sets the region and clears handled, so the manager still
// lays out the tree again.
LRESULT WindowImplBase::ProcessMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  using Handler = LRESULT (WindowImplBase::*)(UINT, WPARAM, LPARAM, bool&);
  Handler handler = nullptr;
  switch (msg) {
    case WM_CREATE: handler = &WindowImplBase::OnCreate; break;
    case WM_DESTROY: handler = &WindowImplBase::OnDestroy; break;
    case WM_SIZE: handler = &WindowImplBase::OnSize; break;
    case WM_SETFOCUS: handler = &WindowImplBase::OnSetFocus; break;
    case WM_KILLFOCUS: handler = &WindowImplBase::OnKillFocus; break;
    case WM_CLOSE: handler = &WindowImplBase::OnClose; break;
    case WM_GETMINMAXINFO: handler = &WindowImplBase::OnGetMinMaxInfo; break;
    case WM_NCCALCSIZE: handler = &WindowImplBase::OnNcCalcSize; break;
    case WM_NCHITTEST: handler = &WindowImplBase::OnNcHitTest; break;
    case WM_NCPAINT: handler = &WindowImplBase::OnNcPaint; break;
    case WM_NCACTIVATE: handler = &WindowImplBase::OnNcActivate; break;
    case WM_KEYDOWN: handler = &WindowImplBase::OnKeyDown; break;
    case WM_CHAR: handler = &WindowImplBase::OnChar; break;
    case WM_SYSCOMMAND: handler = &WindowImplBase::OnSysCommand; break;
    case WM_MOUSEMOVE: handler = &WindowImplBase::OnMouseMove; break;
    case WM_LBUTTONDOWN: handler = &WindowImplBase::OnLButtonDown; break;
    case WM_LBUTTONUP: handler = &WindowImplBase::OnLButtonUp; break;
    case WM_MOUSEWHEEL: handler = &WindowImplBase::OnMouseWheel; break;
    case WM_MOUSEHOVER: handler = &WindowImplBase::OnMouseHover; break;
    case WM_DPICHANGED: handler = &WindowImplBase::OnDpiChanged; break;
    default: break;
  }
  if (handler) {
    bool handled = true;
    const LRESULT result = (this->*handler)(msg, wParam, lParam, handled);
    if (handled) return result;
  }
  // Assistive technology, before anything a derived class does with other
  // messages: no window should answer for its client area differently.
  if (msg == WM_GETOBJECT) {
    bool handled = true;
    const LRESULT result = AnswerGetObject(wParam, lParam, handled);
    if (handled) return result;
  } else if (msg == CAccessibleWindow::kMsgDefaultAction) {
    if (accessible_) accessible_.Get()->RunDefaultAction(static_cast<long>(wParam));
    return 0;
  } else if (msg == CAccessibleWindow::kMsgSetValue) {
    if (accessible_) accessible_.Get()->RunSetValue(static_cast<long>(wParam), static_cast<int>(lParam));
    return 0;
  } else if (msg == WM_SETFOCUS) {
    // The control that had the focus has it again with its window: a prompt's
    // default button, focused before the prompt showed, is announced now.
    manager_.NotifyControlChange(manager_.GetFocus(), ControlChange::kFocus);
  }
  // Unlike the table handlers, this starts false: OnOtherMessage must set it to claim a message.
  bool handled = false;
  LRESULT result = OnOtherMessage(msg, wParam, lParam, handled);
  if (handled) return result;
  // Reset so that a manager claiming a message without writing a result answers 0.
  result = 0;
  if (manager_.MessageHandler(msg, wParam, lParam, result)) return result;
  return CallPreviousProc(msg, wParam, lParam);
}

// Defines a handler that declines every message, so it continues down ProcessMessage's chain;
// derived classes override the ones they need.
#define SKINUI_NOT_HANDLED(name)                                          \
  LRESULT WindowImplBase::name(UINT, WPARAM, LPARAM, bool& handled) { \
    handled = false;                                                      \
    return 0;                                                             \
  }
SKINUI_NOT_HANDLED(OnClose)
SKINUI_NOT_HANDLED(OnDestroy)
SKINUI_NOT_HANDLED(OnMouseWheel)
SKINUI_NOT_HANDLED(OnMouseHover)
SKINUI_NOT_HANDLED(OnChar)
SKINUI_NOT_HANDLED(OnKeyDown)
SKINUI_NOT_HANDLED(OnKillFocus)
SKINUI_NOT_HANDLED(OnSetFocus)
SKINUI_NOT_HANDLED(OnLButtonDown)
SKINUI_NOT_HANDLED(OnLButtonUp)
SKINUI_NOT_HANDLED(OnMouseMove)
SKINUI_NOT_HANDLED(OnOtherMessage)
#undef SKINUI_NOT_HANDLED

LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, bool& handled) {
  // Only a minimised window lets default processing see the message; otherwise no native frame is
  // drawn. When deactivating (wParam 0) it answers 1, which lets the deactivation proceed.
  if (::IsIconic(hwnd_)) handled = false;
  return wParam == 0 ? 1 : 0;
}

LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM lParam, bool&) {
  // The whole window is client area. A maximised window is kept to the work
  // area, not the screen, so it does not cover the task bar.
  if (!::IsZoomed(hwnd_) || !lParam) return 0;
  // With wParam FALSE, lParam points to a lone RECT; with TRUE, it points to NCCALCSIZE_PARAMS,
  // whose first member is this rectangle. One cast serves both.
  RECT* proposed = reinterpret_cast<RECT*>(lParam);  // rgrc[0] when wParam is TRUE
  const RECT work = WorkAreaOf(hwnd_);
  // The top-left stays and the size becomes the work area's. Example: a 1920x1040 work area makes
  // the proposed rectangle 1920 by 1040 from its own origin.
  proposed->right = proposed->left + (work.right - work.left);
  proposed->bottom = proposed->top + (work.bottom - work.top);
  return WVR_REDRAW;
}

LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, bool&) { return 0; }

// Works in client coordinates, as the skin's size box and caption rectangle are measured from the
// client edges.
LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) {
  POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::ScreenToClient(hwnd_, &pt);
  RECT client = {};
  ::GetClientRect(hwnd_, &client);

  // A maximised window has no resize edges. Corners are tested before sides. Example: with a box
  // of 4 on every side and a client 400 wide, x=398, y=2 gives HTTOPRIGHT.
  if (!::IsZoomed(hwnd_)) {
    const RECT box = manager_.GetSizeBox();
    const bool left = pt.x < client.left + box.left;
    const bool right = pt.x >= client.right - box.right;
    if (pt.y < client.top + box.top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (pt.y >= client.bottom - box.bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
  }

  // The caption's left and right are insets from the client's sides, while its top and bottom are
  // distances from the top edge.
  const RECT caption = manager_.GetCaptionRect();
  if (pt.x < client.left + caption.left || pt.x >= client.right - caption.right || pt.y < caption.top ||
      pt.y >= caption.bottom) {
    return HTCLIENT;
  }
  const CControlUI* control = manager_.FindControl(pt);
  // Empty caption space is client area, not a drag handle.
  if (!control || IsClickableInCaption(control)) return HTCLIENT;
  return HTCAPTION;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool& handled) {
  handled = false;  // the manager and default processing add their limits
  MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
  if (!info) return 0;
  RECT monitor = {};
  const RECT work = WorkAreaOf(hwnd_, &monitor);
  // ptMaxPosition is relative to the monitor. Example: a work area starting at x 40 on a monitor
  // starting at 0 gives 40.
  info->ptMaxPosition.x = work.left - monitor.left;
  info->ptMaxPosition.y = work.top - monitor.top;
  // Resizing is capped at the work area's size; the minimum comes from the skin.
  info->ptMaxTrackSize.x = work.right - work.left;
  info->ptMaxTrackSize.y = work.bottom - work.top;
  const SIZE minimum = manager_.GetMinInfo();
  info->ptMinTrackSize.x = minimum.cx;
  info->ptMinTrackSize.y = minimum.cy;
  return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;  // the manager lays the tree out again
  ApplyRoundCorner();
  return 0;
}

void WindowImplBase::ApplyRoundCorner() {
  const SIZE corner = manager_.GetRoundCorner();
  // A minimised window, or a skin with zero corners, keeps whatever region it already has.
  if (::IsIconic(hwnd_) || (corner.cx == 0 && corner.cy == 0)) return;
  RECT rc = {};
  ::GetWindowRect(hwnd_, &rc);
  // The extra pixel is needed because region functions leave out the right and bottom edges.
  Utils::UniqueRegion region(
      ::CreateRoundRectRgn(0, 0, rc.right - rc.left + 1, rc.bottom - rc.top + 1, corner.cx, corner.cy));
  // Once set, the region belongs to the system, which deletes it with the
  // window or the next region; only a region that was refused is ours.
  if (region && ::SetWindowRgn(hwnd_, region.Get(), TRUE)) region.Release();
}

LRESULT WindowImplBase::OnDpiChanged(UINT, WPARAM wParam, LPARAM lParam, bool&) {
  // The new scale is the low word of wParam. A zero value is ignored and nothing changes.
  const UINT dpi = LOWORD(wParam);
  if (dpi == 0) return 0;
  // Fonts, lengths and the tree's layout first: the move below sizes and
  // paints the window at the new scale.
  manager_.SetDpi(dpi);
  // lParam points to the system's suggested window rectangle, in screen coordinates.
  const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
  if (suggested) {
    ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // A rectangle of the same size brings no WM_SIZE; the rounding still
  // changed with the scale.
  ApplyRoundCorner();
  ::InvalidateRect(hwnd_, nullptr, FALSE);
  return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT msg, WPARAM wParam, LPARAM lParam, bool&) {
  // SC_CLOSE becomes WM_CLOSE, so OnClose and derived classes decide whether the window closes.
  if (wParam == SC_CLOSE) {
    SendMessage(WM_CLOSE, 0, 0);
    return 0;
  }
  const bool wasZoomed = ::IsZoomed(hwnd_) != FALSE;
  const LRESULT result = CallPreviousProc(msg, wParam, lParam);
  // Stops the button update when hwnd_ was cleared while the command ran.
  if (!hwnd_) return result;
  const bool zoomed = ::IsZoomed(hwnd_) != FALSE;
  // maxbtn and restorebtn swap visibility only when the command changed the maximised state, and
  // only if the skin has both.
  if (zoomed != wasZoomed) {
    CControlUI* maxButton = manager_.FindControl(L"maxbtn");
    CControlUI* restoreButton = manager_.FindControl(L"restorebtn");
    if (maxButton && restoreButton) {
      maxButton->SetVisible(!zoomed);
      restoreButton->SetVisible(zoomed);
    }
  }
  return result;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool&) {
  // Removing WS_CAPTION and applying SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE again,
  // where the whole window becomes client area.
  LONG_PTR style = ::GetWindowLongPtrW(hwnd_, GWL_STYLE);
  style = (style & ~static_cast<LONG_PTR>(WS_CAPTION)) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  ::SetWindowLongPtrW(hwnd_, GWL_STYLE, style);
  RECT client = {};
  ::GetClientRect(hwnd_, &client);
  ::SetWindowPos(hwnd_, nullptr, client.left, client.top, client.right - client.left, client.bottom - client.top,
                 SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);

  // The manager is bound before it is given a scale, a filter or a tree.
  manager_.Init(hwnd_);
  // The skin's lengths are scaled from the start: a prompt takes the scale
  // of the window that owns it.
  const HWND owner = ::GetWindow(hwnd_, GW_OWNER);
  const UINT ownerDpi = CUIManager::DpiOfWindow(owner);
  // When DpiOfWindow gives 0, the scale falls back to the owner's window DPI, or to this window's
  // when there is no owner.
  manager_.SetDpi(ownerDpi != 0 ? ownerDpi : WindowDpi(owner ? owner : hwnd_));
  manager_.AddMessageFilter(this);
  DisconnectAccessible();  // a window object created again
  accessible_.Reset(new CAccessibleWindow(hwnd_, &manager_));
  // The resource path is shared through CUIManager's static accessors. Only a window that finds it
  // empty sets it, from the program folder plus SkinFolder().
  if (CUIManager::GetResourcePath().empty()) {
    const std::wstring folder = CUIManager::GetInstancePath() + SkinFolder().GetData();
    CUIManager::SetResourcePath(folder.c_str());
  }
  // A failed load still returns 0, so the window exists without a tree.
  if (LoadSkin()) OnSkinReady();
  return 0;
}

bool WindowImplBase::LoadSkin() {
  const int kind = SkinSourceKind();
  // An archive file is registered by name before the build; the folder kind needs no step here.
  if (kind == kSkinFromArchiveFile) {
    CUIManager::SetResourceArchive(SkinArchiveName().GetData(), true);
  } else if (kind == kSkinFromResourceArchive) {
    const wchar_t* id = SkinResourceId();
    // A string name or a missing archive resource returns false before any build, so
    // OnSkinLoadFailed is not called for it.
    if (!IS_INTRESOURCE(id)) return false;  // the archive resource is numbered
    if (!InstallSkinArchiveResource(CUIManager::GetResourceModule(), static_cast<WORD>(reinterpret_cast<UINT_PTR>(id)))) {
      return false;
    }
  }

  CSkinBuilder builder;
  CControlUI* root = nullptr;
  const CUIString file = SkinFile();
  if (kind == kSkinFromXmlResource) {
    // Example: "105" gives 105 and builds from that "xml" resource. "abc" and "0" give 0, and
    // "70000" is above a 16-bit id; these build nothing and reach OnSkinLoadFailed.
    const long id = std::wcstol(file.GetData(), nullptr, 10);
    // Zero would be a null skin name, larger numbers are not resource ids.
    if (id > 0 && id <= 0xFFFF) {
      root = builder.Create(MAKEINTRESOURCEW(id), L"xml", this, &manager_);
    }
  } else if (!file.IsEmpty()) {
    root = builder.Create(file.GetData(), nullptr, this, &manager_);
  }
  if (!root) {
    OnSkinLoadFailed();
    return false;
  }

  // The notifier is added only once a tree exists, so a window without a tree gets no
  // notifications in OnNotify.
  manager_.AttachRoot(root);
  manager_.AddNotifier(this);
  return true;
}

void WindowImplBase::OnSkinLoadFailed() {}

}  // namespace SkinUI
