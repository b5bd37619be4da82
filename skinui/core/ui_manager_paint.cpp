// Layout on demand and double-buffered painting of the update rectangle.
#include <vector>

#include "skinui/base/dpi_scale.h"
#include "skinui/core/control.h"
#include "skinui/core/ui_manager.h"
#include "skinui/core/ui_manager_surfaces.h"
#include "utils/gdi.h"

namespace SkinUI {
namespace {

// Collects the controls that need a layout without descending into them:
// their own layout places their subtrees.
CControlUI* CollectUpdateNeeded(CControlUI* control, void* data) {
  if (!control->IsUpdateNeeded()) return nullptr;
  static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
  return control;
}

}  // namespace

void CUIManager::LayoutPending() {
  updateNeeded_ = false;
  RECT client = {};
  ::GetClientRect(window_, &client);
  if (::IsRectEmpty(&client)) return;
  if (root_->IsUpdateNeeded()) {
    surfaces_->DiscardOffscreen();
    root_->SetPos(client, true);
  } else {
    std::vector<CControlUI*> found;
    root_->FindControl(&CollectUpdateNeeded, &found, kFindVisible | kFindMeFirst | kFindUpdateTest);
    for (CControlUI* control : found) {
      if (control->IsFloat()) {
        control->SetPos(control->GetRelativePos(), true);
      } else {
        control->SetPos(control->GetPos(), true);
      }
    }
  }
  if (firstLayout_) {
    firstLayout_ = false;
    SendNotify(root_, L"windowinit", 0, 0, false);
  }
}

void CUIManager::OnPaint() {
  if (!root_) {
    PAINTSTRUCT ps = {};
    HDC dc = ::BeginPaint(window_, &ps);
    RECT client = {};
    ::GetClientRect(window_, &client);
    if (dc) ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::EndPaint(window_, &ps);
    return;
  }

  RECT update = {};
  if (!::GetUpdateRect(window_, &update, FALSE)) {
    // Nothing to paint; validate anyway so that an internal paint request
    // does not come back for ever.
    PAINTSTRUCT ps = {};
    ::BeginPaint(window_, &ps);
    ::EndPaint(window_, &ps);
    return;
  }
  if (updateNeeded_) LayoutPending();
  // "windowinit" handlers may have replaced or dropped the tree.
  if (!root_) {
    Invalidate();
    return;
  }
  // After the layout: asked before it, the Tab step would only invalidate
  // again, and this paint's BeginPaint would swallow that request, leaving
  // the focus where it was until some unrelated repaint.
  if (focusNeeded_) SetNextTabControl(true);

  RECT client = {};
  ::GetClientRect(window_, &client);
  const SIZE size = {client.right - client.left, client.bottom - client.top};
  WindowSurfaces& s = *surfaces_;
  if (offscreenPaint_ && s.offscreenBitmap &&
      (s.offscreenSize.cx != size.cx || s.offscreenSize.cy != size.cy)) {
    s.DiscardOffscreen();
  }
  if (offscreenPaint_ && !s.offscreenBitmap && size.cx > 0 && size.cy > 0 && s.windowDC) {
    s.offscreenDC.Reset(::CreateCompatibleDC(s.windowDC.Get()));
    s.offscreenBitmap.Reset(::CreateCompatibleBitmap(s.windowDC.Get(), size.cx, size.cy));
    s.offscreenSize = size;
    if (!s.offscreenDC || !s.offscreenBitmap) s.DiscardOffscreen();
  }

  PAINTSTRUCT ps = {};
  HDC dc = ::BeginPaint(window_, &ps);
  painting_ = true;
  if (dc) {
    const RECT& area = ps.rcPaint;
    if (offscreenPaint_ && s.offscreenBitmap) {
      HDC memory = s.offscreenDC.Get();
      Utils::ScopedSelect select(memory, s.offscreenBitmap.Get());
      root_->DoPaint(memory, area, nullptr);
      // Post-paint controls may drop themselves from the list while drawing.
      const std::vector<CControlUI*> post = postPaint_;
      for (CControlUI* control : post) control->DoPostPaint(memory, area);
      PaintFocusMark(memory, area);
      ::BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, memory, area.left,
               area.top, SRCCOPY);
    } else {
      root_->DoPaint(dc, area, nullptr);
      PaintFocusMark(dc, area);
    }
    if (showUpdateRect_) {
      if (!s.dirtyPen) s.dirtyPen.Reset(::CreatePen(PS_SOLID, 1, RGB(220, 0, 0)));
      Utils::ScopedSelect pen(dc, s.dirtyPen.Get());
      Utils::ScopedSelect brush(dc, ::GetStockObject(HOLLOW_BRUSH));
      ::Rectangle(dc, area.left, area.top, area.right, area.bottom);
    }
  }
  ::EndPaint(window_, &ps);
  painting_ = false;
  // Only a paint of the whole window has drawn all that the page shows.
  if (trimImages_ && dc && ps.rcPaint.left <= 0 && ps.rcPaint.top <= 0 && ps.rcPaint.right >= client.right &&
      ps.rcPaint.bottom >= client.bottom) {
    ReleaseImagesNotDrawn();
  }
  if (updateNeeded_) Invalidate();
}

void CUIManager::PaintFocusMark(HDC dc, const RECT& area) {
  // Only controls that Tab can reach show it: a tab page that took the
  // focus while it was selected is no place for keys to go.
  if (!focusMarkShown_ || !focus_ || !focus_->IsVisible()) return;
  if ((focus_->GetControlFlags() & kFlagTabStop) == 0) return;
  RECT mark = focus_->GetPos();
  // Inside the control, clear of the rounded corners of button images.
  const int inset = ScaleByDpi(2, dpi_);
  ::InflateRect(&mark, -inset, -inset);
  if (mark.right - mark.left < 2 || mark.bottom - mark.top < 2) return;
  // A dotted line inverted against whatever lies under it stays visible on
  // the light pages and on the brand-coloured buttons alike. It may only
  // touch the pixels this paint drew: inverting stale pixels twice would
  // erase it.
  Utils::ScopedSaveDC saved(dc);
  ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  ::DrawFocusRect(dc, &mark);
}

bool CUIManager::PaintContent(HDC dc, const RECT& rc, CControlUI* upTo) {
  if (!root_) return false;
  root_->DoPaint(dc, rc, upTo);
  return true;
}

}  // namespace SkinUI
