// The paint manager's life, its control tree, registrations, focus, capture,
// timers and notifications.
#include "skinui/core/ui_manager.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "skinui/core/control.h"
#include "skinui/core/ui_manager_state.h"
#include "skinui/core/ui_manager_surfaces.h"
#include "skinui/base/ui_ptr_array.h"

namespace SkinUI {
namespace {

template <class T>
bool AddUnique(std::vector<T*>& list, T* item) {
  // A null or already present item is refused, so each listener is held once; false means the list
  // did not change.
  if (!item || std::find(list.begin(), list.end(), item) != list.end()) return false;
  list.push_back(item);
  return true;
}

template <class T>
bool RemoveItem(std::vector<T*>& list, T* item) {
  // Only the first match is removed; false when the item is absent.
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// Visits a whole subtree: the callback never answers, so the search never
// stops early.
template <class F>
void ForEachControl(CControlUI* root, F visit) {
  if (!root) return;
  struct Walk {
    static CControlUI* Visit(CControlUI* control, void* data) {
      (*static_cast<F*>(data))(control);
      return nullptr;
    }
  };
  root->FindControl(&Walk::Visit, &visit, kFindMeFirst);
}

// Whether the control belongs to the tree of `root` (is the root or one of
// its descendants): only those have their names in the name map.
bool IsInTree(const CControlUI* root, const CControlUI* control) {
  // The walk climbs parent links from the control; a null root or control gives false.
  for (; root && control; control = control->GetParent()) {
    if (control == root) return true;
  }
  return false;
}

}  // namespace

CUIManager::CUIManager() : surfaces_(std::make_unique<WindowSurfaces>()) {
  ManagerProcessState& state = ProcessState();
  // Every manager is counted in the process state. Only while no default font exists is it built
  // from the stock GUI font and the common controls initialised.
  ++state.liveManagers;
  if (!state.defaultFont) {
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    // A negative LOGFONT height is a character height, so its magnitude is taken; a weight of
    // FW_BOLD or more counts as bold.
    state.defaultFont = MakeManagedFont(lf.lfFaceName, lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight,
                                        lf.lfWeight >= FW_BOLD, lf.lfUnderline != 0, lf.lfItalic != 0, 0);
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
  }
}

CUIManager::~CUIManager() {
  // Controls tell the manager about their end while they are deleted, so the
  // tables they use stay until the tree is gone.
  ReleaseRoot();
  // Each timer is killed through the window handle stored in its own record.
  RemoveAllTimers();
  OnWindowGone();
  RemoveAllFonts();
  RemoveAllImages();
  ManagerProcessState& state = ProcessState();
  RemoveItem(state.managers, this);
  // When the last live manager goes, the process-wide retired shared images are dropped.
  if (--state.liveManagers == 0) state.retiredSharedImages.clear();
}

void CUIManager::Init(HWND window, const wchar_t* name) {
  // The per-window tables are cleared even when the window is the same one as before.
  names_.clear();
  RemoveAllFonts();
  RemoveAllImages();
  RemoveAllDefaultAttributeLists();
  RemoveAllWindowCustomAttributes();
  RemoveAllOptionGroups();
  RemoveAllTimers();
  name_ = name ? name : L"";
  // Only a new window handle replaces the surfaces. AddUnique keeps the manager listed once in the
  // process state however often Init runs.
  if (window != window_) {
    OnWindowGone();
    window_ = window;
    if (window_) surfaces_->windowDC = Utils::UniqueWindowDC(window_);
    AddUnique(ProcessState().managers, this);
  }
}

const wchar_t* CUIManager::GetName() const { return name_.c_str(); }

bool CUIManager::AttachRoot(CControlUI* control) {
  // Any old focus is told to lose it, with no new focus as sender, before every control pointer is
  // cleared.
  if (focus_) TakeWindowFocus();
  KillFocusedControl(nullptr);
  focus_ = nullptr;
  keyControl_ = nullptr;
  hover_ = nullptr;
  click_ = nullptr;
  // Only controls of the attached tree have names here; whatever the map
  // still holds belongs to no tree.
  names_.clear();
  // The old root is not deleted here but queued for delayed deletion. Earlier queued deletions
  // happen first, and queued notifications, post-paint entries and native window records of the
  // old tree are dropped.
  if (root_) {
    DeleteDelayedCleanup();
    asyncNotify_.clear();
    postPaint_.clear();
    nativeWindows_.clear();
    AddDelayedCleanup(root_);
  }
  root_ = control;
  // These flags make the next paint lay out the new tree and pick a focus; they are set even when
  // the new root is null.
  firstLayout_ = true;
  updateNeeded_ = true;
  focusNeeded_ = true;
  if (!root_) return false;
  InitControls(root_);
  return true;
}

void CUIManager::ReleaseRoot() {
  DeleteDelayedCleanup();
  asyncNotify_.clear();
  asyncNotifyPosted_ = false;
  if (root_) {
    CControlUI* root = root_;
    // root_ is cleared before deletion, so IsInTree fails for every control and a NameChanged
    // during the deletion registers nothing.
    root_ = nullptr;
    root->Delete();
  }
  // Whatever the deleted controls handed over while they went.
  DeleteDelayedCleanup();
  names_.clear();
  postPaint_.clear();
  nativeWindows_.clear();
  mouseLeaveNeeded_.clear();
  focus_ = hover_ = click_ = keyControl_ = nullptr;
}

CControlUI* CUIManager::GetRoot() const { return root_; }

void CUIManager::InitControls(CControlUI* control, CControlUI* parent) {
  if (!control) return;
  // Without a parent argument, the control's current parent is kept. Names are registered only if
  // the control is inside the attached tree.
  control->SetManager(this, parent ? parent : control->GetParent(), true);
  if (!IsInTree(root_, control)) return;
  ForEachControl(control, [this](CControlUI* c) {
    const CUIString name = c->GetName();
    if (!name.IsEmpty()) names_.emplace(name.GetData(), c);  // the first one keeps the name
  });
}

CControlUI* CUIManager::FindControl(const wchar_t* name) const {
  if (!name) return nullptr;
  auto it = names_.find(name);
  return it == names_.end() ? nullptr : it->second;
}

CControlUI* CUIManager::FindControl(POINT pt) const { return HitTest(pt); }

CControlUI* CUIManager::HitTest(POINT pt) const {
  if (!root_) return nullptr;
  struct Hit {
    static CControlUI* Any(CControlUI* control, void*) { return control; }
  };
  // The callback accepts any control, so the flags do the choosing: the topmost visible control
  // that passes the hit test at the point, which goes as the data pointer.
  return root_->FindControl(&Hit::Any, &pt, kFindVisible | kFindHitTest | kFindTopFirst);
}

void CUIManager::NameChanged(CControlUI* control) {
  if (!control) return;
  // Every entry that points at the control is erased, under whatever name it was registered,
  // before the current name is added again.
  for (auto it = names_.begin(); it != names_.end();) {
    it = it->second == control ? names_.erase(it) : std::next(it);
  }
  // A control outside the tree (the skin builder lends the manager to each
  // control while it applies its attributes) may be deleted without the
  // manager knowing: its name is registered when its tree is attached.
  if (!IsInTree(root_, control)) return;
  const CUIString name = control->GetName();
  if (!name.IsEmpty()) names_.emplace(name.GetData(), control);
}

// Every pointer the manager keeps to the control is dropped. Observers hear kGone first, while the
// focus, hover and click pointers still point at it.
void CUIManager::ForgetControl(CControlUI* control) {
  NotifyControlChange(control, ControlChange::kGone);
  if (hover_ == control) hover_ = nullptr;
  if (click_ == control) {
    click_ = nullptr;
    // Losing the clicked control also ends the mouse capture.
    if (captured_) ReleaseCapture();
  }
  if (keyControl_ == control) keyControl_ = nullptr;
  if (focus_ == control) focus_ = nullptr;
  // All of the control's timers for this window are killed and their records erased.
  KillTimer(control);
  for (auto it = names_.begin(); it != names_.end();) {
    it = it->second == control ? names_.erase(it) : std::next(it);
  }
  RemoveItem(postPaint_, control);
  RemoveItem(mouseLeaveNeeded_, control);
  nativeWindows_.erase(std::remove_if(nativeWindows_.begin(), nativeWindows_.end(),
                                      [control](const NativeWindowRecord& r) { return r.control == control; }),
                       nativeWindows_.end());
  // The control leaves every option group, but a group that becomes empty here is kept, unlike in
  // RemoveOptionGroup.
  for (auto& group : optionGroups_) {
    const int index = group.second->Find(control);
    if (index >= 0) group.second->Remove(index);
  }
}

void CUIManager::ReapObjects(CControlUI* control) {
  if (!control) return;
  ForgetControl(control);
  // Unlike delayed cleanup, queued notifications of a reaped control lose their sender and go out
  // with a null sender.
  for (auto& msg : asyncNotify_) {
    if (msg->sender == control) msg->sender = nullptr;
  }
}

void CUIManager::AddDelayedCleanup(CControlUI* control) {
  if (!control) return;
  // The control leaves the tree now but is deleted only when the queued
  // message arrives, so that an event handler that removed its own control
  // still runs on a live object. Nothing may point at the subtree after that.
  // Queued notifications keep their sender: they are delivered before the
  // deletion.
  ForEachControl(control, [this](CControlUI* c) { ForgetControl(c); });
  control->SetManager(nullptr, control->GetParent(), false);
  // A control queued twice would be deleted twice, so it is queued once.
  if (std::find(delayedCleanup_.begin(), delayedCleanup_.end(), control) == delayedCleanup_.end()) {
    delayedCleanup_.push_back(control);
  }
  PostAsyncNotify();
}

void CUIManager::DeleteDelayedCleanup() {
  while (!delayedCleanup_.empty()) {
    // Swapping out the list lets controls queued while others are deleted go into a new round,
    // which continues until a round queues nothing.
    std::vector<CControlUI*> doomed;
    doomed.swap(delayedCleanup_);
    for (CControlUI* control : doomed) control->Delete();
  }
}

void CUIManager::PostAsyncNotify() {
  // At most one message is outstanding; DrainAsyncNotify clears the flag. Without a window, the
  // queue waits. A failed post leaves the flag false, so a later call tries again.
  if (asyncNotifyPosted_ || !window_) return;
  if (::PostMessageW(window_, kMsgAsyncNotify, 0, 0)) asyncNotifyPosted_ = true;
}

HWND CUIManager::GetPaintWindow() const { return window_; }
HDC CUIManager::GetPaintDC() const { return surfaces_->windowDC.Get(); }
HBITMAP CUIManager::GetOffscreenBitmap() const { return surfaces_->offscreenBitmap.Get(); }
HWND CUIManager::GetTooltipWindow() const { return surfaces_->tooltip.Get(); }
POINT CUIManager::GetMousePos() const { return lastMouse_; }

SIZE CUIManager::GetClientSize() const {
  RECT rc = {};
  if (window_) ::GetClientRect(window_, &rc);
  // Without a window, the size is 0 by 0.
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// ---- Registrations ----------------------------------------------------------

bool CUIManager::AddNotifier(INotifyUI* notifier) { return AddUnique(notifiers_, notifier); }
// Each Add refuses null and duplicates, and each Remove returns false when the item was not
// registered.
bool CUIManager::RemoveNotifier(INotifyUI* notifier) { return RemoveItem(notifiers_, notifier); }
bool CUIManager::AddPreMessageFilter(IMessageFilterUI* filter) { return AddUnique(preMessageFilters_, filter); }
bool CUIManager::RemovePreMessageFilter(IMessageFilterUI* filter) { return RemoveItem(preMessageFilters_, filter); }
bool CUIManager::AddMessageFilter(IMessageFilterUI* filter) { return AddUnique(messageFilters_, filter); }
bool CUIManager::RemoveMessageFilter(IMessageFilterUI* filter) { return RemoveItem(messageFilters_, filter); }
bool CUIManager::AddTranslateAccelerator(ITranslateAccelerator* translator) {
  return AddUnique(translators_, translator);
}
bool CUIManager::RemoveTranslateAccelerator(ITranslateAccelerator* translator) {
  return RemoveItem(translators_, translator);
}
bool CUIManager::AddPostPaint(CControlUI* control) { return AddUnique(postPaint_, control); }
bool CUIManager::RemovePostPaint(CControlUI* control) { return RemoveItem(postPaint_, control); }
bool CUIManager::AddMouseLeaveNeeded(CControlUI* control) { return AddUnique(mouseLeaveNeeded_, control); }
bool CUIManager::RemoveMouseLeaveNeeded(CControlUI* control) { return RemoveItem(mouseLeaveNeeded_, control); }
bool CUIManager::AddControlObserver(IControlObserverUI* observer) { return AddUnique(controlObservers_, observer); }
bool CUIManager::RemoveControlObserver(IControlObserverUI* observer) {
  return RemoveItem(controlObservers_, observer);
}

void CUIManager::NotifyControlChange(CControlUI* control, ControlChange change) {
  if (!control) return;
  // An observer may unregister itself while it is told.
  const std::vector<IControlObserverUI*> observers = controlObservers_;
  for (IControlObserverUI* observer : observers) observer->OnControlChange(control, change);
}

bool CUIManager::AddNativeWindow(CControlUI* control, HWND window) {
  if (!control || !window) return false;
  for (const NativeWindowRecord& r : nativeWindows_) {
    // The handle is the key: a window already registered, even for another control, is refused.
    if (r.window == window) return false;
  }
  nativeWindows_.push_back(NativeWindowRecord{control, window});
  RECT rc = {};
  ::GetWindowRect(window, &rc);
  ::MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&rc), 2);
  Invalidate(rc);
  return true;
}

bool CUIManager::RemoveNativeWindow(HWND window) {
  auto it = std::find_if(nativeWindows_.begin(), nativeWindows_.end(),
                         [window](const NativeWindowRecord& r) { return r.window == window; });
  if (it == nativeWindows_.end()) return false;
  nativeWindows_.erase(it);
  return true;
}

// ---- Option groups ----------------------------------------------------------

bool CUIManager::AddOptionGroup(const wchar_t* group, CControlUI* option) {
  if (!group || !option) return false;
  auto it = optionGroups_.find(group);
  if (it != optionGroups_.end()) {
    // An option already in the group is refused with false.
    if (it->second->Find(option) >= 0) return false;
    return it->second->Add(option);
  }
  auto list = std::make_unique<CUIPtrArray>(6);
  list->Add(option);
  optionGroups_.emplace(group, std::move(list));
  return true;
}

void CUIManager::RemoveOptionGroup(const wchar_t* group, CControlUI* option) {
  if (!group) return;
  auto it = optionGroups_.find(group);
  if (it == optionGroups_.end()) return;
  const int index = it->second->Find(option);
  if (index >= 0) it->second->Remove(index);
  // A group left empty is erased, so GetOptionGroup then returns null for it.
  if (it->second->IsEmpty()) optionGroups_.erase(it);
}

CUIPtrArray* CUIManager::GetOptionGroup(const wchar_t* group) {
  if (!group) return nullptr;
  auto it = optionGroups_.find(group);
  return it == optionGroups_.end() ? nullptr : it->second.get();
}

void CUIManager::RemoveAllOptionGroups() { optionGroups_.clear(); }

// ---- Invalidation -----------------------------------------------------------

void CUIManager::Invalidate() {
  if (window_) ::InvalidateRect(window_, nullptr, FALSE);
}

// The caller's rect is changed in place: {-5, 10, -2, 8} becomes {0, 10, 0, 10}, an empty area,
// before it is invalidated.
void CUIManager::Invalidate(RECT& rc) {
  if (rc.left < 0) rc.left = 0;
  if (rc.top < 0) rc.top = 0;
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  if (window_) ::InvalidateRect(window_, &rc, FALSE);
}

void CUIManager::NeedUpdate() { updateNeeded_ = true; }
bool CUIManager::IsUpdateNeeded() const { return updateNeeded_; }

// ---- Focus ------------------------------------------------------------------

CControlUI* CUIManager::GetFocus() const { return focus_; }

void CUIManager::TakeWindowFocus() {
  // Nothing is done in no-activate mode or when the window already has the keyboard focus.
  if (window_ && !noActivate_ && ::GetFocus() != window_) ::SetFocus(window_);
}

void CUIManager::KillFocusedControl(CControlUI* newFocus) {
  CControlUI* old = focus_;
  if (!old) return;
  ControlEvent event;
  event.kind = kEventKillFocus;
  // The losing control is told which control takes the focus; the sender is null when none does.
  event.sender = newFocus;
  event.timestamp = ::GetTickCount();
  event.mouse = lastMouse_;
  event.keyState = CurrentKeyState();
  old->Event(event);
  // The handler may have moved the focus itself or ended the control.
  if (focus_ == old) {
    SendNotify(old, L"killfocus");
    focus_ = nullptr;
  }
}

void CUIManager::SetFocus(CControlUI* control, bool focusWindow) {
  if (focusWindow && control != focus_) TakeWindowFocus();
  if (control == focus_) return;
  KillFocusedControl(control);
  // The old focus is cleared even if the new control is refused: one that is hidden, disabled or
  // of another manager leaves nothing focused.
  focus_ = nullptr;
  if (!control || control->GetManager() != this || !control->IsVisible() || !control->IsEnabled()) return;
  focus_ = control;
  focusNeeded_ = false;  // an explicit focus wins over a pending Tab step
  Dispatch(control, kEventSetFocus, lastMouse_, CurrentKeyState());
  // A set-focus handler that moved the focus elsewhere suppresses the notification, and observers
  // are told only if the control still holds the focus after it.
  if (focus_ != control) return;
  SendNotify(control, L"setfocus");
  if (focus_ == control) NotifyControlChange(control, ControlChange::kFocus);
}

bool CUIManager::IsFocusMarkShown() const { return focusMarkShown_; }

void CUIManager::ShowFocusMark(bool show) {
  if (focusMarkShown_ == show) return;
  focusMarkShown_ = show;
  // Only the focused control is repainted to show or hide its mark.
  if (focus_) focus_->Invalidate();
}

void CUIManager::SetFocusNeeded(CControlUI* control) {
  if (window_ && !noActivate_) ::SetFocus(window_);
  if (!control) return;
  KillFocusedControl(control);
  // focus_ is placed, with no events, on the tab stop before `control`, or set to null when there
  // is none.
  focus_ = FindTabStop(control, false);
  focusNeeded_ = true;
  if (root_) root_->NeedUpdate();
}

CControlUI* CUIManager::FindTabStop(CControlUI* from, bool forward) const {
  if (!root_) return nullptr;
  struct Search {
    CControlUI* from = nullptr;
    bool forward = true;
    bool passed = false;   // `from` has been seen
    CControlUI* first = nullptr;
    CControlUI* last = nullptr;  // the last tab stop before `from`
    CControlUI* next = nullptr;  // the first tab stop after `from`
    static CControlUI* Visit(CControlUI* control, void* data) {
      Search& s = *static_cast<Search*>(data);
      // `from` itself is never chosen: it is handled before the tab-stop check. If it is the only
      // tab stop, the search finds nothing.
      if (control == s.from) {
        s.passed = true;
        return s.forward ? nullptr : control;  // backward: nothing after it counts
      }
      if ((control->GetControlFlags() & kFlagTabStop) == 0) return nullptr;
      if (!s.first) s.first = control;
      if (s.passed) {
        s.next = control;
        return control;
      }
      s.last = control;
      return nullptr;
    }
  };
  Search search;
  search.from = from;
  search.forward = forward;
  // Forward goes to the next tab stop and wraps to the first: with stops A, B, C, from C gives A.
  // Backward does not wrap, so from A gives null. With no `from`, backward gives the last stop in
  // the tree.
  search.passed = forward && !from;  // no focus: forward starts at the top
  root_->FindControl(&Search::Visit, &search, kFindVisible | kFindEnabled | kFindMeFirst);
  if (forward) return search.next ? search.next : search.first;
  return search.last;
}

bool CUIManager::SetNextTabControl(bool forward) {
  // While a layout is pending, a forward step only marks focusNeeded_ and repaints; a backward
  // step runs at once. The result is always true.
  if (updateNeeded_ && forward) {
    focusNeeded_ = true;
    Invalidate();
    return true;
  }
  CControlUI* next = FindTabStop(focus_, forward);
  if (next) SetFocus(next, true);
  focusNeeded_ = false;
  return true;
}

// ---- Capture ----------------------------------------------------------------

void CUIManager::SetCapture() {
  if (window_) ::SetCapture(window_);
  // The flag is set even without a window to capture the mouse for.
  captured_ = true;
}

void CUIManager::ReleaseCapture() {
  captured_ = false;
  // The OS capture is released only while this window holds it.
  if (window_ && ::GetCapture() == window_) ::ReleaseCapture();
}

bool CUIManager::IsCaptured() const { return captured_; }

// ---- Timers -----------------------------------------------------------------

bool CUIManager::SetTimer(CControlUI* control, UINT key, UINT elapse) {
  if (!control || !window_) return false;
  for (TimerRecord& timer : timers_) {
    // An existing record for the same control, window and key is reused: a running timer gives
    // false, and a killed one restarts under its old local id.
    if (timer.control == control && timer.window == window_ && timer.key == key) {
      if (!timer.killed) return false;
      if (!::SetTimer(window_, timer.localId, elapse, nullptr)) return false;
      timer.killed = false;
      return true;
    }
  }
  // Local ids run 17, 18, ... modulo 255; one still held by a record (running
  // or waiting for a restart) is skipped so that two records never share it.
  UINT_PTR id = lastTimerId_;
  for (int tries = 0; tries < 255; ++tries) {
    // The modulo keeps local ids in the range 0 to 254.
    id = (id + 1) % 255;
    const bool used = std::any_of(timers_.begin(), timers_.end(),
                                  [id](const TimerRecord& t) { return t.localId == id; });
    if (!used) break;
  }
  lastTimerId_ = id;
  if (!::SetTimer(window_, id, elapse, nullptr)) return false;
  timers_.push_back(TimerRecord{control, key, window_, id, false});
  return true;
}

bool CUIManager::KillTimer(CControlUI* control, UINT key) {
  for (TimerRecord& timer : timers_) {
    if (timer.control == control && timer.window == window_ && timer.key == key && !timer.killed) {
      if (::IsWindow(window_)) ::KillTimer(window_, timer.localId);
      // The record is kept with killed set, so its local id stays reserved and SetTimer can
      // restart it.
      timer.killed = true;
      return true;
    }
  }
  return false;
}

void CUIManager::KillTimer(CControlUI* control) {
  for (auto it = timers_.begin(); it != timers_.end();) {
    // Unlike the keyed overload, this one erases the records, which frees their local ids.
    if (it->control == control && it->window == window_) {
      if (!it->killed && ::IsWindow(window_)) ::KillTimer(window_, it->localId);
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

void CUIManager::RemoveAllTimers() {
  for (const TimerRecord& timer : timers_) {
    if (!timer.killed && ::IsWindow(timer.window)) ::KillTimer(timer.window, timer.localId);
  }
  timers_.clear();
}

void CUIManager::OnTimer(WPARAM wParam, LPARAM lParam) {
  for (const TimerRecord& timer : timers_) {
    // Killed records and records of another window are ignored, and the first live record with the
    // id is the only one dispatched.
    if (timer.localId == wParam && timer.window == window_ && !timer.killed) {
      CControlUI* control = timer.control;
      const UINT key = timer.key;
      // The handler may change the timer table: no iterator survives it.
      Dispatch(control, kEventTimer, lastMouse_, CurrentKeyState(), key, lParam);
      return;
    }
  }
}

// ---- Notifications ----------------------------------------------------------

void CUIManager::UseVirtualWindowNames(bool use) { useVirtualWindowNames_ = use; }
bool CUIManager::UsesVirtualWindowNames() const { return useVirtualWindowNames_; }

void CUIManager::SendNotify(CControlUI* sender, const wchar_t* type, WPARAM wParam, LPARAM lParam, bool async) {
  NotifyMsg msg;
  msg.sender = sender;
  msg.type = type;
  msg.wParam = wParam;
  msg.lParam = lParam;
  // Sent this way, a notification is always queued as a new message, never merged.
  SendNotify(msg, async, true);
}

void CUIManager::SendNotify(NotifyMsg& msg, bool async, bool allowRepeat) {
  msg.mouse = lastMouse_;
  msg.timestamp = ::GetTickCount();
  if (useVirtualWindowNames_ && msg.sender) {
    // The virtual window name comes from the nearest control, starting with the sender, whose
    // virtual window is set.
    for (CControlUI* c = msg.sender; c; c = c->GetParent()) {
      if (!c->GetVirtualWnd().IsEmpty()) {
        msg.virtualWnd = c->GetVirtualWnd();
        break;
      }
    }
  }
  if (!async) {
    DeliverNotify(msg);
    return;
  }
  if (!allowRepeat) {
    // When repeats are not allowed, a queued message with the same sender and type takes the new
    // parameters and keeps its place in the queue.
    for (auto& queued : asyncNotify_) {
      if (queued->sender == msg.sender && queued->type == msg.type.GetData()) {
        queued->wParam = msg.wParam;
        queued->lParam = msg.lParam;
        queued->mouse = msg.mouse;
        queued->timestamp = msg.timestamp;
        return;
      }
    }
  }
  asyncNotify_.push_back(std::make_unique<NotifyMsg>(msg));
  PostAsyncNotify();
}

void CUIManager::DeliverNotify(NotifyMsg& msg) {
  // The sender's own handler hears the message before any registered notifier.
  if (msg.sender && !msg.sender->onNotify.IsEmpty()) msg.sender->onNotify(&msg);
  // A notifier may unregister itself (or another) while it is told.
  for (size_t i = 0; i < notifiers_.size(); ++i) {
    INotifyUI* notifier = notifiers_[i];
    notifier->OnNotify(msg);
    // If the slot now holds another notifier, the one told has left the list, so the index steps
    // back and the notifier that moved into that slot is not skipped. At index 0, the unsigned
    // wrap is undone by the loop's increment.
    if (i < notifiers_.size() && notifiers_[i] != notifier) --i;
  }
}

void CUIManager::DrainAsyncNotify() {
  // The flag is cleared first, so a notification queued during delivery posts a new message. The
  // loop also delivers those new messages before it ends.
  asyncNotifyPosted_ = false;
  while (!asyncNotify_.empty()) {
    std::unique_ptr<NotifyMsg> msg = std::move(asyncNotify_.front());
    asyncNotify_.erase(asyncNotify_.begin());
    DeliverNotify(*msg);
  }
  // Delayed deletions come only after every queued notification has gone out, so senders of
  // delayed-cleanup controls are still alive while their messages are delivered.
  DeleteDelayedCleanup();
}

}  // namespace SkinUI
