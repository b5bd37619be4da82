/*
 * Implements the Edit control, a label that paints its own text while idle and, when it takes the
 * focus, creates a CEditWnd over its text area through StartEditing. The control owns that window
 * through native_. PlaceNativeWindow keeps the window over NativeEditRect after every SetPos, Move
 * and DPI change, and hiding the control or any ancestor ends the editing by clearing the
 * manager's focus. Setters that touch the native control also forward their value to an open
 * window, while typed text comes back through CEditWnd. The destructor detaches the window before
 * destroying it, so the window's teardown does not call back into a half-destroyed control.
 */
#include "skinui/controls/edit.h"

#include <cstring>

#include "skinui/base/attribute_values.h"
#include "skinui/controls/edit_wnd.h"
#include "skinui/render/renderer.h"
#include "skinui/core/ui_manager.h"

namespace SkinUI {

// The padding is stored in skin units (4 left and right, 3 top and bottom) and scaled by
// GetTextPadding at the control's DPI. The background is opaque white.
CEditUI::CEditUI() {
  textPadding_ = CUIRect(4, 3, 4, 3);
  SetBkColor(0xFFFFFFFF);
}

CEditUI::~CEditUI() {
  if (!native_) return;
  // The window must not report to a control that is half destroyed.
  native_->DetachOwner();
  // DestroyWindow runs the window's teardown while owner_ is already null, so AfterDestroy returns
  // early instead of calling NativeWindowGone, and the reset below deletes the object here.
  const HWND hwnd = native_->GetHWND();
  if (hwnd) ::DestroyWindow(hwnd);
  native_.reset();
}

const wchar_t* CEditUI::GetClass() const { return L"Edit"; }

void* CEditUI::GetInterface(const wchar_t* name) {
  if (name && std::wcscmp(name, L"Edit") == 0) return this;
  return CLabelUI::GetInterface(name);
}

// A disabled edit offers no flags, so it asks for neither the cursor shape nor a Tab stop.
UINT CEditUI::GetControlFlags() const { return IsEnabled() ? (kFlagSetCursor | kFlagTabStop) : 0; }

HWND CEditUI::GetNativeWindow() const { return native_ ? native_->GetHWND() : nullptr; }

// Does nothing while a native control exists or before the control belongs to a manager.
void CEditUI::StartEditing() {
  if (native_ || !manager_) return;
  auto native = std::make_unique<CEditWnd>(this);
  CEditWnd* created = native.get();
  // native_ is set before Init runs. If the new window loses the focus at once, its teardown calls
  // NativeWindowGone, which must find and delete this same object. Comparing with created
  // afterwards tells that case apart from a plain creation failure.
  native_ = std::move(native);
  // A window that could not be made, or that lost the focus at once, leaves
  // nothing behind (NativeWindowGone already let it go in the second case).
  if (!created->Init() && native_.get() == created) native_.reset();
}

// Called by CEditWnd::AfterDestroy as its last step, because deleting the CEditWnd here ends that
// object.
void CEditUI::NativeWindowGone() { native_.reset(); }

CUIRect CEditUI::NativeEditRect() {
  CUIRect rc = rcItem_;
  rc.left += GetTextPadding().left;
  rc.top += GetTextPadding().top;
  rc.right -= GetTextPadding().right;
  rc.bottom -= GetTextPadding().bottom;
  // When the font is shorter than the padded area, the rectangle is cut to the font's height and
  // centred. For a 30-pixel area and a 16-pixel font, top moves down by (30-16)/2 = 7 and bottom
  // becomes top + 16.
  if (manager_) {
    const FontEntry* font = manager_->GetFontInfo(font_);
    const int fontHeight = font ? font->metrics.tmHeight : 0;
    if (fontHeight > 0 && fontHeight < rc.GetHeight()) {
      rc.top += (rc.GetHeight() - fontHeight) / 2;
      rc.bottom = rc.top + fontHeight;
    }
  }
  // Each ancestor up to the root clips the rectangle to its client area. An invisible ancestor, or
  // an empty intersection, yields an empty rectangle.
  for (const CControlUI* ancestor = parent_; ancestor; ancestor = ancestor->GetParent()) {
    if (!ancestor->IsVisible()) return CUIRect();
    if (!rc.Intersect(ancestor->GetClientPos())) return CUIRect();
  }
  return rc;
}

void CEditUI::PlaceNativeWindow() {
  const HWND hwnd = GetNativeWindow();
  if (!hwnd) return;
  const CUIRect rc = NativeEditRect();
  // An empty rectangle hides the window instead of sizing it to nothing. Otherwise SWP_SHOWWINDOW
  // also shows a window that an earlier call hid, without activating it or changing the Z order.
  if (rc.IsEmpty()) {
    ::ShowWindow(hwnd, SW_HIDE);
  } else {
    ::SetWindowPos(hwnd, nullptr, rc.left, rc.top, rc.GetWidth(), rc.GetHeight(),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

void CEditUI::EndEditingIfHidden() {
  // Ends the editing by taking the focus away through the manager, and only while a native control
  // is open and the control itself is hidden.
  if (native_ && manager_ && !IsVisible()) manager_->SetFocus(nullptr, true);
}

void CEditUI::SetText(const wchar_t* text) {
  // text_ is updated first in every case, so GetText is current even when no native window exists
  // to report the change.
  text_.Assign(text);
  needEstimate_ = true;
  if (const HWND hwnd = GetNativeWindow()) {
    ::SetWindowTextW(hwnd, text_.GetData());  // reports the change itself
  } else if (manager_) {
    manager_->NotifyControlChange(this, ControlChange::kValue);
  }
  Invalidate();
}

void CEditUI::DpiChanged() {
  needEstimate_ = true;
  const HWND hwnd = GetNativeWindow();
  if (!hwnd || !manager_) return;
  ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(manager_->GetFont(font_)), FALSE);
  PlaceNativeWindow();
}

void CEditUI::SetPos(RECT rc, bool needInvalidate) {
  // Every change of position moves an open native window along with the control.
  CLabelUI::SetPos(rc, needInvalidate);
  PlaceNativeWindow();
}

void CEditUI::Move(SIZE offset, bool needInvalidate) {
  CLabelUI::Move(offset, needInvalidate);
  PlaceNativeWindow();
}

void CEditUI::SetVisible(bool visible) {
  CLabelUI::SetVisible(visible);
  // Hiding the control ends the editing; showing it again does not restart it.
  EndEditingIfHidden();
}

void CEditUI::SetInternVisible(bool visible) {
  // Not stored: a hidden ancestor already hides the native control through
  // NativeEditRect, and ends the editing here.
  if (!visible && native_ && manager_) manager_->SetFocus(nullptr, true);
}

void CEditUI::SetEnabled(bool enabled) {
  CLabelUI::SetEnabled(enabled);
  // Clearing hot_ lets PaintStatusImage choose the disabled image and lets a later mouse enter
  // mark the control again.
  if (!IsEnabled()) hot_ = false;
}

void CEditUI::HandleEvent(ControlEvent& event) {
  // When the control has mouse input turned off, mouse events go to the parent, or to the label's
  // handling when there is no parent.
  if (!IsMouseEnabled() && IsMouseEvent(event.kind)) {
    if (parent_) {
      parent_->HandleEvent(event);
    } else {
      CLabelUI::HandleEvent(event);
    }
    return;
  }
  const bool enabled = IsEnabled();
  switch (event.kind) {
    case kEventSetCursor:
      if (!enabled) break;
      ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
      return;
    case kEventWindowSize:
      // The native control closes as the focus leaves; the next paint brings
      // the focus back, and the editing starts again at the new place.
      if (native_ && manager_) manager_->SetFocusNeeded(this);
      break;
    case kEventScrollWheel:
      // While a native control is open the wheel stops here and never reaches the label's
      // handling.
      if (native_) return;
      break;
    case kEventSetFocus:
      if (!enabled) break;
      // A focus event that arrives while a native window is open is not passed to the label.
      // Otherwise the editing starts and the label records the focus.
      if (native_) return;
      StartEditing();
      Invalidate();
      break;
    case kEventKillFocus:
      if (enabled) Invalidate();
      break;
    case kEventMouseMove:
    case kEventButtonUp:
    case kEventContextMenu:
      // Moves, button-ups and context menus stop here and never reach the label's handling.
      return;
    case kEventMouseEnter:
      // The control is marked hot only when the pointer is really inside and it was not hot yet,
      // so repeated enters repaint once.
      if (rcItem_.Contains(event.mouse) && enabled && !hot_) {
        hot_ = true;
        Invalidate();
      }
      break;
    case kEventButtonDown:
    case kEventRButtonDown:
    case kEventDblClick: {
      if (!enabled) return;
      // Every press first releases the manager's mouse capture. A press on a focused control with
      // no native window starts the editing. With a window open, the click is forwarded to it,
      // unless autoSelAll_ keeps the whole-text selection.
      if (manager_) manager_->ReleaseCapture();
      if (IsFocused() && !native_) {
        StartEditing();
      } else if (const HWND hwnd = GetNativeWindow()) {
        if (!autoSelAll_) {
          // Puts the caret where the user clicked.
          ::SendMessageW(hwnd, EM_SETSEL, 0, 0);
          // These are client coordinates of the native window. A click at x 120 on an item
          // starting at x 100, with a scaled left padding of 4, reaches the edit at x 16.
          const int x = event.mouse.x - rcItem_.left - GetTextPadding().left;
          const int y = event.mouse.y - rcItem_.top - GetTextPadding().top;
          ::SendMessageW(hwnd, WM_LBUTTONDOWN, event.wParam, MAKELPARAM(x, y));
        }
      }
      return;
    }
    case kEventMouseLeave:
      // A leave reported while the pointer is still inside the item is not accepted. The manager
      // is asked to report the leave again, and the hot state stays.
      if (rcItem_.Contains(event.mouse)) {
        if (manager_) manager_->AddMouseLeaveNeeded(this);
        return;
      }
      if (enabled && hot_) {
        hot_ = false;
        Invalidate();
      }
      if (manager_) manager_->RemoveMouseLeaveNeeded(this);
      break;
    default:
      break;
  }
  CLabelUI::HandleEvent(event);
}

void CEditUI::SetMaxChar(int maxChar) {
  maxChar_ = maxChar;
  // The limit reaches an open window at once; later windows get it in Init.
  if (const HWND hwnd = GetNativeWindow()) ::SendMessageW(hwnd, EM_LIMITTEXT, static_cast<WPARAM>(maxChar_), 0);
}

void CEditUI::SetReadOnly(bool readOnly) {
  // An unchanged value returns early. A change reaches an open native window at once and repaints
  // the control.
  if (readOnly_ == readOnly) return;
  readOnly_ = readOnly;
  if (const HWND hwnd = GetNativeWindow()) ::SendMessageW(hwnd, EM_SETREADONLY, readOnly_ ? TRUE : FALSE, 0);
  Invalidate();
}

void CEditUI::SetNumberOnly(bool numberOnly) {
  // Only the stored style bit changes, and IsNumberOnly reads that same bit back.
  if (numberOnly) {
    extraStyle_ |= ES_NUMBER;
  } else {
    extraStyle_ &= ~static_cast<DWORD>(ES_NUMBER);
  }
}

void CEditUI::SetPasswordMode(bool password) {
  if (password_ == password) return;
  password_ = password;
  Invalidate();
}

void CEditUI::SetPasswordChar(wchar_t ch) {
  if (passwordChar_ == ch) return;
  passwordChar_ = ch;
  if (const HWND hwnd = GetNativeWindow()) {
    // The open window gets the new character only while password mode is on.
    if (password_) ::SendMessageW(hwnd, EM_SETPASSWORDCHAR, passwordChar_, 0);
  }
  Invalidate();
}

void CEditUI::SetTipValue(const wchar_t* tip) {
  tipValue_.Assign(tip);
  Invalidate();
}

void CEditUI::SetTipValueColor(DWORD color) {
  tipValueColor_ = color;
  Invalidate();
}

void CEditUI::SetNormalImage(const wchar_t* description) { SetImageDescription(normalImage_, description); }
void CEditUI::SetHotImage(const wchar_t* description) { SetImageDescription(hotImage_, description); }
void CEditUI::SetFocusedImage(const wchar_t* description) { SetImageDescription(focusedImage_, description); }
void CEditUI::SetDisabledImage(const wchar_t* description) { SetImageDescription(disabledImage_, description); }

void CEditUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return;
  if (AttributeIs(name, L"readonly")) {
    SetReadOnly(AttributeIsTrue(value));
  } else if (AttributeIs(name, L"numberonly")) {
    SetNumberOnly(AttributeIsTrue(value));
  } else if (AttributeIs(name, L"password")) {
    SetPasswordMode(AttributeIsTrue(value));
  } else if (AttributeIs(name, L"autoselall")) {
    SetAutoSelAll(AttributeIsTrue(value));
  } else if (AttributeIs(name, L"maxchar")) {
    SetMaxChar(AttributeInt(value));
  } else if (AttributeIs(name, L"normalimage")) {
    SetNormalImage(value);
  } else if (AttributeIs(name, L"hotimage")) {
    SetHotImage(value);
  } else if (AttributeIs(name, L"focusedimage")) {
    SetFocusedImage(value);
  } else if (AttributeIs(name, L"disabledimage")) {
    SetDisabledImage(value);
  } else if (AttributeIs(name, L"nativebkcolor")) {
    SetNativeBkColor(AttributeColor(value, true));
  } else if (AttributeIs(name, L"tipvalue")) {
    SetTipValue(value);
  } else if (AttributeIs(name, L"tipvaluecolor")) {
    SetTipValueColor(AttributeColor(value, true));
  } else {
    // Names not handled here fall through to the label, so label attributes such as align and font
    // also apply to an edit.
    CLabelUI::SetAttribute(name, value);
  }
}

CUISize CEditUI::EstimateSize(SIZE) {
  const CUISize fixed(GetFixedWidth(), GetFixedHeight());
  // A fixed height returns the fixed size unchanged. Otherwise the height is the font's tmHeight
  // plus Scaled(8): a 16-pixel font with Scaled(8) of 8 gives 24. The width stays the fixed width,
  // which is 0 when none is set.
  if (fixed.cy != 0) return fixed;
  const FontEntry* font = manager_ ? manager_->GetFontInfo(font_) : nullptr;
  const int textHeight = font ? font->metrics.tmHeight : 0;
  return CUISize(fixed.cx, textHeight + Scaled(8));
}

// The state image is chosen in order (disabled, then focused, then hot). It is used when its
// description is set and DrawImage succeeds. Otherwise the normal image is drawn, so an unset or
// failed state image falls back to the normal one.
void CEditUI::PaintStatusImage(HDC dc) {
  ImageDrawInfo* special = nullptr;
  if (!IsEnabled()) {
    special = &disabledImage_;
  } else if (IsFocused()) {
    special = &focusedImage_;
  } else if (hot_) {
    special = &hotImage_;
  }
  if (special && !special->drawString.IsEmpty() && DrawImage(dc, *special)) return;
  if (!normalImage_.drawString.IsEmpty()) DrawImage(dc, normalImage_);
}

void CEditUI::PaintText(HDC dc) {
  ResolveDefaultColors();
  // The tip colour is used when the text is empty or equals the tip, and the disabled colour
  // overrides both.
  const bool showTip = text_.IsEmpty() || text_ == tipValue_.GetData();
  DWORD color = showTip ? tipValueColor_ : textColor_;
  if (!IsEnabled()) color = disabledTextColor_;

  CUIString shown;
  // An empty text shows the tip. Password mode shows one passwordChar_ per character, so a
  // 5-character text shows "*****" by default. The result is drawn as a single line inside the
  // padding.
  if (text_.IsEmpty()) {
    shown = tipValue_;
  } else if (password_) {
    for (int i = 0; i < text_.GetLength(); ++i) shown += passwordChar_;
  } else {
    shown = text_;
  }
  if (shown.IsEmpty()) return;
  CUIRect rc = rcItem_;
  rc.left += GetTextPadding().left;
  rc.top += GetTextPadding().top;
  rc.right -= GetTextPadding().right;
  rc.bottom -= GetTextPadding().bottom;
  CRenderer::DrawPlainText(dc, manager_, rc, shown.GetData(), color, font_, textStyle_ | DT_SINGLELINE);
}

}  // namespace SkinUI
