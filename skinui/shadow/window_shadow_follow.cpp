// How the shadow follows its owner: the owner's replacement window procedure
// sees every message first and keeps the shadow shown, hidden, placed and
// drawn to match, then passes the message on to the owner's own procedure.
#include "skinui/shadow/window_shadow.h"
#include "skinui/shadow/window_shadow_owners.h"

namespace SkinUI {

LRESULT CALLBACK CWindowShadow::OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ShadowOwners::Entry entry;
  if (!ShadowOwners::Find(hwnd, &entry)) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    // The last message of the window: the handle may be reused after it.
    ShadowOwners::Remove(hwnd);
    if (entry.shadow) entry.shadow->OwnerGone();
  } else if (entry.shadow) {
    entry.shadow->FollowOwner(hwnd, msg, wParam, lParam);
  }
  // The owner's procedure may end the shadow object (a window object
  // destroyed in its own handler): after this call the shadow is looked up
  // again.
  const LRESULT result = ::CallWindowProcW(entry.ownerProc, hwnd, msg, wParam, lParam);
  if (msg == WM_PAINT && ShadowOwners::Find(hwnd, &entry) && entry.shadow) entry.shadow->OwnerPainted(hwnd);
  return result;
}

// A picture that waits for the owner's paint is made after it: the owner's
// own pixels reach the screen first.
void CWindowShadow::OwnerPainted(HWND owner) {
  if (!updatePending_) return;
  updatePending_ = false;
  Update(owner);
}

void CWindowShadow::FollowOwner(HWND owner, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      DestroyShadowWindow();
      status_ = 0;
      break;
    case WM_MOVE:
      if (status_ & kShown) {
        RECT rc = {};
        ::GetWindowRect(owner, &rc);
        const POINT origin = Origin(rc);
        ::SetWindowPos(shadowWnd_, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
      }
      break;
    case WM_SIZE:
      if (!(status_ & kEnabled)) break;
      if (wParam == SIZE_MAXIMIZED || wParam == SIZE_MINIMIZED) {
        ShowShadow(false);
        status_ &= ~kShown;
      } else if (status_ & kOwnerShown) {
        // A grown owner has not painted its new area yet: the shadow waits
        // for that paint. A shrunk one is redrawn at once.
        const UINT width = LOWORD(lParam);
        const UINT height = HIWORD(lParam);
        if (width > LOWORD(ownerSize_) || height > HIWORD(ownerSize_)) {
          updatePending_ = true;
        } else {
          Update(owner);
        }
        if (!(status_ & kShown)) {
          ShowShadow(true);
          status_ |= kShown;
        }
      }
      ownerSize_ = static_cast<uint32_t>(lParam & 0xFFFFFFFF);
      break;
    case WM_DPICHANGED:
      // Seen before the owner takes its new rectangle, region and layout:
      // the picture is made at the new scale with the owner's next paint.
      if (LOWORD(wParam) != 0 && LOWORD(wParam) != dpi_) {
        dpi_ = LOWORD(wParam);
        shownShape_.reset();
        updatePending_ = true;
      }
      break;
    case WM_ACTIVATE:
    case WM_EXITSIZEMOVE:
      // While the owner has not painted since it was shown or grown, its
      // shape may still change (a skinned window sets its region with the
      // WM_SIZE after the activation): the picture waits for that paint.
      if ((status_ & kShown) && !updatePending_) Update(owner);
      break;
    case WM_SHOWWINDOW:
      if (!(status_ & kEnabled)) break;
      if (!wParam) {
        ShowShadow(false);
        status_ &= ~(kShown | kOwnerShown);
      } else if (!(status_ & kOwnerShown)) {
        updatePending_ = true;
        ShowShadow(true);
        status_ |= kShown | kOwnerShown;
      }
      break;
    default:
      break;
  }
}

void CWindowShadow::OwnerGone() {
  DestroyShadowWindow();
  owner_ = nullptr;
  status_ = 0;
  ownerSize_ = 0;
  updatePending_ = false;
}

}  // namespace SkinUI
