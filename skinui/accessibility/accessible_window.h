#pragma once
// The Active Accessibility server of one skinned window: the IAccessible that
// the window answers WM_GETOBJECT / OBJID_CLIENT with, and the win events
// that tell screen readers what changes.
//
// The window element is named after the window's caption; its children are
// the elements of the control tree (accessible_info.h), addressed by child
// ids. A control gets its id the first time a client or an event needs one
// and keeps it until it leaves the tree; ids are never reused, so an id, and
// an element object got from get_accChild, stay bound to their control.
// Once the control is gone they answer CO_E_OBJNOTCONNECTED, and so does
// everything once the window has gone (Disconnect).
//
// The window base owns one reference; clients, in this process or through
// COM's proxies in another, own theirs. Everything runs on the window's
// thread. A default action is carried out later, through a message posted to
// the window, the way a click arrives: the client's call returns before any
// prompt the action opens starts its own modal loop.
#include <windows.h>
#include <oleacc.h>

#include <atomic>
#include <map>
#include <vector>

#include "skinui/core/ui_interfaces.h"

namespace SkinUI {

class CControlUI;
class CUIManager;

class CAccessibleWindow final : public IAccessible, public IEnumVARIANT, public IControlObserverUI {
 public:
  // Posted to the window: carry out the default action of the element whose
  // child id is wParam.
  static constexpr UINT kMsgDefaultAction = 0x8002;
  // Posted to the window: choose entry lParam of the element whose child id
  // is wParam (a value a client set).
  static constexpr UINT kMsgSetValue = 0x8003;

  // With one reference, for the window base; observes the manager's controls
  // until Disconnect.
  CAccessibleWindow(HWND window, CUIManager* manager);
  CAccessibleWindow(const CAccessibleWindow&) = delete;
  CAccessibleWindow& operator=(const CAccessibleWindow&) = delete;

  // The window is going: every element and the window element itself answer
  // CO_E_OBJNOTCONNECTED from now on.
  void Disconnect();

  // The child id of a control, given on first use; 0 for none.
  long ChildIdOf(CControlUI* control);
  // The live control of a child id; null when it is gone or unknown.
  CControlUI* ControlOf(long childId) const;
  // What kMsgDefaultAction asks for.
  void RunDefaultAction(long childId);
  // What kMsgSetValue asks for.
  void RunSetValue(long childId, int entry);

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch: not offered (clients use the IAccessible methods).
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** element) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;
  // IEnumVARIANT over the window element's children (child ids), which is
  // how AccessibleChildren walks them: the ids are not 1..n.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) override;
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override;

  // IControlObserverUI
  void OnControlChange(CControlUI* control, ControlChange change) override;

  // The operations of one element, for the element objects (childId > 0) and
  // the window element (CHILDID_SELF).
  HRESULT NameOf(long childId, BSTR* name);
  HRESULT ValueOf(long childId, BSTR* value);
  HRESULT RoleOf(long childId, VARIANT* role);
  HRESULT StateOf(long childId, VARIANT* state);
  HRESULT ShortcutOf(long childId, BSTR* shortcut);
  HRESULT DefaultActionOf(long childId, BSTR* action);
  HRESULT SelectElement(long childId, LONG flags);
  HRESULT LocationOf(long childId, LONG* left, LONG* top, LONG* width, LONG* height);
  HRESULT Navigate(long childId, LONG direction, VARIANT* end);
  HRESULT DoDefaultAction(long childId);

 private:
  ~CAccessibleWindow();

  // S_OK with the id of a VT_I4 (or VT_EMPTY: the window) variant;
  // CO_E_OBJNOTCONNECTED after Disconnect; E_INVALIDARG for any other.
  HRESULT ChildIdFrom(const VARIANT& child, long* childId) const;
  // CO_E_OBJNOTCONNECTED when the window or the element is gone, E_INVALIDARG
  // for an id never given.
  HRESULT Resolve(long childId, CControlUI** control) const;
  std::vector<long> ChildIds();

  std::atomic<ULONG> refs_{1};
  HWND window_ = nullptr;
  CUIManager* manager_ = nullptr;  // null once disconnected
  long nextId_ = 1;
  std::map<CControlUI*, long> ids_;
  std::map<long, CControlUI*> controls_;
  size_t cursor_ = 0;  // IEnumVARIANT position
};

}  // namespace SkinUI
