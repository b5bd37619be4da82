/*
 * CButtonUI extends CLabelUI with a bitmask state_ that HandleEvent drives from mouse, keyboard,
 * focus and timer events, and that the paint methods read to pick a background colour, image and
 * text colour. A press inside sets pushed and captured, and the release inside calls Activate,
 * which sends "click". Hover sets hot and, when fadeDelta_ is non-zero, StartFade runs a repeating
 * timer. On each tick FadeStep moves fadeAlpha_ toward 0 (hot) or 255 (not hot). PaintStatusImage
 * then blends the hot and normal images by that alpha.
 */
#include "skinui/controls/button.h"

#include <cwchar>

#include "skinui/base/attribute_values.h"
#include "skinui/render/renderer.h"
#include "skinui/core/ui_manager.h"

namespace SkinUI {

// Button text defaults to one centred line.
CButtonUI::CButtonUI() { textStyle_ = DT_CENTER | DT_VCENTER | DT_SINGLELINE; }

CButtonUI::~CButtonUI() = default;

const wchar_t* CButtonUI::GetClass() const { return L"Button"; }

void* CButtonUI::GetInterface(const wchar_t* name) {
  if (name && wcscmp(name, L"Button") == 0) return static_cast<CButtonUI*>(this);
  return CLabelUI::GetInterface(name);
}

UINT CButtonUI::GetControlFlags() const {
  // The cursor flag is set only while enabled and the tab-stop flag only when keyboard input is
  // enabled; the two bits are ORed together.
  return (IsEnabled() ? static_cast<UINT>(kFlagSetCursor) : 0u) | (IsKeyboardEnabled() ? static_cast<UINT>(kFlagTabStop) : 0u);
}

bool CButtonUI::Activate() {
  // When CControlUI refuses the activation, no "click" goes out and false is returned.
  if (!CControlUI::Activate()) return false;
  if (manager_) manager_->SendNotify(this, L"click");
  return true;
}

void CButtonUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  // Disabling wipes every state bit, so a button disabled while pressed, captured or hot is not
  // drawn that way, and a later release cannot click it.
  if (!IsEnabled()) state_ = 0;
}

void CButtonUI::StartFade() {
  // A zero fadeDelta_ means no fade, so no timer is started; the timer repeats every kFadeInterval
  // until FadeStep kills it.
  if (fadeDelta_ != 0 && manager_) manager_->SetTimer(this, kFadeTimer, kFadeInterval);
}

void CButtonUI::FadeStep() {
  // Hot drives alpha down toward 0, which shows the hot image. Example with delta 40 from 255:
  // 215, 175, 135, 95, 55, 15, then 15 > 40 fails, so alpha becomes 0 and the timer stops after
  // seven ticks.
  if (state_ & kStateHot) {
    if (fadeAlpha_ > fadeDelta_) {
      fadeAlpha_ = static_cast<BYTE>(fadeAlpha_ - fadeDelta_);
    } else {
      fadeAlpha_ = 0;
      if (manager_) manager_->KillTimer(this, kFadeTimer);
    }
  } else {
    // 255 - fadeDelta_ is computed as int, so it cannot wrap. With delta 40 the steps go 0, 40, …,
    // 200, 240, then 240 < 215 fails, so alpha becomes 255 and the timer stops.
    if (fadeAlpha_ < 255 - fadeDelta_) {
      fadeAlpha_ = static_cast<BYTE>(fadeAlpha_ + fadeDelta_);
    } else {
      fadeAlpha_ = 255;
      if (manager_) manager_->KillTimer(this, kFadeTimer);
    }
  }
  Invalidate();
}

void CButtonUI::HandleEvent(ControlEvent& event) {
  // With mouse input disabled, mouse events go unchanged to the parent, or to CLabelUI's handling
  // when there is no parent.
  if (!IsMouseEnabled() && IsMouseEvent(event.kind)) {
    if (parent_) {
      parent_->HandleEvent(event);
    } else {
      CLabelUI::HandleEvent(event);
    }
    return;
  }
  // Computed for every event, but only the mouse cases below read it.
  const bool inside = rcItem_.Contains(event.mouse);
  switch (event.kind) {
    case kEventSetFocus:
    case kEventKillFocus:
      // Focus changes only repaint here; the focused bit itself is refreshed at paint time by
      // RefreshFlags.
      Invalidate();
      break;
    case kEventKeyDown:
      if (IsKeyboardEnabled() && IsEnabled()) {
        // Space and Return activate and are consumed; any other key falls through to CLabelUI.
        if (event.key == VK_SPACE || event.key == VK_RETURN) {
          Activate();
          return;
        }
      }
      break;
    case kEventButtonDown:
    case kEventDblClick:
      if (inside && IsEnabled()) {
        // A double click counts as another press, so quick repeated clicks each start a press that
        // the release can turn into a click.
        state_ |= kStatePushed | kStateCaptured;
        Invalidate();
      }
      return;
    case kEventMouseMove:
      // Only during a capture: leaving the rectangle draws the button unpressed and coming back
      // presses it again, while captured stays set so the release decides.
      if (state_ & kStateCaptured) {
        if (inside) {
          state_ |= kStatePushed;
        } else {
          state_ &= ~static_cast<UINT>(kStatePushed);
        }
        Invalidate();
      }
      return;
    case kEventButtonUp:
      if (state_ & kStateCaptured) {
        // Cleared first: a "click" handler may disable or hide the button.
        state_ &= ~static_cast<UINT>(kStatePushed | kStateCaptured);
        Invalidate();
        // A release outside, after a press inside, sends no click.
        if (inside && IsEnabled()) Activate();
      }
      return;
    case kEventContextMenu:
      if (IsContextMenuUsed() && IsEnabled() && manager_) {
        manager_->SendNotify(this, L"menu", event.wParam, event.lParam);
      }
      return;
    case kEventMouseEnter:
      // The not-yet-hot test keeps a repeated enter from restarting the fade or sending
      // "mouseenter" twice.
      if (inside && IsEnabled() && !(state_ & kStateHot)) {
        state_ |= kStateHot;
        Invalidate();
        StartFade();
        if (manager_) manager_->SendNotify(this, L"mouseenter", event.wParam, event.lParam);
        return;
      }
      break;
    case kEventMouseLeave:
      if (inside) {
        // Still over the button (a child or cover took the mouse): the
        // manager reports the real leave later.
        if (manager_) manager_->AddMouseLeaveNeeded(this);
        return;
      }
      // A real leave: the manager no longer needs to report one later.
      if (manager_) manager_->RemoveMouseLeaveNeeded(this);
      // Only an enabled, hot button loses hot and sends "mouseleave"; any other leave goes on to
      // CLabelUI.
      if (IsEnabled() && (state_ & kStateHot)) {
        state_ &= ~static_cast<UINT>(kStateHot);
        Invalidate();
        StartFade();
        if (manager_) manager_->SendNotify(this, L"mouseleave", event.wParam, event.lParam);
        return;
      }
      break;
    // Every set-cursor event that reaches the button shows the hand cursor and is consumed.
    case kEventSetCursor:
      ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
      return;
    case kEventTimer:
      // Only the fade timer key is handled here; other timer keys go to CLabelUI.
      if (event.wParam == kFadeTimer) {
        FadeStep();
        return;
      }
      break;
    default:
      break;
  }
  // Every case that breaks out of the switch also gets CLabelUI's handling.
  CLabelUI::HandleEvent(event);
}

// Each setter hands its own draw record to SetImageDescription; the matching getter returns that
// record's drawString.
void CButtonUI::SetNormalImage(const wchar_t* description) { SetImageDescription(normalImage_, description); }
void CButtonUI::SetHotImage(const wchar_t* description) { SetImageDescription(hotImage_, description); }
void CButtonUI::SetHotForeImage(const wchar_t* description) { SetImageDescription(hotForeImage_, description); }
void CButtonUI::SetPushedImage(const wchar_t* description) { SetImageDescription(pushedImage_, description); }
void CButtonUI::SetFocusedImage(const wchar_t* description) { SetImageDescription(focusedImage_, description); }
void CButtonUI::SetDisabledImage(const wchar_t* description) { SetImageDescription(disabledImage_, description); }
void CButtonUI::SetForeImage(const wchar_t* description) { SetImageDescription(foreImage_, description); }

void CButtonUI::SetFiveStatusImage(const wchar_t* description) {
  // The order of the frames in the strip, left to right; frame i is cut for record i.
  ImageDrawInfo* frames[5] = {&normalImage_, &pushedImage_, &hotImage_, &focusedImage_, &disabledImage_};
  for (int i = 0; i < 5; ++i) {
    ImageDrawInfo& info = *frames[i];
    // Reset drops any earlier source rectangle or image before the new description is written.
    info.Reset();
    info.drawString = description;
    // Loaded at once: the frame width comes from the image.
    if (!CRenderer::DrawImageSpec(nullptr, manager_, rcItem_, rcPaint_, info) || !info.image) continue;
    // A strip 500 wide gives frames 100 wide, so the hot frame (i = 2) takes x 200 to 300 at full
    // height; with 503 the division drops the last 3 pixels.
    const int width = info.image->UnitWidth() / 5;
    info.source = CUIRect(i * width, 0, (i + 1) * width, info.image->UnitHeight());
  }
  // A floating button without a fixed size takes the size of one frame; an explicit size is kept.
  if (normalImage_.image && float_ && cxyFixed_.cx == 0 && cxyFixed_.cy == 0) {
    cxyFixed_ = CUISize(normalImage_.image->UnitWidth() / 5, normalImage_.image->UnitHeight());
  }
  Invalidate();
}

void CButtonUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return;
  if (!value) value = L"";
  if (AttributeIs(name, L"normalimage")) {
    SetNormalImage(value);
  } else if (AttributeIs(name, L"hotimage")) {
    SetHotImage(value);
  } else if (AttributeIs(name, L"pushedimage")) {
    SetPushedImage(value);
  } else if (AttributeIs(name, L"focusedimage")) {
    SetFocusedImage(value);
  } else if (AttributeIs(name, L"disabledimage")) {
    SetDisabledImage(value);
  } else if (AttributeIs(name, L"foreimage")) {
    SetForeImage(value);
  } else if (AttributeIs(name, L"hotforeimage")) {
    SetHotForeImage(value);
  } else if (AttributeIs(name, L"fivestatusimage")) {
    SetFiveStatusImage(value);
  } else if (AttributeIs(name, L"fadedelta")) {
    // The cast keeps only the low 8 bits, so 300 becomes 44.
    SetFadeDelta(static_cast<BYTE>(AttributeInt(value)));
  } else if (AttributeIs(name, L"hotbkcolor")) {
    SetHotBkColor(AttributeColor(value, false));
  } else if (AttributeIs(name, L"pushedbkcolor")) {
    SetPushedBkColor(AttributeColor(value, false));
  } else if (AttributeIs(name, L"disabledbkcolor")) {
    SetDisabledBkColor(AttributeColor(value, false));
  } else if (AttributeIs(name, L"hottextcolor")) {
    SetHotTextColor(AttributeColor(value, false));
  } else if (AttributeIs(name, L"pushedtextcolor")) {
    SetPushedTextColor(AttributeColor(value, false));
  } else if (AttributeIs(name, L"focusedtextcolor")) {
    SetFocusedTextColor(AttributeColor(value, false));
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

CUISize CButtonUI::EstimateSize(SIZE available) {
  // A fixed height is returned unchanged. Otherwise the width is the fixed width and the height is
  // the font height plus Scaled(8); for example 16 + 10 = 26.
  const CUISize fixed(GetFixedWidth(), GetFixedHeight());
  if (fixed.cy != 0) return fixed;
  int fontHeight = 0;
  if (manager_) {
    if (FontEntry* info = manager_->GetFontInfo(font_)) fontHeight = info->metrics.tmHeight;
  }
  return CUISize(fixed.cx, fontHeight + Scaled(8));
}

void CButtonUI::RefreshFlags() {
  // Focus and disabled bits are copied from the control at each paint; the mouse bits stay
  // event-driven.
  if (IsFocused()) {
    state_ |= kStateFocused;
  } else {
    state_ &= ~static_cast<UINT>(kStateFocused);
  }
  if (!IsEnabled()) {
    state_ |= kStateDisabled;
  } else {
    state_ &= ~static_cast<UINT>(kStateDisabled);
  }
}

bool CButtonUI::DrawWithFade(HDC dc, ImageDrawInfo& info, BYTE fade) {
  // The record is parsed on its first use, which sets its own fade: load it
  // first so the fade written here is the one drawn.
  if (!CRenderer::DrawImageSpec(nullptr, manager_, rcItem_, rcPaint_, info) || !info.image) return false;
  info.fade = fade;
  return DrawImage(dc, info);
}

void CButtonUI::FillStateColor(HDC dc, DWORD color) {
  // A zero colour means unset, and nothing is filled.
  if (color == 0) return;
  CRenderer::FillColor(dc, rcPaint_, GetAdjustColor(color));
}

void CButtonUI::DrawNormalWithFading(HDC dc) {
  // While fading, the hot image is drawn at 255 - alpha beneath the normal one at alpha. With
  // alpha 175, hot is drawn at 80 and normal at 175.
  if (fadeDelta_ != 0 && fadeAlpha_ < 255) {
    DrawWithFade(dc, hotImage_, static_cast<BYTE>(255 - fadeAlpha_));
    DrawWithFade(dc, normalImage_, fadeAlpha_);
  } else if (fadeDelta_ != 0) {
    // The fade has finished: the normal image alone at full strength, overriding any fade the
    // record parsed itself.
    DrawWithFade(dc, normalImage_, 255);
  } else {
    // Without fading, the record keeps its own fade.
    DrawImage(dc, normalImage_);
  }
}

void CButtonUI::PaintStatusImage(HDC dc) {
  RefreshFlags();
  // Priority is disabled, pushed, hot, focused, normal. A disabled button without its own image
  // falls back to the normal drawing.
  if (state_ & kStateDisabled) {
    FillStateColor(dc, disabledBkColor_);
    if (!DrawImage(dc, disabledImage_)) DrawNormalWithFading(dc);
  } else if (state_ & kStatePushed) {
    FillStateColor(dc, pushedBkColor_);
    if (!DrawImage(dc, pushedImage_)) DrawImage(dc, normalImage_);
  } else if (state_ & kStateHot) {
    FillStateColor(dc, hotBkColor_);
    if (fadeDelta_ != 0) {
      if (fadeAlpha_ != 0) {
        DrawWithFade(dc, normalImage_, fadeAlpha_);
        DrawWithFade(dc, hotImage_, static_cast<BYTE>(255 - fadeAlpha_));
      } else {
        DrawWithFade(dc, hotImage_, 255);
      }
    } else if (!DrawImage(dc, hotImage_)) {
      DrawImage(dc, normalImage_);
    }
    // When a hot fore image is drawn, it replaces the fore image: the return skips the last step.
    if (DrawImage(dc, hotForeImage_)) return;
  } else if (!(state_ & kStateFocused) || !DrawImage(dc, focusedImage_)) {
    DrawNormalWithFading(dc);
  }
  DrawImage(dc, foreImage_);
}

void CButtonUI::PaintButtonText(HDC dc, DWORD color) {
  // Empty text draws nothing; otherwise the text goes in rcItem_ inset by the text padding on each
  // side.
  if (text_.IsEmpty()) return;
  CUIRect rc = rcItem_;
  rc.left += GetTextPadding().left;
  rc.right -= GetTextPadding().right;
  rc.top += GetTextPadding().top;
  rc.bottom -= GetTextPadding().bottom;
  DrawTextIn(dc, rc, color, textStyle_);
}

void CButtonUI::PaintText(HDC dc) {
  RefreshFlags();
  ResolveDefaultColors();
  // State colours take priority in the order pushed, hot, focused; a zero colour counts as unset
  // and falls through to the enabled or disabled colour.
  DWORD color = IsEnabled() ? textColor_ : disabledTextColor_;
  if ((state_ & kStatePushed) && pushedTextColor_ != 0) {
    color = pushedTextColor_;
  } else if ((state_ & kStateHot) && hotTextColor_ != 0) {
    color = hotTextColor_;
  } else if ((state_ & kStateFocused) && focusedTextColor_ != 0) {
    color = focusedTextColor_;
  }
  PaintButtonText(dc, color);
}

}  // namespace SkinUI
