/*
 * CComboList owns the popup window that shows a CComboUI's entries. Open registers the window
 * class if needed, sizes the popup to the widest entry and places it below the combo, or above
 * when it does not fit. It then shows it without activation and captures the mouse. WindowProc
 * finds the object through GWLP_USERDATA, set at WM_NCCREATE, and passes messages to Handle.
 * Handle paints, tracks the hot row and reports choices and closes back to the owner. Close clears
 * hwnd_ before destroying the window, and closing_ blocks re-entry through WM_CAPTURECHANGED.
 */
#include "skinui/controls/combo_list.h"

#include <climits>

#include <windowsx.h>

#include "skinui/base/dpi_scale.h"
#include "skinui/controls/combo.h"
#include "skinui/core/ui_manager.h"
#include "skinui/render/renderer.h"
#include "utils/gdi.h"

namespace SkinUI {
namespace {

constexpr wchar_t kClassName[] = L"SkinUIComboList";
constexpr int kItemPaddingY = 6;
constexpr int kItemPaddingX = 8;
constexpr DWORD kListBackground = 0xFFFFFFFF;
constexpr DWORD kListBorder = 0xFFB8C2CC;
constexpr DWORD kListText = 0xFF1F2933;

COLORREF Rgb(DWORD argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

}  // namespace

bool CComboList::RegisterListClass() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  HINSTANCE instance = CUIManager::GetInstance();
  // Already registered: nothing to do.
  if (::GetClassInfoExW(instance, kClassName, &wc)) return true;
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &CComboList::WindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  // A class that already exists counts as success.
  return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

namespace {

void FillRect(HDC dc, const RECT& rc, DWORD argb) {
  const Utils::UniqueBrush brush(::CreateSolidBrush(Rgb(argb)));
  if (brush) ::FillRect(dc, &rc, brush.Get());
}

}  // namespace

CComboList::CComboList(CComboUI* owner) : owner_(owner) {}

CComboList::~CComboList() { Close(); }

int CComboList::ItemHeight() const {
  CUIManager* manager = owner_->GetManager();
  const FontEntry* font = manager ? manager->GetFontInfo(owner_->GetFont()) : nullptr;
  // A missing or non-positive font height counts as 16; the row adds the scaled vertical padding,
  // for example 16 + 6 = 22.
  const int text = font && font->metrics.tmHeight > 0 ? font->metrics.tmHeight : 16;
  return text + ScaleByDpi(kItemPaddingY, manager ? manager->GetDpi() : kBaseDpi);
}

int CComboList::ItemPaddingX() const {
  const CUIManager* manager = owner_->GetManager();
  return ScaleByDpi(kItemPaddingX, manager ? manager->GetDpi() : kBaseDpi);
}

bool CComboList::Open(HWND window, const RECT& anchor, int hot) {
  if (hwnd_) return true;
  CUIManager* manager = owner_->GetManager();
  if (!window || !manager || owner_->GetCount() == 0 || !RegisterListClass()) return false;
  // As wide as the combo, or as its widest entry.
  int width = anchor.right - anchor.left;
  for (int i = 0; i < owner_->GetCount(); ++i) {
    const SIZE size = CRenderer::MeasureText(manager->GetPaintDC(), manager, owner_->GetItemText(i).GetData(),
                                             owner_->GetFont(), DT_SINGLELINE);
    // Text width plus padding on both sides plus 2 for the border: with padding 8, text 130 needs
    // 148, which beats a 120-wide combo.
    if (size.cx + 2 * ItemPaddingX() + 2 > width) width = size.cx + 2 * ItemPaddingX() + 2;
  }
  // The 2 pays for the one-pixel frame at top and bottom; 3 rows of 22 give 68.
  const int height = owner_->GetCount() * ItemHeight() + 2;
  POINT topLeft = {anchor.left, anchor.bottom};
  POINT aboveTop = {anchor.left, anchor.top};
  ::ClientToScreen(window, &topLeft);
  ::ClientToScreen(window, &aboveTop);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  if (::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    // Without room below, it opens upwards.
    if (topLeft.y + height > monitor.rcWork.bottom && aboveTop.y - height >= monitor.rcWork.top)
      topLeft.y = aboveTop.y - height;
    // Pushed left to keep the right edge on the work area; the left edge is not checked.
    if (topLeft.x + width > monitor.rcWork.right) topLeft.x = monitor.rcWork.right - width;
  }
  hot_ = hot;
  // Recorded so that a mouse-move report at an unchanged cursor position does not move the hot
  // row; LONG_MIN makes any first move count.
  if (!::GetCursorPos(&pointer_)) pointer_ = {LONG_MIN, LONG_MIN};
  // Non-activating and topmost, so the owner's window keeps focus and its key handling. this
  // travels as the creation parameter for WindowProc.
  hwnd_ = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kClassName, L"", WS_POPUP,
                            topLeft.x, topLeft.y, width, height, window, nullptr, CUIManager::GetInstance(), this);
  if (!hwnd_) return false;
  ::ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  ::SetCapture(hwnd_);
  return true;
}

void CComboList::Close() {
  // ReleaseCapture sends WM_CAPTURECHANGED, which would call Close again; closing_ stops that.
  if (!hwnd_ || closing_) return;
  closing_ = true;
  const HWND hwnd = hwnd_;
  if (::GetCapture() == hwnd) ::ReleaseCapture();
  // Cleared before DestroyWindow, so messages sent during destruction fail the hwnd_ check in
  // WindowProc and go to DefWindowProc.
  hwnd_ = nullptr;
  ::DestroyWindow(hwnd);
  closing_ = false;
}

void CComboList::SetHot(int index) {
  // -1 (no hot row) is allowed; an unchanged or out-of-range index causes no repaint.
  if (index < -1 || index >= owner_->GetCount() || index == hot_) return;
  hot_ = index;
  if (hwnd_) ::InvalidateRect(hwnd_, nullptr, FALSE);
}

int CComboList::ItemAt(POINT client) const {
  if (!hwnd_) return -1;
  RECT rc = {};
  ::GetClientRect(hwnd_, &rc);
  if (!::PtInRect(&rc, client)) return -1;
  // The 1 skips the top border: with rows of 22, y 45 gives (45 - 1) / 22 = 2.
  const int index = (client.y - 1) / ItemHeight();
  return index >= 0 && index < owner_->GetCount() ? index : -1;
}

void CComboList::Paint(HDC dc, const RECT& client) {
  CUIManager* manager = owner_->GetManager();
  // The whole client area in the border colour, then the inner part in the background colour,
  // leaves a one-pixel frame.
  FillRect(dc, client, kListBorder);
  RECT inner = {client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
  FillRect(dc, inner, kListBackground);
  if (!manager) return;
  const int height = ItemHeight();
  for (int i = 0; i < owner_->GetCount(); ++i) {
    RECT item = {inner.left, inner.top + i * height, inner.right, inner.top + (i + 1) * height};
    if (i == hot_) FillRect(dc, item, manager->GetDefaultSelectedBkColor());
    RECT text = {item.left + ItemPaddingX(), item.top, item.right - ItemPaddingX(), item.bottom};
    CRenderer::DrawPlainText(dc, manager, text, owner_->GetItemText(i).GetData(), kListText, owner_->GetFont(),
                             DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
}

LRESULT CALLBACK CComboList::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* list = reinterpret_cast<CComboList*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Cleared at the last message, so any later message finds no object.
  if (msg == WM_NCDESTROY) ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  // Messages before WM_NCCREATE, after WM_NCDESTROY, or of a list that has
  // already let go of its window.
  if (!list || list->hwnd_ != hwnd) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  return list->Handle(msg, wParam, lParam);
}

LRESULT CComboList::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEACTIVATE:
      // A click never activates the popup.
      return MA_NOACTIVATE;
    case WM_PAINT: {
      PAINTSTRUCT ps = {};
      HDC dc = ::BeginPaint(hwnd_, &ps);
      RECT client = {};
      ::GetClientRect(hwnd_, &client);
      if (dc) Paint(dc, client);
      ::EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Nothing is erased, because WM_PAINT fills every pixel.
      return 1;
    case WM_MOUSEMOVE: {
      const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      POINT screen = at;
      ::ClientToScreen(hwnd_, &screen);
      // A report at an unchanged screen position is ignored.
      if (screen.x == pointer_.x && screen.y == pointer_.y) return 0;
      pointer_ = screen;
      const int index = ItemAt(at);
      // Moving over the border or outside the rows keeps the last hot row.
      if (index >= 0) SetHot(index);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // A press outside the entries closes the list; inside, the release chooses.
      if (ItemAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) < 0) owner_->CloseList();
      return 0;
    case WM_LBUTTONUP: {
      const int index = ItemAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // A release on an entry chooses it; a release elsewhere does nothing.
      if (index >= 0) owner_->ChooseFromList(index);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Capture taken by another window closes the list; the capture release from the list's own
      // Close is excluded by closing_.
      if (!closing_ && reinterpret_cast<HWND>(lParam) != hwnd_) owner_->CloseList();
      return 0;
    default:
      return ::DefWindowProcW(hwnd_, msg, wParam, lParam);
  }
}

}  // namespace SkinUI
