/*
 * Ties one native window to one CWindowWnd object. Create registers the class (an own class with
 * WindowProc, or a copy of an existing class whose procedure is kept in previousProc_ and replaced
 * by SuperClassProc), then passes the object as creation parameter. Both procedures pick the
 * object up at WM_NCCREATE, store it in the window and hand every message to Route. Route forwards
 * to the virtual ProcessMessage, and on WM_NCDESTROY unlinks the object, clears hwnd_ and calls
 * AfterDestroy. RunModal relies on that cleared hwnd_ to know when its loop ends.
 */
#include "skinui/core/window_wnd.h"

#include "skinui/core/ui_manager.h"

namespace SkinUI {
namespace {

constexpr wchar_t kObjectProperty[] = L"WndX";

// A failed registration with ERROR_CLASS_ALREADY_EXISTS counts as success, so the second and later
// Create calls for the same class reuse the registration instead of failing.
bool Registered(ATOM atom) { return atom != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS; }

}  // namespace

CWindowWnd::~CWindowWnd() {
  // A window left behind would route its next message to freed memory.
  if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
}

HINSTANCE CWindowWnd::ClassInstance() {
  HINSTANCE instance = CUIManager::GetInstance();
  // Without a toolkit instance, classes go to the executable's module; registration and
  // CreateWindowExW use the same value, so the class is found at creation.
  return instance ? instance : ::GetModuleHandleW(nullptr);
}

const wchar_t* CWindowWnd::SuperClassName() const { return nullptr; }
UINT CWindowWnd::ClassStyle() const { return 0; }
LRESULT CWindowWnd::ProcessMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallPreviousProc(msg, wParam, lParam);
}
void CWindowWnd::AfterDestroy(HWND) {}

bool CWindowWnd::RegisterWindowClass() {
  WNDCLASSW wc = {};
  wc.style = ClassStyle();
  wc.lpfnWndProc = &CWindowWnd::WindowProc;
  wc.hInstance = ClassInstance();
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = WindowClassName();
  return wc.lpszClassName && Registered(::RegisterClassW(&wc));
}

bool CWindowWnd::RegisterSuperclass() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  const HINSTANCE instance = ClassInstance();
  // The copied class is looked up first among the system classes (null instance), then among this
  // module's own classes.
  if (!::GetClassInfoExW(nullptr, SuperClassName(), &wc) && !::GetClassInfoExW(instance, SuperClassName(), &wc)) {
    return false;
  }
  // The original procedure is kept so that CallPreviousProc and WM_NCDESTROY still reach it, while
  // the copy's procedure becomes SuperClassProc.
  previousProc_ = wc.lpfnWndProc;
  wc.lpfnWndProc = &CWindowWnd::SuperClassProc;
  wc.hInstance = instance;
  wc.lpszClassName = WindowClassName();
  return wc.lpszClassName && Registered(::RegisterClassExW(&wc));
}

HWND CWindowWnd::Create(HWND parent, const wchar_t* caption, DWORD style, DWORD exStyle, int x, int y, int width,
                        int height, HMENU menu) {
  if (SuperClassName() ? !RegisterSuperclass() : !RegisterWindowClass()) return nullptr;
  const HWND hwnd = ::CreateWindowExW(exStyle, WindowClassName(), caption, style, x, y, width, height, parent, menu,
                                      ClassInstance(), this);
  // WM_NCCREATE stored it already; a window that failed later in creation is
  // gone again and WM_NCDESTROY cleared it.
  hwnd_ = hwnd;
  return hwnd;
}

HWND CWindowWnd::Create(HWND parent, const wchar_t* caption, DWORD style, DWORD exStyle, const RECT& rc, HMENU menu) {
  return Create(parent, caption, style, exStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, menu);
}

void CWindowWnd::CenterOnWorkArea() {
  if (!hwnd_ || !::IsWindow(hwnd_)) return;
  RECT window = {};
  ::GetWindowRect(hwnd_, &window);
  const HWND owner = ::GetWindow(hwnd_, GW_OWNER);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(owner ? owner : hwnd_, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT work = monitor.rcWork;
  RECT reference = work;
  if (owner && !::IsIconic(owner)) ::GetWindowRect(owner, &reference);

  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  // Example: a reference spanning 0 to 1920 and a window 800 wide give left = 960 - 400 = 560; a
  // reference from -100 to 300 gives -300, which is then clamped to work.left.
  int left = (reference.left + reference.right) / 2 - width / 2;
  int top = (reference.top + reference.bottom) / 2 - height / 2;
  if (left < work.left) {
    left = work.left;
  } else if (left + width > work.right) {
    left = work.right - width;
  }
  if (top < work.top) {
    top = work.top;
  } else if (top + height > work.bottom) {
    top = work.bottom - height;
  }
  ::SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

UINT_PTR CWindowWnd::RunModal() {
  const HWND hwnd = hwnd_;
  if (!hwnd || !::IsWindow(hwnd)) return 0;
  const HWND owner = ::GetWindow(hwnd, GW_OWNER);
  ::ShowWindow(hwnd, SW_SHOWNORMAL);
  if (owner) {
    ::EnableWindow(owner, FALSE);
    modalOwner_ = owner;
  }

  UINT_PTR result = 0;
  bool quit = false;
  WPARAM quitCode = 0;
  MSG msg = {};
  // The loop ends when Route clears hwnd_ at WM_NCDESTROY, whichever way the window was destroyed.
  while (hwnd_ == hwnd && ::IsWindow(hwnd)) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      quit = true;
      quitCode = msg.wParam;
      break;
    }
    if (got == -1) break;  // no message can come: do not spin
    // Only posted WM_CLOSE messages pass here, such as those from Close; sent ones go straight to
    // the window procedure and are handled in Route.
    if (msg.message == WM_CLOSE && msg.hwnd == hwnd) {
      result = msg.wParam;
      // Before the window goes, so that activation passes to the owner.
      if (owner) {
        ::EnableWindow(owner, TRUE);
        ::SetFocus(owner);
      }
    }
    // CUIManager gets the first look at each message; when it returns false the message is
    // translated and dispatched the standard way.
    if (!CUIManager::TranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  modalOwner_ = nullptr;
  // Done again after the loop for a window destroyed without a posted WM_CLOSE; enabling an
  // already enabled owner changes nothing.
  if (owner) {
    ::EnableWindow(owner, TRUE);
    ::SetFocus(owner);
  }
  // GetMessageW removed WM_QUIT from the queue; posting it again lets the caller's own message
  // loop end too.
  if (quit) ::PostQuitMessage(static_cast<int>(quitCode));
  return result;
}

void CWindowWnd::Close(UINT_PTR result) {
  if (hwnd_ && ::IsWindow(hwnd_)) ::PostMessageW(hwnd_, WM_CLOSE, result, 0);
}

void CWindowWnd::ShowWindowEx(bool show, bool takeFocus) {
  if (!hwnd_ || !::IsWindow(hwnd_)) return;
  ::ShowWindow(hwnd_, !show ? SW_HIDE : takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
}

void CWindowWnd::SetIcon(UINT resourceId) {
  if (!hwnd_) return;
  const HINSTANCE instance = ClassInstance();
  // LR_SHARED: the system owns the icons and frees them with the module.
  HANDLE big = ::LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                            ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR | LR_SHARED);
  HANDLE small = ::LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                              ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR | LR_SHARED);
  if (big) ::SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (small) ::SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

LRESULT CWindowWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageW(hwnd_, msg, wParam, lParam);
}

BOOL CWindowWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageW(hwnd_, msg, wParam, lParam);
}

LRESULT CWindowWnd::CallPreviousProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::CallWindowProcW(previousProc_, hwnd_, msg, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWindowWnd* self = nullptr;
  // Messages that arrive before WM_NCCREATE find user data 0 and reach DefWindowProc through
  // Route.
  if (msg == WM_NCCREATE) {
    self = static_cast<CWindowWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (self) {
      self->hwnd_ = hwnd;
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
  } else {
    self = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  return Route(self, hwnd, msg, wParam, lParam, false);
}

LRESULT CALLBACK CWindowWnd::SuperClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWindowWnd* self = nullptr;
  if (msg == WM_NCCREATE) {
    self = static_cast<CWindowWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (self) {
      self->hwnd_ = hwnd;
      ::SetPropW(hwnd, kObjectProperty, self);
    }
  } else {
    self = static_cast<CWindowWnd*>(::GetPropW(hwnd, kObjectProperty));
  }
  return Route(self, hwnd, msg, wParam, lParam, true);
}

LRESULT CWindowWnd::Route(CWindowWnd* self, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool property) {
  if (!self) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_DESTROY && self->modalOwner_) {
    // A modal window closed by a sent WM_CLOSE (the system menu, Alt+F4)
    // never passes the loop's WM_CLOSE check: give the owner its input back
    // before this window goes, or activation would pass to another program.
    ::EnableWindow(self->modalOwner_, TRUE);
  }
  // Every message except WM_NCDESTROY goes to the object; WM_NCDESTROY is handled here so the link
  // is removed even when ProcessMessage is overridden.
  if (msg != WM_NCDESTROY) return self->ProcessMessage(msg, wParam, lParam);

  // Called directly rather than through ProcessMessage, so the original class's procedure or
  // DefWindowProc still sees the window's last message.
  const LRESULT result = ::CallWindowProcW(self->previousProc_, hwnd, msg, wParam, lParam);
  if (property) {
    ::RemovePropW(hwnd, kObjectProperty);
  } else {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  }
  // Cleared before AfterDestroy, so an object reused from there starts with no window and its
  // destructor finds none to destroy.
  self->hwnd_ = nullptr;
  // The object may be gone after this call: touch nothing of it.
  self->AfterDestroy(hwnd);
  return result;
}

}  // namespace SkinUI
