/*
 * Serves one skinned window over Active Accessibility. The window itself is CHILDID_SELF, and each
 * element collected from the control tree gets a child id on first use, kept in two mirror maps
 * (control to id, id to control) that the control observer trims when a control is gone. Each
 * IAccessible call turns its VARIANT into an id with ChildIdFrom and then into a control with
 * Resolve, where a null control stands for the window element. Reads are answered at once; default
 * actions and value changes are posted to the window and carried out by RunDefaultAction and
 * RunSetValue, which check the control again. The IEnumVARIANT side walks the same child list with
 * a cursor kept between calls.
 */
#include "skinui/accessibility/accessible_window.h"

#include <cwctype>
#include <string>

#include "skinui/accessibility/accessible_element.h"
#include "skinui/accessibility/accessible_info.h"
#include "skinui/controls/combo.h"
#include "skinui/core/control.h"
#include "skinui/core/ui_manager.h"

namespace SkinUI {
namespace {

// Null text is the "nothing to tell" answer: S_FALSE with a null BSTR. An empty string still
// allocates and gives S_OK.
HRESULT ReturnText(const wchar_t* text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!text) return S_FALSE;
  *out = ::SysAllocString(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

void SetChildId(VARIANT* out, long childId) {
  VariantInit(out);
  out->vt = VT_I4;
  out->lVal = childId;
}

// Sizes the buffer one longer than the reported length for the terminator, then trims it to what
// was actually copied. A 5-character caption gets a 6-slot buffer and ends 5 long; a failed read
// ends empty.
std::wstring WindowCaption(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring caption(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
  const int got = ::GetWindowTextW(window, &caption[0], length + 1);
  caption.resize(static_cast<size_t>(got > 0 ? got : 0));
  return caption;
}

}  // namespace

// Registers as observer so that kGone reaches the id maps.
CAccessibleWindow::CAccessibleWindow(HWND window, CUIManager* manager) : window_(window), manager_(manager) {
  if (manager_) manager_->AddControlObserver(this);
}

// The destructor is private, so only Release reaches it. Calling Disconnect here unregisters from
// the manager if the window has not already done so.
CAccessibleWindow::~CAccessibleWindow() { Disconnect(); }

// Clearing manager_ is the switch every COM method tests before answering CO_E_OBJNOTCONNECTED;
// the maps are dropped along with it.
void CAccessibleWindow::Disconnect() {
  if (manager_) manager_->RemoveControlObserver(this);
  manager_ = nullptr;
  window_ = nullptr;
  ids_.clear();
  controls_.clear();
}

// Ids start at 1 and only grow, so 0 (CHILDID_SELF) is never a control's id, and a removed
// control's id is never given to another. A control of another manager, or any control after
// Disconnect, gets 0.
long CAccessibleWindow::ChildIdOf(CControlUI* control) {
  if (!manager_ || !control || control->GetManager() != manager_) return 0;
  auto found = ids_.find(control);
  if (found != ids_.end()) return found->second;
  const long id = nextId_++;
  ids_.emplace(control, id);
  controls_.emplace(id, control);
  return id;
}

// Looks only in the id-to-control map and does not check visibility, so a hidden control still
// resolves.
CControlUI* CAccessibleWindow::ControlOf(long childId) const {
  if (!manager_) return nullptr;
  auto found = controls_.find(childId);
  return found == controls_.end() ? nullptr : found->second;
}

HRESULT CAccessibleWindow::ChildIdFrom(const VARIANT& child, long* childId) const {
  if (!manager_) return CO_E_OBJNOTCONNECTED;
  if (child.vt == VT_EMPTY) {
    *childId = CHILDID_SELF;
    return S_OK;
  }
  if (child.vt != VT_I4 || child.lVal < 0) return E_INVALIDARG;
  *childId = child.lVal;
  return S_OK;
}

// Tells apart an id never given (E_INVALIDARG, at or past nextId_) from one whose control has
// since gone (CO_E_OBJNOTCONNECTED). S_OK with a null control means the window element, and
// callers treat it as the window case.
HRESULT CAccessibleWindow::Resolve(long childId, CControlUI** control) const {
  *control = nullptr;
  if (!manager_) return CO_E_OBJNOTCONNECTED;
  if (childId == CHILDID_SELF) return S_OK;
  if (childId < 0 || childId >= nextId_) return E_INVALIDARG;
  *control = ControlOf(childId);
  return *control ? S_OK : CO_E_OBJNOTCONNECTED;
}

// Collects afresh on each call, so it follows the tree as it is now and gives ids to elements seen
// for the first time.
std::vector<long> CAccessibleWindow::ChildIds() {
  std::vector<long> ids;
  if (!manager_) return ids;
  for (CControlUI* control : CollectAccessibleElements(manager_->GetRoot())) ids.push_back(ChildIdOf(control));
  return ids;
}

// Runs from the posted message, so the control is checked again: it may have gone, been hidden or
// been disabled since the client asked.
void CAccessibleWindow::RunDefaultAction(long childId) {
  CControlUI* control = ControlOf(childId);
  if (!control || !control->IsVisible() || !control->IsEnabled()) return;
  if (DefaultAccessibleAction(control) == AccessibleAction::kNone) return;
  // As a click: the control takes the focus, then is activated, which sends
  // "click" (and "selectchanged" for a check box) as the mouse would.
  control->SetFocus();
  // The id is looked up again after SetFocus, so Activate runs only if the control is still bound
  // to it; a kGone during focus handling would have erased it from the maps.
  if (ControlOf(childId) == control) control->Activate();
}

// Makes the same rechecks as RunDefaultAction; a control that is not a combo is left alone.
void CAccessibleWindow::RunSetValue(long childId, int entry) {
  CControlUI* control = ControlOf(childId);
  if (!control || !control->IsVisible() || !control->IsEnabled()) return;
  if (auto* combo = static_cast<CComboUI*>(control->GetInterface(L"Combo"))) combo->SelectItem(entry, true, true);
}

// ---- IUnknown, IDispatch ----------------------------------------------------

HRESULT CAccessibleWindow::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // IUnknown and IDispatch both map to the IAccessible base, so every query for them returns the
  // same pointer.
  if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
    *object = static_cast<IAccessible*>(this);
  } else if (iid == __uuidof(IEnumVARIANT)) {
    *object = static_cast<IEnumVARIANT*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG CAccessibleWindow::AddRef() { return ++refs_; }

// Deletes the object on the last reference; refs_ starts at 1 for the window base.
ULONG CAccessibleWindow::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT CAccessibleWindow::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}
HRESULT CAccessibleWindow::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}
HRESULT CAccessibleWindow::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT CAccessibleWindow::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// ---- IAccessible: the window element and its children ----------------------

HRESULT CAccessibleWindow::get_accParent(IDispatch** parent) {
  // A failure to get the frame's object is reported as S_FALSE with no parent, not as an error.
  if (!parent) return E_POINTER;
  *parent = nullptr;
  if (!manager_) return CO_E_OBJNOTCONNECTED;
  // The system's object for the window frame around this client area.
  const HRESULT hr = ::AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                                  reinterpret_cast<void**>(parent));
  return SUCCEEDED(hr) ? S_OK : S_FALSE;
}

HRESULT CAccessibleWindow::get_accChildCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  if (!manager_) return CO_E_OBJNOTCONNECTED;
  *count = static_cast<LONG>(ChildIds().size());
  return S_OK;
}

HRESULT CAccessibleWindow::get_accChild(VARIANT child, IDispatch** element) {
  if (!element) return E_POINTER;
  *element = nullptr;
  long id = 0;
  HRESULT hr = ChildIdFrom(child, &id);
  if (FAILED(hr)) return hr;
  if (id == CHILDID_SELF) {
    *element = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  // Resolving first keeps an element object from being made for an id that is unknown or whose
  // control is gone.
  CControlUI* control = nullptr;
  hr = Resolve(id, &control);
  if (FAILED(hr)) return hr;
  Utils::UniqueCom<IAccessible> made = NewAccessibleElement(this, id);
  if (!made) return E_OUTOFMEMORY;
  *element = made.Release();
  return S_OK;
}

// Expands to the whole body of each forwarding method. It declares id and hr, so it must be the
// only statement there.
#define SKINUI_BY_CHILD(call)              \
  long id = 0;                             \
  const HRESULT hr = ChildIdFrom(child, &id); \
  if (FAILED(hr)) return hr;               \
  return call

HRESULT CAccessibleWindow::get_accName(VARIANT child, BSTR* name) { SKINUI_BY_CHILD(NameOf(id, name)); }
HRESULT CAccessibleWindow::get_accValue(VARIANT child, BSTR* value) { SKINUI_BY_CHILD(ValueOf(id, value)); }
HRESULT CAccessibleWindow::get_accRole(VARIANT child, VARIANT* role) { SKINUI_BY_CHILD(RoleOf(id, role)); }
HRESULT CAccessibleWindow::get_accState(VARIANT child, VARIANT* state) { SKINUI_BY_CHILD(StateOf(id, state)); }
HRESULT CAccessibleWindow::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  SKINUI_BY_CHILD(ShortcutOf(id, shortcut));
}
HRESULT CAccessibleWindow::get_accDefaultAction(VARIANT child, BSTR* action) {
  SKINUI_BY_CHILD(DefaultActionOf(id, action));
}
HRESULT CAccessibleWindow::accSelect(LONG flags, VARIANT child) { SKINUI_BY_CHILD(SelectElement(id, flags)); }
HRESULT CAccessibleWindow::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) {
  SKINUI_BY_CHILD(LocationOf(id, left, top, width, height));
}
HRESULT CAccessibleWindow::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
  if (!end) return E_POINTER;
  // The out variant is emptied before the id check, so it is valid even when the call fails.
  VariantInit(end);
  long id = 0;
  const HRESULT hr = ChildIdFrom(start, &id);
  if (FAILED(hr)) return hr;
  return Navigate(id, direction, end);
}
HRESULT CAccessibleWindow::accDoDefaultAction(VARIANT child) { SKINUI_BY_CHILD(DoDefaultAction(id)); }
#undef SKINUI_BY_CHILD

HRESULT CAccessibleWindow::get_accDescription(VARIANT child, BSTR* description) {
  if (description) *description = nullptr;
  long id = 0;
  CControlUI* control = nullptr;
  HRESULT hr = ChildIdFrom(child, &id);
  if (SUCCEEDED(hr)) hr = Resolve(id, &control);
  // No control has a description. After the id checks, the answer is S_FALSE with a null string.
  return FAILED(hr) ? hr : S_FALSE;
}

HRESULT CAccessibleWindow::get_accHelp(VARIANT child, BSTR* help) { return get_accDescription(child, help); }

// The help topic shares the same nothing-to-tell answer; its file goes out through the
// description's parameter.
HRESULT CAccessibleWindow::get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) {
  if (topic) *topic = 0;
  return get_accDescription(child, file);
}

HRESULT CAccessibleWindow::get_accFocus(VARIANT* child) {
  if (!child) return E_POINTER;
  VariantInit(child);
  if (!manager_) return CO_E_OBJNOTCONNECTED;
  const HWND focus = ::GetFocus();
  // If the focus is in another window, or nowhere at all, the variant stays empty and the answer
  // is S_FALSE.
  if (focus != window_ && !::IsChild(window_, focus)) return S_FALSE;
  CControlUI* control = manager_->GetFocus();
  // The native edit window that types for an edit control has the keyboard
  // focus while it edits; the element is the edit control still.
  SetChildId(child, IsAccessibleElement(control) ? ChildIdOf(control) : CHILDID_SELF);
  return S_OK;
}

HRESULT CAccessibleWindow::get_accSelection(VARIANT* children) {
  if (!children) return E_POINTER;
  VariantInit(children);
  // Nothing here is selectable, so a connected window always reports no selection.
  return manager_ ? S_FALSE : CO_E_OBJNOTCONNECTED;
}

HRESULT CAccessibleWindow::accHitTest(LONG x, LONG y, VARIANT* child) {
  if (!child) return E_POINTER;
  VariantInit(child);
  if (!manager_) return CO_E_OBJNOTCONNECTED;
  POINT pt = {x, y};
  ::ScreenToClient(window_, &pt);
  RECT client = {};
  ::GetClientRect(window_, &client);
  // Points outside the client area, such as on the frame, are not this object's to answer.
  if (!::PtInRect(&client, pt)) return S_FALSE;
  // The deepest control under the point may be a part of an element that
  // tells nothing by itself; the nearest element above it answers.
  CControlUI* control = manager_->FindControl(pt);
  while (control && !IsAccessibleElement(control)) control = control->GetParent();
  SetChildId(child, control ? ChildIdOf(control) : CHILDID_SELF);
  return S_OK;
}

HRESULT CAccessibleWindow::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
HRESULT CAccessibleWindow::put_accValue(VARIANT child, BSTR value) {
  long id = 0;
  CControlUI* control = nullptr;
  HRESULT hr = ChildIdFrom(child, &id);
  if (SUCCEEDED(hr)) hr = Resolve(id, &control);
  if (FAILED(hr)) return hr;
  // The window element has no value to set.
  if (!control) return DISP_E_MEMBERNOTFOUND;
  // A null BSTR is looked up as the empty string.
  const int entry = AccessibleValueEntry(control, value ? value : L"");
  // A combo without that entry refuses the value; any other control has no value at all.
  if (entry < 0) return control->GetInterface(L"Combo") ? E_INVALIDARG : DISP_E_MEMBERNOTFOUND;
  if (!control->IsEnabled() || !control->IsVisible()) return E_ACCESSDENIED;
  // Carried out from the window's own loop, as a default action is.
  return ::PostMessageW(window_, kMsgSetValue, static_cast<WPARAM>(id), static_cast<LPARAM>(entry)) ? S_OK : E_FAIL;
}

// ---- The operations of one element -----------------------------------------

HRESULT CAccessibleWindow::NameOf(long childId, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  CControlUI* control = nullptr;
  const HRESULT hr = Resolve(childId, &control);
  if (FAILED(hr)) return hr;
  // The window element is named by its caption, even an empty one (S_OK with an empty string). A
  // control with no name gives S_FALSE.
  if (!control) return ReturnText(WindowCaption(window_).c_str(), name);
  const CUIString text = AccessibleName(control);
  return ReturnText(text.IsEmpty() ? nullptr : text.GetData(), name);
}

HRESULT CAccessibleWindow::ValueOf(long childId, BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  CControlUI* control = nullptr;
  const HRESULT hr = Resolve(childId, &control);
  if (FAILED(hr)) return hr;
  if (!control) return DISP_E_MEMBERNOTFOUND;
  // What is typed into a password box is not read out to anyone.
  if (IsAccessibleValueProtected(control)) return E_ACCESSDENIED;
  CUIString text;
  // Controls other than progress, edit and combo have no value.
  if (!AccessibleValue(control, &text)) return DISP_E_MEMBERNOTFOUND;
  return ReturnText(text.GetData(), value);
}

HRESULT CAccessibleWindow::RoleOf(long childId, VARIANT* role) {
  if (!role) return E_POINTER;
  VariantInit(role);
  CControlUI* control = nullptr;
  const HRESULT hr = Resolve(childId, &control);
  if (FAILED(hr)) return hr;
  role->vt = VT_I4;
  // A prompt is a dialog over its owner; a window of its own is a client area.
  if (!control) role->lVal = ::GetWindow(window_, GW_OWNER) ? ROLE_SYSTEM_DIALOG : ROLE_SYSTEM_CLIENT;
  else role->lVal = AccessibleRole(control);
  return S_OK;
}

HRESULT CAccessibleWindow::StateOf(long childId, VARIANT* state) {
  if (!state) return E_POINTER;
  VariantInit(state);
  CControlUI* control = nullptr;
  const HRESULT hr = Resolve(childId, &control);
  if (FAILED(hr)) return hr;
  state->vt = VT_I4;
  if (control) {
    state->lVal = AccessibleState(control);
    return S_OK;
  }
  // The window element is always focusable; the other bits come from the window itself.
  long bits = STATE_SYSTEM_FOCUSABLE;
  if (!::IsWindowVisible(window_)) bits |= STATE_SYSTEM_INVISIBLE;
  if (!::IsWindowEnabled(window_)) bits |= STATE_SYSTEM_UNAVAILABLE;
  if (::GetFocus() == window_) bits |= STATE_SYSTEM_FOCUSED;
  state->lVal = bits;
  return S_OK;
}

HRESULT CAccessibleWindow::ShortcutOf(long childId, BSTR* shortcut) {
  if (!shortcut) return E_POINTER;
  *shortcut = nullptr;
  CControlUI* control = nullptr;
  const HRESULT hr = Resolve(childId, &control);
  if (FAILED(hr)) return hr;
  if (!control || control->GetShortcut() == 0) return S_FALSE;
  // A shortcut of 's' reads as "Alt+S".
  const std::wstring text = std::wstring(L"Alt+") + static_cast<wchar_t>(std::towupper(control->GetShortcut()));
  return ReturnText(text.c_str(), shortcut);
}

HRESULT CAccessibleWindow::DefaultActionOf(long childId, BSTR* action) {
  if (!action) return E_POINTER;
  *action = nullptr;
  CControlUI* control = nullptr;
  const HRESULT hr = Resolve(childId, &control);
  if (FAILED(hr)) return hr;
  const wchar_t* name = control ? AccessibleActionName(DefaultAccessibleAction(control)) : nullptr;
  if (!name) return DISP_E_MEMBERNOTFOUND;
  return ReturnText(name, action);
}

HRESULT CAccessibleWindow::SelectElement(long childId, LONG flags) {
  CControlUI* control = nullptr;
  const HRESULT hr = Resolve(childId, &control);
  if (FAILED(hr)) return hr;
  // Only taking the focus is offered. This is checked after Resolve, so a gone element reports
  // that first.
  if (flags != SELFLAG_TAKEFOCUS) return E_INVALIDARG;
  if (!control) {
    ::SetFocus(window_);
    return S_OK;
  }
  // Only an enabled, visible tab stop can take the focus; S_FALSE tells the client that nothing
  // happened.
  if (!control->IsEnabled() || !control->IsVisible() || (control->GetControlFlags() & kFlagTabStop) == 0) {
    return S_FALSE;
  }
  control->SetFocus();
  return S_OK;
}

HRESULT CAccessibleWindow::LocationOf(long childId, LONG* left, LONG* top, LONG* width, LONG* height) {
  if (!left || !top || !width || !height) return E_POINTER;
  *left = *top = *width = *height = 0;
  CControlUI* control = nullptr;
  const HRESULT hr = Resolve(childId, &control);
  if (FAILED(hr)) return hr;
  RECT rc = {};
  if (control) rc = control->GetPos();
  else ::GetClientRect(window_, &rc);
  // GetPos is treated, like GetClientRect, as client coordinates, and adding the client origin
  // gives screen coordinates. A position of (10,20)-(110,50) with the client area at (300,200) on
  // screen gives left 310, top 220, width 100 and height 30.
  POINT origin = {0, 0};
  ::ClientToScreen(window_, &origin);
  *left = rc.left + origin.x;
  *top = rc.top + origin.y;
  *width = rc.right - rc.left;
  *height = rc.bottom - rc.top;
  return S_OK;
}

HRESULT CAccessibleWindow::Navigate(long childId, LONG direction, VARIANT* end) {
  if (!end) return E_POINTER;
  VariantInit(end);
  CControlUI* control = nullptr;
  const HRESULT hr = Resolve(childId, &control);
  if (FAILED(hr)) return hr;
  // The window element only leads down into its children, and an element,
  // having none, only along to its siblings: any other direction ends here
  // without walking the tree.
  const bool down = direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD;
  const bool along = direction == NAVDIR_NEXT || direction == NAVDIR_PREVIOUS;
  if (control ? !along : !down) return S_FALSE;
  const std::vector<long> ids = ChildIds();
  if (!control) {
    if (ids.empty()) return S_FALSE;
    // Gives the first or last element in tree order.
    SetChildId(end, direction == NAVDIR_FIRSTCHILD ? ids.front() : ids.back());
    return S_OK;
  }
  size_t at = 0;
  while (at < ids.size() && ids[at] != childId) ++at;
  // A hidden element is no longer among its siblings.
  if (at == ids.size()) return S_FALSE;
  if (direction == NAVDIR_NEXT && at + 1 < ids.size()) {
    SetChildId(end, ids[at + 1]);
    return S_OK;
  }
  if (direction == NAVDIR_PREVIOUS && at > 0) {
    SetChildId(end, ids[at - 1]);
    return S_OK;
  }
  // At either end of the list there is no sibling, so the answer is S_FALSE with an empty variant.
  return S_FALSE;
}

HRESULT CAccessibleWindow::DoDefaultAction(long childId) {
  CControlUI* control = nullptr;
  const HRESULT hr = Resolve(childId, &control);
  if (FAILED(hr)) return hr;
  // The window element, and elements with no action, have nothing to run.
  if (!control || DefaultAccessibleAction(control) == AccessibleAction::kNone) return DISP_E_MEMBERNOTFOUND;
  // A disabled control refuses it, as it refuses a click.
  if (!control->IsEnabled() || !control->IsVisible()) return E_ACCESSDENIED;
  // The id goes in wParam and is checked again by RunDefaultAction when the message arrives. S_OK
  // means only that the message was posted.
  return ::PostMessageW(window_, kMsgDefaultAction, static_cast<WPARAM>(childId), 0) ? S_OK : E_FAIL;
}

// ---- IEnumVARIANT -----------------------------------------------------------

HRESULT CAccessibleWindow::Next(ULONG count, VARIANT* items, ULONG* fetched) {
  if (fetched) *fetched = 0;
  if (!items) return E_POINTER;
  if (!manager_) return CO_E_OBJNOTCONNECTED;
  // Ids are collected afresh on each call while cursor_ persists, so the walk follows tree changes
  // between calls. With 5 children, cursor_ at 3 and count 4, two items are fetched and the answer
  // is S_FALSE.
  const std::vector<long> ids = ChildIds();
  ULONG got = 0;
  while (got < count && cursor_ < ids.size()) SetChildId(&items[got++], ids[cursor_++]);
  if (fetched) *fetched = got;
  return got == count ? S_OK : S_FALSE;
}

HRESULT CAccessibleWindow::Skip(ULONG count) {
  if (!manager_) return CO_E_OBJNOTCONNECTED;
  const size_t total = ChildIds().size();
  // Skipping past the end clamps: with 5 children, cursor_ 3 and count 4, cursor_ becomes 7, is
  // set back to 5, and the answer is S_FALSE.
  cursor_ += count;
  if (cursor_ <= total) return S_OK;
  cursor_ = total;
  return S_FALSE;
}

HRESULT CAccessibleWindow::Reset() {
  // The cursor is reset even when disconnected.
  cursor_ = 0;
  return manager_ ? S_OK : CO_E_OBJNOTCONNECTED;
}

HRESULT CAccessibleWindow::Clone(IEnumVARIANT** copy) {
  if (copy) *copy = nullptr;
  return E_NOTIMPL;
}

// ---- Win events -------------------------------------------------------------

void CAccessibleWindow::OnControlChange(CControlUI* control, ControlChange change) {
  if (!manager_) return;
  // Handled before the visibility test, so the maps drop a gone control even while the window is
  // hidden. Its id stays used, so Resolve answers CO_E_OBJNOTCONNECTED for it afterwards.
  if (change == ControlChange::kGone) {
    auto found = ids_.find(control);
    if (found == ids_.end()) return;
    controls_.erase(found->second);
    ids_.erase(found);
    return;
  }
  // Nobody is told about a window no one can see yet (the skin being built,
  // texts set before the window shows).
  if (!window_ || !::IsWindowVisible(window_)) return;
  // A reorder is raised on the window element, since the child list as a whole has changed.
  if (change == ControlChange::kReorder) {
    ::NotifyWinEvent(EVENT_OBJECT_REORDER, window_, OBJID_CLIENT, CHILDID_SELF);
    return;
  }
  // Only elements are announced, and ChildIdOf may give a control its id here for the first time.
  if (!IsAccessibleElement(control)) return;
  const long id = ChildIdOf(control);
  DWORD event = 0;
  switch (change) {
    case ControlChange::kFocus: event = EVENT_OBJECT_FOCUS; break;
    case ControlChange::kName: event = EVENT_OBJECT_NAMECHANGE; break;
    case ControlChange::kValue: event = EVENT_OBJECT_VALUECHANGE; break;
    case ControlChange::kState: event = EVENT_OBJECT_STATECHANGE; break;
    case ControlChange::kShown: event = EVENT_OBJECT_SHOW; break;
    // Any other change raises no event.
    default: return;
  }
  ::NotifyWinEvent(event, window_, OBJID_CLIENT, id);
}

}  // namespace SkinUI
