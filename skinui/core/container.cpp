/*
 * Holds child controls in items_ and deletes them on removal or destruction when autoDestroy_ is
 * set, directly or through the manager's delayed cleanup. Its layout gives each visible
 * non-floating child the client area, which is the item rectangle minus the DPI-scaled inset.
 * Floating children are placed from percentages of the container size plus fixed offsets. Manager,
 * visibility and moves are passed down to every child. FindControl and DoPaint walk the cover and
 * then the children, clipping painting to the item and client rectangles. The scrolling operations
 * do nothing.
 */
#include "skinui/core/container.h"

#include <algorithm>
#include <vector>

#include "skinui/base/attribute_values.h"
#include "skinui/base/dpi_scale.h"
#include "skinui/render/renderer.h"
#include "skinui/base/saturating.h"
#include "skinui/core/ui_manager.h"

namespace SkinUI {

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
  // Children go at once: nothing is left to clean them up later.
  delayedDestroy_ = false;
  // Only an auto-destroying container deletes its children; otherwise they are just unlinked, and
  // their owner must free them.
  for (int i = 0; i < items_.GetSize(); ++i) {
    auto* child = static_cast<CControlUI*>(items_[i]);
    if (autoDestroy_) child->Delete();
  }
  items_.Empty();
}

const wchar_t* CContainerUI::GetClass() const { return L"Container"; }

void* CContainerUI::GetInterface(const wchar_t* name) {
  // Matches case-sensitively; "IContainer" is the name the skin builder asks for before adding
  // children.
  if (name && wcscmp(name, L"IContainer") == 0) return static_cast<IContainerUI*>(this);
  if (name && wcscmp(name, L"Container") == 0) return static_cast<CContainerUI*>(this);
  return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const { return static_cast<CControlUI*>(items_.GetAt(index)); }

// A null control, or one that is not a child, gives -1.
int CContainerUI::GetItemIndex(CControlUI* control) const { return control ? items_.Find(control) : -1; }

// `index` is the final position. Example: [A,B,C,D] with A moved to 2: after the removal [B,C,D],
// after the insert [B,C,A,D].
bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
  int from = GetItemIndex(control);
  if (from < 0 || index < 0 || index >= items_.GetSize()) return false;
  if (from == index) return true;
  items_.Remove(from);
  items_.InsertAt(index, control);
  NeedUpdate();
  return true;
}

// Moves `count` items starting at `control`'s index; both the source run and the target run must
// lie inside the list. Example: [A,B,C,D,E], B, count 2, index 3: the run [B,C] is taken out,
// leaving [A,D,E], and inserted at 3, giving [A,D,E,B,C].
bool CContainerUI::SetMultiItemIndex(CControlUI* control, int count, int index) {
  int from = GetItemIndex(control);
  int size = items_.GetSize();
  if (from < 0 || count < 1 || from + count > size || index < 0 || index + count > size) return false;
  if (from == index) return true;
  std::vector<void*> run;
  for (int i = 0; i < count; ++i) run.push_back(items_[from + i]);
  for (int i = 0; i < count; ++i) items_.Remove(from);
  for (int i = 0; i < count; ++i) items_.InsertAt(index + i, run[static_cast<size_t>(i)]);
  NeedUpdate();
  return true;
}

int CContainerUI::GetCount() const { return items_.GetSize(); }

bool CContainerUI::Add(CControlUI* control) { return InsertChild(control, items_.GetSize()); }

bool CContainerUI::AddAt(CControlUI* control, int index) { return InsertChild(control, index); }

// `index` may equal the size, which appends. The child is attached to the manager before
// insertion, and under an invisible container it starts hidden internally.
bool CContainerUI::InsertChild(CControlUI* control, int index) {
  if (!control || index < 0 || index > items_.GetSize()) return false;
  if (manager_) {
    manager_->InitControls(control, this);
  } else {
    // Not attached yet: the child still needs to know its parent, whose
    // position its floating placement is relative to.
    control->SetManager(nullptr, this, false);
  }
  if (IsVisible()) {
    NeedUpdate();
  } else {
    control->SetInternVisible(false);
  }
  return items_.InsertAt(index, control);
}

// With delayed destruction and a manager, the manager's cleanup list gets the child; otherwise it
// is deleted at once.
void CContainerUI::DestroyChild(CControlUI* control) {
  if (delayedDestroy_ && manager_) {
    manager_->AddDelayedCleanup(control);
  } else {
    control->Delete();
  }
}

// With keep set, the child is only unlinked and the caller becomes its owner.
bool CContainerUI::Remove(CControlUI* control, bool keep) {
  int index = GetItemIndex(control);
  if (index < 0) return false;
  NeedUpdate();
  items_.Remove(index);
  if (!keep && autoDestroy_) DestroyChild(control);
  return true;
}

bool CContainerUI::RemoveAt(int index, bool keep) {
  CControlUI* control = GetItemAt(index);
  return control ? Remove(control, keep) : false;
}

// items_ is emptied before any child is destroyed, so code run during destruction that looks back
// into this container finds no stale entries.
void CContainerUI::RemoveAll() {
  CUIPtrArray items = items_;
  items_.Empty();
  if (autoDestroy_) {
    for (int i = 0; i < items.GetSize(); ++i) DestroyChild(static_cast<CControlUI*>(items[i]));
  }
  NeedUpdate();
}

// The inset is stored unscaled and scaled to the current DPI on every read.
RECT CContainerUI::GetInset() const { return ScaleRectByDpi(rcInset_, GetDpi()); }

void CContainerUI::SetInset(RECT inset) {
  rcInset_ = inset;
  NeedUpdate();
}

int CContainerUI::GetChildPadding() const { return Scaled(childPadding_); }

void CContainerUI::SetChildPadding(int padding) {
  // A negative padding is stored as 0; the value is scaled only when read.
  childPadding_ = padding < 0 ? 0 : padding;
  NeedUpdate();
}

int CContainerUI::GetChildAlign() const { return childAlign_; }

void CContainerUI::SetChildAlign(int align) {
  childAlign_ = align;
  NeedUpdate();
}

int CContainerUI::GetChildVAlign() const { return childVAlign_; }

void CContainerUI::SetChildVAlign(int align) {
  childVAlign_ = align;
  NeedUpdate();
}

bool CContainerUI::IsAutoDestroy() const { return autoDestroy_; }
void CContainerUI::SetAutoDestroy(bool autoDestroy) { autoDestroy_ = autoDestroy; }
bool CContainerUI::IsDelayedDestroy() const { return delayedDestroy_; }
void CContainerUI::SetDelayedDestroy(bool delayed) { delayedDestroy_ = delayed; }
bool CContainerUI::IsMouseChildEnabled() const { return mouseChildEnabled_; }
void CContainerUI::SetMouseChildEnabled(bool enabled) { mouseChildEnabled_ = enabled; }

// Starts at `index` itself and walks one way, returning the first visible, enabled child, or -1
// when none is found or `index` is out of range.
int CContainerUI::FindSelectable(int index, bool forward) const {
  int step = forward ? 1 : -1;
  for (int i = index; i >= 0 && i < items_.GetSize(); i += step) {
    CControlUI* child = GetItemAt(i);
    if (child->IsVisible() && child->IsEnabled()) return i;
  }
  return -1;
}

// No skin of this system has scroll bars; the operations keep the interface.
SIZE CContainerUI::GetScrollPos() const { return SIZE{0, 0}; }
SIZE CContainerUI::GetScrollRange() const { return SIZE{0, 0}; }
void CContainerUI::SetScrollPos(SIZE pos) {}
void CContainerUI::LineUp() {}
void CContainerUI::LineDown() {}
void CContainerUI::PageUp() {}
void CContainerUI::PageDown() {}
void CContainerUI::HomeUp() {}
void CContainerUI::EndDown() {}
void CContainerUI::LineLeft() {}
void CContainerUI::LineRight() {}
void CContainerUI::PageLeft() {}
void CContainerUI::PageRight() {}
void CContainerUI::HomeLeft() {}
void CContainerUI::EndRight() {}
void CContainerUI::EnableScrollBar(bool enableVertical, bool enableHorizontal) {}
CControlUI* CContainerUI::GetVerticalScrollBar() const { return verticalScrollBar_; }
CControlUI* CContainerUI::GetHorizontalScrollBar() const { return horizontalScrollBar_; }
void CContainerUI::ProcessScrollBar(RECT rc, int cxRequired, int cyRequired) {}

// Uses only this container's size, not its origin. Example: width 200, left and right percent 0.5,
// offset x 10, fixed width 40 give left 110 and right 150; saturating arithmetic keeps huge values
// from overflowing.
void CContainerUI::SetFloatPos(int index) {
  CControlUI* child = GetItemAt(index);
  if (!child || !child->IsVisible() || !child->IsFloat()) return;
  int width = rcItem_.GetWidth();
  int height = rcItem_.GetHeight();
  SIZE xy = child->GetFixedXY();
  FloatPercent percent = child->GetFloatPercent();
  RECT rc;
  rc.left = SatAdd(SatFromDouble(width * percent.left), xy.cx);
  rc.top = SatAdd(SatFromDouble(height * percent.top), xy.cy);
  rc.right = SatAdd(SatFromDouble(width * percent.right), xy.cx, child->GetFixedWidth());
  rc.bottom = SatAdd(SatFromDouble(height * percent.bottom), xy.cy, child->GetFixedHeight());
  child->SetPos(rc, false);
}

void CContainerUI::SetManager(CUIManager* manager, CControlUI* parent, bool init) {
  // Children are reattached first, each with this container as its parent.
  for (int i = 0; i < items_.GetSize(); ++i) GetItemAt(i)->SetManager(manager, this, init);
  CControlUI::SetManager(manager, parent, init);
}

CUIRect CContainerUI::GetClientPos() const {
  const RECT inset = GetInset();
  // Example: item (0,0,100,50) with inset (5,5,5,5) gives a client area of (5,5,95,45).
  return CUIRect(SatAdd(rcItem_.left, inset.left), SatAdd(rcItem_.top, inset.top),
                 SatSub(rcItem_.right, inset.right), SatSub(rcItem_.bottom, inset.bottom));
}

// Every visible non-floating child is anchored at the client area's top-left and sized to it,
// clamped by its own minimum and maximum; std::clamp needs each child's minimum to be no greater
// than its maximum. Example: a 300-wide client and a child with maximum width 200 give it width
// 200.
void CContainerUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  if (items_.IsEmpty()) return;
  CUIRect client = GetClientPos();
  for (int i = 0; i < items_.GetSize(); ++i) {
    CControlUI* child = GetItemAt(i);
    if (!child->IsVisible()) continue;
    if (child->IsFloat()) {
      SetFloatPos(i);
      continue;
    }
    int width = client.GetWidth();
    int height = client.GetHeight();
    width = std::clamp(width, child->GetMinWidth(), child->GetMaxWidth());
    height = std::clamp(height, child->GetMinHeight(), child->GetMaxHeight());
    child->SetPos(CUIRect(client.left, client.top, SatAdd(client.left, width), SatAdd(client.top, height)), false);
  }
}

void CContainerUI::Move(SIZE offset, bool needInvalidate) {
  CControlUI::Move(offset, needInvalidate);
  for (int i = 0; i < items_.GetSize(); ++i) {
    CControlUI* child = GetItemAt(i);
    // Hidden children are not moved.
    if (child->IsVisible()) child->Move(offset, false);
  }
}

void CContainerUI::SetVisible(bool visible) {
  // Does nothing when the flag is unchanged; otherwise the children take their internal visibility
  // from this container's effective visibility.
  if (visible_ == visible) return;
  CControlUI::SetVisible(visible);
  for (int i = 0; i < items_.GetSize(); ++i) GetItemAt(i)->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  for (int i = 0; i < items_.GetSize(); ++i) GetItemAt(i)->SetInternVisible(IsVisible());
}

CControlUI* CContainerUI::FindControl(FindControlProc proc, void* data, UINT flags) {
  // A hit test needs `data` to be a POINT inside the item rectangle. With the update test, a
  // non-null answer from proc for this container excludes the whole subtree.
  bool hitTest = (flags & kFindHitTest) != 0;
  if ((flags & kFindVisible) && !IsVisible()) return nullptr;
  if ((flags & kFindEnabled) && !IsEnabled()) return nullptr;
  if (hitTest && (!data || !rcItem_.Contains(*static_cast<POINT*>(data)))) return nullptr;
  if ((flags & kFindUpdateTest) && proc(this, data)) return nullptr;

  bool askSelf = !hitTest || IsMouseEnabled();
  CControlUI* result = nullptr;
  if ((flags & kFindMeFirst) && askSelf) {
    result = proc(this, data);
    if (result) return result;
  }
  // The cover is searched before any child. With kFindTopFirst the children are searched from last
  // to first, the reverse of DoPaint's painting order.
  if (cover_ && (!hitTest || mouseChildEnabled_)) {
    result = cover_->FindControl(proc, data, flags);
    if (result) return result;
  }
  if (!hitTest || mouseChildEnabled_) {
    CUIRect client = GetClientPos();
    int count = items_.GetSize();
    bool lastFirst = (flags & kFindTopFirst) != 0;
    for (int n = 0; n < count; ++n) {
      CControlUI* child = GetItemAt(lastFirst ? count - 1 - n : n);
      result = child->FindControl(proc, data, flags);
      if (!result) continue;
      // Outside the client area (in the inset) only floating children count.
      if (!hitTest || child->IsFloat() || client.Contains(*static_cast<POINT*>(data))) return result;
    }
  }
  // Without kFindMeFirst this container is asked only after every child.
  if (!(flags & kFindMeFirst) && askSelf) return proc(this, data);
  return nullptr;
}

void CContainerUI::HandleEvent(ControlEvent& event) {
  // Mouse events on a container whose mouse is disabled go to its parent. Focus events only set
  // the flag and never reach the base class.
  if (!IsMouseEnabled() && IsMouseEvent(event.kind)) {
    if (parent_) {
      parent_->HandleEvent(event);
    } else {
      CControlUI::HandleEvent(event);
    }
    return;
  }
  if (event.kind == kEventSetFocus) {
    focused_ = true;
    return;
  }
  if (event.kind == kEventKillFocus) {
    focused_ = false;
    return;
  }
  CControlUI::HandleEvent(event);
}

// Attribute names here compare case-sensitively, and a null value counts as empty text. Scroll-bar
// attributes reach the empty EnableScrollBar, an unknown align value is ignored, and every other
// name goes to the base class.
void CContainerUI::SetAttribute(const wchar_t* name, const wchar_t* value) {
  if (!name) return;
  if (!value) value = L"";
  if (wcscmp(name, L"inset") == 0) {
    SetInset(AttributeRect(value));
  } else if (wcscmp(name, L"mousechild") == 0) {
    SetMouseChildEnabled(AttributeIsTrue(value));
  } else if (wcscmp(name, L"vscrollbar") == 0) {
    EnableScrollBar(AttributeIsTrue(value), horizontalScrollBar_ != nullptr);
  } else if (wcscmp(name, L"hscrollbar") == 0) {
    EnableScrollBar(verticalScrollBar_ != nullptr, AttributeIsTrue(value));
  } else if (wcscmp(name, L"vscrollbarstyle") == 0) {
    EnableScrollBar(true, horizontalScrollBar_ != nullptr);
  } else if (wcscmp(name, L"hscrollbarstyle") == 0) {
    EnableScrollBar(verticalScrollBar_ != nullptr, true);
  } else if (wcscmp(name, L"childpadding") == 0) {
    SetChildPadding(AttributeInt(value));
  } else if (wcscmp(name, L"childalign") == 0) {
    if (AttributeIs(value, L"left")) SetChildAlign(kAlignLeft);
    else if (AttributeIs(value, L"center")) SetChildAlign(kAlignCenter);
    else if (AttributeIs(value, L"right")) SetChildAlign(kAlignRight);
  } else if (wcscmp(name, L"childvalign") == 0) {
    if (AttributeIs(value, L"top")) SetChildVAlign(kAlignTop);
    else if (AttributeIs(value, L"vcenter")) SetChildVAlign(kAlignVCenter);
    else if (AttributeIs(value, L"bottom")) SetChildVAlign(kAlignBottom);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

// Returning false means `stop` was reached and painting ends everywhere up the tree; true means
// painting goes on. The container paints itself under its own clip, then paints its children under
// the clip of the client area.
bool CContainerUI::DoPaint(HDC dc, const RECT& area, CControlUI* stop) {
  CUIRect paint = area;
  if (!paint.Intersect(rcItem_)) return true;

  RenderClip clip;
  CRenderer::ClipToRect(dc, paint, clip);
  if (!CControlUI::DoPaint(dc, area, stop)) return false;
  if (items_.IsEmpty()) return true;

  CUIRect inner = GetClientPos();
  CUIRect innerPaint = inner;
  if (innerPaint.Intersect(paint)) {
    RenderClip childClip;
    CRenderer::ClipToRect(dc, innerPaint, childClip);
    for (int i = 0; i < items_.GetSize(); ++i) {
      CControlUI* child = GetItemAt(i);
      // The stop control ends painting before its visibility is even checked.
      if (child == stop) return false;
      if (!child->IsVisible()) continue;
      CUIRect meets = area;
      if (!meets.Intersect(child->GetPos())) continue;
      if (child->IsFloat()) {
        CUIRect inItem = rcItem_;
        if (!inItem.Intersect(child->GetPos())) continue;
        // A floating child may reach into the inset: it paints under the
        // container's clip, not the inner one.
        CRenderer::SelectOldClip(dc, childClip);
        if (!child->DoPaint(dc, area, stop)) return false;
        CRenderer::SelectNewClip(dc, childClip);
      } else {
        CUIRect inInner = inner;
        if (!inInner.Intersect(child->GetPos())) continue;
        if (!child->DoPaint(dc, area, stop)) return false;
      }
    }
  } else {
    // When the client area misses the paint region, only floating children can still show.
    for (int i = 0; i < items_.GetSize(); ++i) {
      CControlUI* child = GetItemAt(i);
      if (child == stop) return false;
      if (!child->IsVisible() || !child->IsFloat()) continue;
      CUIRect meets = area;
      if (!meets.Intersect(child->GetPos())) continue;
      CUIRect inItem = rcItem_;
      if (!inItem.Intersect(child->GetPos())) continue;
      if (!child->DoPaint(dc, area, stop)) return false;
    }
  }
  return true;
}

}  // namespace SkinUI
