/*
 * Implements the base control's behaviour: placing, DPI scaling, visibility, hit searching, event
 * bubbling, repainting and custom attributes. Geometry and layout setters store skin lengths and
 * call NeedParentUpdate, so the parent lays the control out again. The parent then calls SetPos
 * with pixels. SetPos stores the rectangle, turns a floating control's rectangle back into skin
 * lengths, runs the size hook and repaints the old and new areas clipped by ancestors. It then
 * places the cover. Offsets and sizes go through saturating arithmetic, so very large values stop
 * at the integer limits instead of wrapping.
 */
#include "skinui/core/control.h"

#include <algorithm>

#include "skinui/base/dpi_scale.h"
#include "skinui/base/saturating.h"
#include "skinui/core/ui_manager.h"

namespace SkinUI {

CControlUI::CControlUI() = default;

void CControlUI::Delete() { delete this; }

// The cover is deleted before the destroy hook runs, and the manager is called last, with this
// control still whole.
CControlUI::~CControlUI() {
  if (cover_) {
    cover_->Delete();
    cover_ = nullptr;
  }
  RemoveAllCustomAttributes();
  onDestroy(this);
  if (manager_) manager_->ReapObjects(this);
}

CUIString CControlUI::GetName() const { return name_; }

void CControlUI::SetName(const wchar_t* name) {
  // An unchanged name returns early, so the manager hears only real renames.
  if (name_ == name) return;
  name_ = name;
  if (manager_) manager_->NameChanged(this);
}

const wchar_t* CControlUI::GetClass() const { return L"Control"; }

void* CControlUI::GetInterface(const wchar_t* name) {
  return name && wcscmp(name, L"Control") == 0 ? this : nullptr;
}

UINT CControlUI::GetControlFlags() const { return 0; }

HWND CControlUI::GetNativeWindow() const { return nullptr; }

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

CUIManager* CControlUI::GetManager() const { return manager_; }

void CControlUI::SetManager(CUIManager* manager, CControlUI* parent, bool init) {
  // The cover receives the new manager with this control as its parent before this control's own
  // fields change. Init runs only when a parent is given, so a root passed with no parent is not
  // initialised here.
  if (cover_) cover_->SetManager(manager, this, init);
  manager_ = manager;
  parent_ = parent;
  if (init && parent_) Init();
}

CControlUI* CControlUI::GetParent() const { return parent_; }

CControlUI* CControlUI::GetCover() const { return cover_; }

void CControlUI::SetCover(CControlUI* cover) {
  // Without this check, setting the current cover again would delete it and then keep the dangling
  // pointer.
  if (cover == cover_) return;
  if (cover_) cover_->Delete();
  cover_ = cover;
  if (!cover_) return;
  if (manager_) {
    manager_->InitControls(cover_, this);
  } else {
    // Without a manager, the cover still learns its parent but is not initialised.
    cover_->SetManager(nullptr, this, false);
  }
  if (IsVisible()) {
    NeedUpdate();
  } else {
    // A hidden owner hides the new cover through its inherited visibility rather than its own
    // flag.
    cover_->SetInternVisible(false);
  }
}

CUIString CControlUI::GetText() const { return text_; }

void CControlUI::SetText(const wchar_t* text) {
  if (text_ == text) return;
  text_ = text;
  Invalidate();
  if (manager_) manager_->NotifyControlChange(this, ControlChange::kName);
}

const CUIRect& CControlUI::GetPos() const { return rcItem_; }

CUIRect CControlUI::GetRelativePos() const {
  // Without a parent the answer is an empty rectangle, not the absolute position.
  if (!parent_) return CUIRect();
  const CUIRect& parentPos = parent_->GetPos();
  return CUIRect(SatSub(rcItem_.left, parentPos.left), SatSub(rcItem_.top, parentPos.top),
                 SatSub(rcItem_.right, parentPos.left), SatSub(rcItem_.bottom, parentPos.top));
}

CUIRect CControlUI::GetClientPos() const { return rcItem_; }

bool CControlUI::ClipByAncestors(CUIRect& rc) const {
  // For example, rc (0,0,100,100) inside a parent at (50,50,200,200) becomes (50,50,100,100). A
  // hidden ancestor anywhere up the chain stops the walk with false.
  for (const CControlUI* parent = parent_; parent; parent = parent->GetParent()) {
    if (!parent->IsVisible()) return false;
    if (!rc.Intersect(parent->GetPos())) return false;
  }
  return !rc.IsEmpty();
}

void CControlUI::SetPos(RECT rc, bool needInvalidate) {
  // An inverted rectangle collapses to zero width or height at its left or top edge.
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;

  CUIRect invalidate = rcItem_;
  // On the first placement the old rectangle is empty, so only the new one is repainted.
  if (invalidate.IsEmpty()) invalidate = rc;

  if (float_ && parent_) {
    const CUIRect& parentPos = parent_->GetPos();
    int width = parentPos.GetWidth();
    int height = parentPos.GetHeight();
    // A floating control's rc is relative to the parent. A parent left of 100 and rc.left of 10
    // give rcItem_.left 110.
    rcItem_ = CUIRect(SatAdd(rc.left, parentPos.left), SatAdd(rc.top, parentPos.top),
                      SatAdd(rc.right, parentPos.left), SatAdd(rc.bottom, parentPos.top));
    // The rectangle becomes the control's own place. In pixels at the
    // window's DPI it is kept as skin lengths; the place the skin's own
    // values give (the layout's placing) leaves them exactly as written.
    const UINT dpi = GetDpi();
    const SIZE xy = GetFixedXY();
    // This checks whether rc is exactly what the skin values would place now, using the same
    // formula as PlaceCover.
    const bool asPlaced = rc.left == SatAdd(xy.cx, SatFromDouble(floatPercent_.left * width)) &&
                          rc.top == SatAdd(xy.cy, SatFromDouble(floatPercent_.top * height)) &&
                          rc.right == SatAdd(xy.cx, GetFixedWidth(), SatFromDouble(floatPercent_.right * width)) &&
                          rc.bottom == SatAdd(xy.cy, GetFixedHeight(), SatFromDouble(floatPercent_.bottom * height));
    // Away from the base DPI, a rectangle produced by the layout's own placing is not written
    // back. This keeps the skin values as written. Any other rectangle becomes the new skin
    // values.
    if (dpi == kBaseDpi || !asPlaced) {
      // The parent's percent shares are removed first. With floatPercent_.left 0.5, a parent width
      // of 200 and rc.left 110, the left edge left over is 10.
      const int left = SatSub(rc.left, SatFromDouble(floatPercent_.left * width));
      const int top = SatSub(rc.top, SatFromDouble(floatPercent_.top * height));
      const int right = SatSub(rc.right, SatFromDouble(floatPercent_.right * width));
      const int bottom = SatSub(rc.bottom, SatFromDouble(floatPercent_.bottom * height));
      xy_.cx = UnscaleNearest(left, dpi);
      xy_.cy = UnscaleNearest(top, dpi);
      // Each edge is unscaled on its own and the size is their difference. This matches
      // GetFixedWidth and GetFixedHeight, which scale the two edges rather than the size.
      cxyFixed_.cx = SatSub(UnscaleNearest(right, dpi), xy_.cx);
      cxyFixed_.cy = SatSub(UnscaleNearest(bottom, dpi), xy_.cy);
    }
  } else {
    rcItem_ = rc;
  }
  // Without a manager, the position is stored but no hook runs, nothing is repainted and the cover
  // is not placed.
  if (!manager_) return;

  // If the size hook calls SetPos again, the guard keeps it from firing a second time.
  if (!setPos_) {
    setPos_ = true;
    onSize(this);
    setPos_ = false;
  }
  updateNeeded_ = false;

  if (needInvalidate && IsVisible()) {
    // The union of the old and new rectangles clears what the control left behind and paints where
    // it arrived.
    invalidate.Join(rcItem_);
    if (ClipByAncestors(invalidate)) manager_->Invalidate(invalidate);
  }
  PlaceCover();
}

void CControlUI::PlaceCover() {
  if (!cover_ || !cover_->IsVisible()) return;
  // A floating cover is placed the way a layout places a floating child, against this control's
  // size. With xy.cx 4, percent.left 0.25 and a width of 200, the left edge is 54.
  if (cover_->IsFloat()) {
    SIZE xy = cover_->GetFixedXY();
    FloatPercent percent = cover_->GetFloatPercent();
    int width = rcItem_.GetWidth();
    int height = rcItem_.GetHeight();
    // SetPos of a floating control takes the rectangle relative to its parent.
    CUIRect rc;
    rc.left = SatAdd(xy.cx, SatFromDouble(percent.left * width));
    rc.top = SatAdd(xy.cy, SatFromDouble(percent.top * height));
    rc.right = SatAdd(xy.cx, cover_->GetFixedWidth(), SatFromDouble(percent.right * width));
    rc.bottom = SatAdd(xy.cy, cover_->GetFixedHeight(), SatFromDouble(percent.bottom * height));
    cover_->SetPos(rc, false);
    return;
  }
  // A zero fixed size means the cover spans the whole item. The result is clamped and anchored at
  // the item's top-left.
  int width = cover_->GetFixedWidth();
  int height = cover_->GetFixedHeight();
  if (width == 0) width = rcItem_.GetWidth();
  if (height == 0) height = rcItem_.GetHeight();
  // std::clamp needs min ≤ max, which GetMaxWidth and GetMaxHeight guarantee.
  width = std::clamp(width, cover_->GetMinWidth(), cover_->GetMaxWidth());
  height = std::clamp(height, cover_->GetMinHeight(), cover_->GetMaxHeight());
  cover_->SetPos(CUIRect(rcItem_.left, rcItem_.top, SatAdd(rcItem_.left, width), SatAdd(rcItem_.top, height)),
                 false);
}

void CControlUI::Move(SIZE offset, bool needInvalidate) {
  CUIRect invalidate = rcItem_;
  // The offset applies even without a manager; only the repaint needs one.
  rcItem_.Offset(offset.cx, offset.cy);
  if (needInvalidate && manager_ && IsVisible()) {
    invalidate.Join(rcItem_);
    if (ClipByAncestors(invalidate)) manager_->Invalidate(invalidate);
  }
  // The cover moves by the same offset. It does not invalidate on its own, and a hidden cover
  // stays behind.
  if (cover_ && cover_->IsVisible()) cover_->Move(offset, false);
}

int CControlUI::GetWidth() const { return rcItem_.GetWidth(); }
int CControlUI::GetHeight() const { return rcItem_.GetHeight(); }
int CControlUI::GetX() const { return rcItem_.left; }
int CControlUI::GetY() const { return rcItem_.top; }

// Without a manager, every getter answers at the base DPI, so skin lengths come back unchanged in
// scale.
UINT CControlUI::GetDpi() const { return manager_ ? manager_->GetDpi() : kBaseDpi; }

int CControlUI::Scaled(int length) const { return ScaleByDpi(length, GetDpi()); }

RECT CControlUI::GetPadding() const { return ScaleRectByDpi(rcPadding_, GetDpi()); }

void CControlUI::SetPadding(RECT padding) {
  rcPadding_ = padding;
  NeedParentUpdate();
}

SIZE CControlUI::GetFixedXY() const { return ScaleSizeByDpi(xy_, GetDpi()); }

void CControlUI::SetFixedXY(SIZE xy) {
  xy_ = xy;
  NeedParentUpdate();
}

FloatPercent CControlUI::GetFloatPercent() const { return floatPercent_; }

void CControlUI::SetFloatPercent(FloatPercent percent) {
  floatPercent_ = percent;
  NeedParentUpdate();
}

// A floating control's far edge is scaled as an edge, so that floating
// neighbours that meet in the skin meet on the screen.
int CControlUI::GetFixedWidth() const {
  return float_ ? ScaleSpanByDpi(xy_.cx, cxyFixed_.cx, GetDpi()) : Scaled(cxyFixed_.cx);
}

void CControlUI::SetFixedWidth(int cx) {
  // Negative sizes are ignored. Unlike the minimum and maximum setters, an equal value still asks
  // for a new layout.
  if (cx < 0) return;
  cxyFixed_.cx = cx;
  NeedParentUpdate();
}

int CControlUI::GetFixedHeight() const {
  return float_ ? ScaleSpanByDpi(xy_.cy, cxyFixed_.cy, GetDpi()) : Scaled(cxyFixed_.cy);
}

void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0) return;
  cxyFixed_.cy = cy;
  NeedParentUpdate();
}

int CControlUI::GetMinWidth() const { return Scaled(cxyMin_.cx); }

void CControlUI::SetMinWidth(int cx) {
  // A negative or unchanged value is ignored, so no layout pass is triggered for it.
  if (cx < 0 || cx == cxyMin_.cx) return;
  cxyMin_.cx = cx;
  NeedParentUpdate();
}

// The maxima never answer below the minima: the layouts clamp between the
// two with std::clamp, which needs its bounds in order.
int CControlUI::GetMaxWidth() const { return Scaled(cxyMax_.cx > cxyMin_.cx ? cxyMax_.cx : cxyMin_.cx); }

void CControlUI::SetMaxWidth(int cx) {
  if (cx < 0 || cx == cxyMax_.cx) return;
  cxyMax_.cx = cx;
  NeedParentUpdate();
}

int CControlUI::GetMinHeight() const { return Scaled(cxyMin_.cy); }

void CControlUI::SetMinHeight(int cy) {
  if (cy < 0 || cy == cxyMin_.cy) return;
  cxyMin_.cy = cy;
  NeedParentUpdate();
}

int CControlUI::GetMaxHeight() const { return Scaled(cxyMax_.cy > cxyMin_.cy ? cxyMax_.cy : cxyMin_.cy); }

void CControlUI::SetMaxHeight(int cy) {
  if (cy < 0 || cy == cxyMax_.cy) return;
  cxyMax_.cy = cy;
  NeedParentUpdate();
}

CUIString CControlUI::GetToolTip() const { return toolTip_; }

void CControlUI::SetToolTip(const wchar_t* text) {
  CUIString tip(text);
  tip.Replace(L"<n>", L"\r\n");
  toolTip_ = std::move(tip);
}

void CControlUI::SetToolTipWidth(int width) { toolTipWidth_ = width; }
int CControlUI::GetToolTipWidth() const { return toolTipWidth_; }
wchar_t CControlUI::GetShortcut() const { return shortcut_; }
void CControlUI::SetShortcut(wchar_t ch) { shortcut_ = ch; }
bool CControlUI::IsContextMenuUsed() const { return menuUsed_; }
void CControlUI::SetContextMenuUsed(bool used) { menuUsed_ = used; }
const CUIString& CControlUI::GetUserData() const { return userData_; }
void CControlUI::SetUserData(const wchar_t* text) { userData_ = text; }
UINT_PTR CControlUI::GetTag() const { return tag_; }
void CControlUI::SetTag(UINT_PTR tag) { tag_ = tag; }

bool CControlUI::IsVisible() const { return visible_ && internVisible_; }

void CControlUI::SetVisible(bool visible) {
  // Focus is dropped on every change, and the manager's focus moves away when a focused control is
  // hidden.
  if (visible_ == visible) return;
  bool wasVisible = IsVisible();
  visible_ = visible;
  focused_ = false;
  if (!visible && manager_ && manager_->GetFocus() == this) manager_->SetFocus(nullptr);
  // Layout reruns only when the effective visibility changes. Showing a control whose ancestor
  // hides it changes nothing on screen.
  if (IsVisible() != wasVisible) NeedParentUpdate();
  if (cover_) cover_->SetInternVisible(IsVisible());
  // The kShown notification goes out only when the control really becomes visible.
  if (visible_ && IsVisible() != wasVisible && manager_) manager_->NotifyControlChange(this, ControlChange::kShown);
}

void CControlUI::SetInternVisible(bool visible) {
  // There is no early return here, so the new state always reaches the cover.
  internVisible_ = visible;
  if (!visible && manager_ && manager_->GetFocus() == this) manager_->SetFocus(nullptr);
  if (cover_) cover_->SetInternVisible(IsVisible());
}

bool CControlUI::IsEnabled() const { return enabled_; }

void CControlUI::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Invalidate();
  if (manager_) manager_->NotifyControlChange(this, ControlChange::kState);
}

bool CControlUI::IsMouseEnabled() const { return mouseEnabled_; }
void CControlUI::SetMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }
bool CControlUI::IsKeyboardEnabled() const { return keyboardEnabled_; }
void CControlUI::SetKeyboardEnabled(bool enabled) { keyboardEnabled_ = enabled; }
bool CControlUI::IsFocused() const { return focused_; }

void CControlUI::SetFocus() {
  if (manager_) manager_->SetFocus(this);
}

bool CControlUI::IsFloat() const { return float_; }

void CControlUI::SetFloat(bool isFloat) {
  if (float_ == isFloat) return;
  float_ = isFloat;
  NeedParentUpdate();
}

CControlUI* CControlUI::FindControl(FindControlProc proc, void* data, UINT flags) {
  // The cheap filters run first. In a hit test, data must point at a POINT; null data fails.
  if ((flags & kFindVisible) && !IsVisible()) return nullptr;
  if ((flags & kFindEnabled) && !IsEnabled()) return nullptr;
  if ((flags & kFindHitTest) && (!data || !rcItem_.Contains(*static_cast<POINT*>(data)))) return nullptr;
  // With kFindUpdateTest, a non-null answer from the callback means the control is skipped.
  if ((flags & kFindUpdateTest) && proc(this, data)) return nullptr;

  // During a hit test, a control with the mouse disabled is not offered itself, but its cover is
  // still searched.
  bool askSelf = !(flags & kFindHitTest) || IsMouseEnabled();
  CControlUI* result = nullptr;
  if ((flags & kFindMeFirst) && askSelf) result = proc(this, data);
  // Without kFindMeFirst the cover is asked before the control, so a cover lying over it wins the
  // hit.
  if (!result && cover_) result = cover_->FindControl(proc, data, flags);
  if (!result && !(flags & kFindMeFirst) && askSelf) result = proc(this, data);
  return result;
}

void CControlUI::Init() {
  DoInit();
  onInit(this);
}

void CControlUI::DoInit() {}

void CControlUI::Event(ControlEvent& event) {
  // HandleEvent runs only when the hook result is true, so a hook can swallow an event.
  if (onEvent(&event)) HandleEvent(event);
}

void CControlUI::HandleEvent(ControlEvent& event) {
  switch (event.kind) {
    // Kinds handled here return. Every other kind bubbles to the parent's HandleEvent, which
    // bypasses the parent's onEvent hook.
    case kEventSetCursor:
      ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
      return;
    case kEventSetFocus:
      focused_ = true;
      Invalidate();
      return;
    case kEventKillFocus:
      focused_ = false;
      Invalidate();
      return;
    case kEventTimer:
      if (manager_) manager_->SendNotify(this, L"timer", event.wParam, event.lParam);
      return;
    case kEventContextMenu:
      // A context menu bubbles up unless this control uses its own menu.
      if (IsContextMenuUsed()) {
        if (manager_) manager_->SendNotify(this, L"menu", event.wParam, event.lParam);
        return;
      }
      break;
    default:
      break;
  }
  if (parent_) parent_->HandleEvent(event);
}

CUIString CControlUI::GetAttribute(const wchar_t* name) { return CUIString(); }

CUIString CControlUI::GetAttributeList() { return CUIString(); }

// The available size is ignored; a plain control asks for its fixed size in pixels.
CUISize CControlUI::EstimateSize(SIZE available) { return CUISize(GetFixedWidth(), GetFixedHeight()); }

void CControlUI::DpiChanged() {}

void CControlUI::DoPostPaint(HDC dc, const RECT& area) { onPostPaint(this); }

void CControlUI::Invalidate() {
  // A hidden or unmanaged control never queues a repaint.
  if (!IsVisible() || !manager_) return;
  CUIRect rc = rcItem_;
  if (ClipByAncestors(rc)) manager_->Invalidate(rc);
}

void CControlUI::NeedUpdate() {
  // A hidden control is not marked, so its layout flag stays as it was until it is shown.
  if (!IsVisible()) return;
  updateNeeded_ = true;
  Invalidate();
  if (manager_) manager_->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
  // The parent is marked and repainted because the child's size or place belongs to the parent's
  // layout. A root marks itself.
  if (parent_) {
    parent_->NeedUpdate();
    parent_->Invalidate();
  } else {
    NeedUpdate();
  }
  // This reaches the manager even when a hidden parent ignored NeedUpdate above.
  if (manager_) manager_->NeedUpdate();
}

void CControlUI::AddCustomAttribute(const wchar_t* name, const wchar_t* value) {
  // Null or empty names and values are ignored, and nothing is stored for them.
  if (!name || !*name || !value || !*value) return;
  customAttributes_.Insert(name, CUIString(value));
}

const wchar_t* CControlUI::GetCustomAttribute(const wchar_t* name) const {
  // A look-up without reordering, so it can stay const.
  const CUIString* value = const_cast<CUIStringMap<CUIString>&>(customAttributes_).Find(name, false);
  return value ? value->GetData() : nullptr;
}

bool CControlUI::RemoveCustomAttribute(const wchar_t* name) { return customAttributes_.Remove(name); }

void CControlUI::RemoveAllCustomAttributes() { customAttributes_.RemoveAll(); }

void CControlUI::SetVirtualWnd(const wchar_t* name) {
  // Any call, even with an empty name, switches the manager to using virtual window names.
  virtualWnd_ = name;
  if (manager_) manager_->UseVirtualWindowNames(true);
}

}  // namespace SkinUI
