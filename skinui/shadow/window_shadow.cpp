#include "skinui/shadow/window_shadow.h"

#include <cstring>
#include <utility>

#include "skinui/render/render_surface.h"
#include "skinui/render/renderer.h"
#include "skinui/shadow/window_shadow_owners.h"
#include "utils/gdi.h"

namespace SkinUI {

namespace {

constexpr const wchar_t* kShadowClass = L"SkinShadowWnd";
constexpr int kLimit = 20;  // the largest size, sharpness and shift either way

// Set once by Initialize; until then every shadow stays off.
struct ShadowProcess {
  bool initialized = false;
  HINSTANCE instance = nullptr;
};

ShadowProcess& Process() {
  static ShadowProcess process;
  return process;
}

}  // namespace

void CWindowShadow::ImageRelease::operator()(ImageEntry* image) const { CRenderer::ReleaseImageEntry(image, true); }

CWindowShadow::CWindowShadow() = default;

CWindowShadow::~CWindowShadow() {
  if (owner_ && !::IsWindow(owner_)) {
    // Gone without its last message reaching us (its procedure was replaced
    // without passing messages on): the entry must not outlive the handle.
    ShadowOwners::Remove(owner_);
  } else if (owner_) {
    ShadowOwners::Entry entry;
    const bool ours = ::GetWindowLongPtrW(owner_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&OwnerProc);
    if (ours && ShadowOwners::Find(owner_, &entry)) {
      ::SetWindowLongPtrW(owner_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entry.ownerProc));
      ShadowOwners::Remove(owner_);
    } else {
      // Someone replaced the owner's procedure after us and calls ours on:
      // the entry stays, so that ours still finds the procedure to pass
      // messages to, but no longer this object.
      ShadowOwners::ForgetShadow(owner_);
    }
  }
  DestroyShadowWindow();
}

bool CWindowShadow::Initialize(HINSTANCE instance) {
  ShadowProcess& process = Process();
  if (process.initialized) return false;
  if (!instance) instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &ShadowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  wc.lpszClassName = kShadowClass;
  if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  process.instance = instance;
  process.initialized = true;
  return true;
}

LRESULT CALLBACK CWindowShadow::ShadowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A click lands on the owner below (WS_EX_TRANSPARENT); the shadow itself
  // must never take the activation from it.
  if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

void CWindowShadow::CreateFor(HWND owner) {
  const ShadowProcess& process = Process();
  if (!process.initialized || !owner || !::IsWindow(owner)) return;
  if (owner_) return;  // already following a window
  // An owner whose earlier shadow object went while our procedure stayed in
  // its chain needs no second replacement: the new object takes the entry.
  const bool adopted = ShadowOwners::Adopt(owner, this);
  if (!adopted) {
    const ShadowOwners::Entry entry{owner, this, reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(owner, GWLP_WNDPROC))};
    if (!entry.ownerProc || !ShadowOwners::Add(entry)) return;
  }
  shadowWnd_ = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowClass, nullptr, WS_POPUPWINDOW,
                                 CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, owner, nullptr, process.instance, nullptr);
  if (!shadowWnd_) {
    if (adopted) {
      ShadowOwners::ForgetShadow(owner);
    } else {
      ShadowOwners::Remove(owner);
    }
    return;
  }
  owner_ = owner;
  ownerSize_ = 0;
  updatePending_ = false;
  if (!(::GetWindowLongPtrW(owner, GWL_STYLE) & WS_VISIBLE)) {
    status_ = kEnabled;
  } else if (::IsIconic(owner) || ::IsZoomed(owner)) {
    status_ = kEnabled | kOwnerShown;
  } else {
    status_ = kEnabled | kShown | kOwnerShown;
    Update(owner);
  }
  if (!adopted) ::SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OwnerProc));
}

bool CWindowShadow::SetSize(int n) {
  if (n < -kLimit || n > kLimit) return false;
  if (n == size_) return true;
  size_ = static_cast<int8_t>(n);
  Changed();
  return true;
}

bool CWindowShadow::SetSharpness(unsigned n) {
  if (n > static_cast<unsigned>(kLimit)) return false;
  if (n == static_cast<unsigned>(sharpness_)) return true;
  sharpness_ = static_cast<uint8_t>(n);
  Changed();
  return true;
}

bool CWindowShadow::SetDarkness(unsigned n) {
  if (n > 255) return false;
  if (n == static_cast<unsigned>(darkness_)) return true;
  darkness_ = static_cast<uint8_t>(n);
  Changed();
  return true;
}

bool CWindowShadow::SetPosition(int x, int y) {
  if (x < -kLimit || x > kLimit || y < -kLimit || y > kLimit) return false;
  if (x == offsetX_ && y == offsetY_) return true;
  offsetX_ = static_cast<int8_t>(x);
  offsetY_ = static_cast<int8_t>(y);
  Changed();
  return true;
}

bool CWindowShadow::SetDpi(UINT dpi) {
  if (dpi == 0) return false;
  if (dpi == dpi_) return true;
  dpi_ = dpi;
  Changed();
  return true;
}

bool CWindowShadow::SetColor(COLORREF color) {
  if (color == color_) return true;
  color_ = color;
  Changed();
  return true;
}

bool CWindowShadow::SetImage(const wchar_t* name, RECT margin, RECT holeOffset) {
  if (!name || !*name) return false;
  ImageEntry* image = CRenderer::LoadImageEntry(name, nullptr, 0);
  if (!image) return false;
  image_.reset(image);
  imageMargin_ = margin;
  imageHoleOffset_ = holeOffset;
  Changed();
  return true;
}

void CWindowShadow::Changed() {
  shownShape_.reset();
  if (status_ & kShown) Update(owner_);
}

HWND CWindowShadow::ShadowWindow() const { return shadowWnd_; }

void CWindowShadow::Update(HWND owner) {
  if (!Process().initialized || !shadowWnd_ || !::IsWindow(shadowWnd_)) return;
  OwnerShape shape;
  const bool known = ShapeOf(owner, &shape);
  if (known && shownShape_ && shownShape_->SameShape(shape)) {
    const POINT origin = Origin(shape.rect);
    ::SetWindowPos(shadowWnd_, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    return;
  }
  shownShape_.reset();
  ShadowImage picture;
  if (!Render(owner, &picture)) return;
  ++picturesComputed_;

  Utils::UniqueWindowDC screen(nullptr);
  if (!screen) return;
  // Both are premultiplied and top-down, rows packed at the picture's width:
  // the picture goes in as it is.
  Render::DibSurface surface(screen.Get(), picture.width, picture.height);
  if (!surface.Valid()) return;
  std::memcpy(surface.Pixels(), picture.pixels.data(),
              static_cast<size_t>(picture.width) * picture.height * sizeof(uint32_t));

  ::SetWindowPos(shadowWnd_, nullptr, picture.origin.x, picture.origin.y, picture.width, picture.height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  POINT destination = picture.origin;
  SIZE size = {picture.width, picture.height};
  POINT source = {0, 0};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  if (!::UpdateLayeredWindow(shadowWnd_, screen.Get(), &destination, &size, surface.DC(), &source, 0, &blend,
                             ULW_ALPHA)) {
    return;
  }
  if (known) shownShape_ = std::move(shape);
  // Shown once it has a picture (see ShowShadow).
  if ((status_ & kShown) && !::IsWindowVisible(shadowWnd_)) ::ShowWindow(shadowWnd_, SW_SHOWNA);
}

void CWindowShadow::ShowShadow(bool show) {
  if (!shadowWnd_) return;
  if (!show) {
    // A hidden layered window is not relied on to keep its picture.
    shownShape_.reset();
    ::ShowWindow(shadowWnd_, SW_HIDE);
    return;
  }
  // Only a window that holds its picture is shown here; one still waiting
  // for it is shown by the Update that gives it one. A layered window shown
  // without a picture shows nothing, and under Wine it held up the owner's
  // showing by two seconds when the owner was larger than the screen.
  if (shownShape_) ::ShowWindow(shadowWnd_, SW_SHOWNA);
}

void CWindowShadow::DestroyShadowWindow() {
  shownShape_.reset();
  const HWND shadow = std::exchange(shadowWnd_, nullptr);
  if (!shadow || !::IsWindow(shadow)) return;
  // At once on its own thread: a posted WM_CLOSE would wait for a message
  // loop that may already have ended. Another thread's window can only be
  // asked to close.
  if (::GetWindowThreadProcessId(shadow, nullptr) == ::GetCurrentThreadId()) {
    ::DestroyWindow(shadow);
  } else {
    ::PostMessageW(shadow, WM_CLOSE, 0, 0);
  }
}

}  // namespace SkinUI
