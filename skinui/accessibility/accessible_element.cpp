/*
 * Gives one control of a CAccessibleWindow its own IAccessible object, named by a child id. Every
 * answer about the control comes from the window's methods for childId_. The element only checks
 * that the question is about itself and, for the general questions, that the window still has the
 * control. The IDispatch half offers no type information, so clients use the IAccessible methods
 * directly.
 */
#include "skinui/accessibility/accessible_element.h"

#include <atomic>
#include <new>

#include "skinui/accessibility/accessible_window.h"

namespace SkinUI {
namespace {

// VT_EMPTY and CHILDID_SELF both mean the element itself. Any other child is refused with
// E_INVALIDARG, because the element has no children.
bool IsSelf(const VARIANT& child) {
  return child.vt == VT_EMPTY || (child.vt == VT_I4 && child.lVal == CHILDID_SELF);
}

class CAccessibleElement final : public IAccessible {
 public:
  // refs_ starts at one; that reference is the one NewAccessibleElement hands out.
  CAccessibleElement(CAccessibleWindow* window, long childId) : window_(Utils::ShareCom(window)), childId_(childId) {}
  CAccessibleElement(const CAccessibleElement&) = delete;
  CAccessibleElement& operator=(const CAccessibleElement&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // All three interfaces give the same IAccessible pointer, since IAccessible derives from
    // IDispatch and IUnknown.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    // The destructor is private, so reaching zero here is the only way an element ends.
    if (left == 0) delete this;
    return left;
  }

  // Zero type infos, together with the E_NOTIMPL methods below, leaves IAccessible's own methods
  // as the only way in.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    // Once the window no longer has a control for childId_, the parent is refused with
    // CO_E_OBJNOTCONNECTED and stays null.
    if (!Window().ControlOf(childId_)) return CO_E_OBJNOTCONNECTED;
    *parent = static_cast<IAccessible*>(window_.Get());
    // window_ keeps its own reference, so the pointer handed out needs one of its own.
    Window().AddRef();  // the caller's reference
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    // A connected element is a leaf, with zero children.
    return Window().ControlOf(childId_) ? S_OK : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** element) override {
    if (!element) return E_POINTER;
    *element = nullptr;
    // A disconnected element reports CO_E_OBJNOTCONNECTED; otherwise no child id is valid.
    return Window().ControlOf(childId_) ? E_INVALIDARG : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    // The output is cleared first, so a refused call leaves no stale string behind.
    if (name) *name = nullptr;
    return IsSelf(child) ? Window().NameOf(childId_, name) : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (value) *value = nullptr;
    return IsSelf(child) ? Window().ValueOf(childId_, value) : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (description) *description = nullptr;
    // S_FALSE with a null string tells the client there is no description.
    return Answered(child, S_FALSE);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return IsSelf(child) ? Window().RoleOf(childId_, role) : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return IsSelf(child) ? Window().StateOf(childId_, state) : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    if (help) *help = nullptr;
    return Answered(child, S_FALSE);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return Answered(child, S_FALSE);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    if (shortcut) *shortcut = nullptr;
    return IsSelf(child) ? Window().ShortcutOf(childId_, shortcut) : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    if (!child) return E_POINTER;
    VariantInit(child);
    if (!Window().ControlOf(childId_)) return CO_E_OBJNOTCONNECTED;
    VARIANT state;
    VariantInit(&state);
    // Focus is read from the window's state bits for this control. Without STATE_SYSTEM_FOCUSED,
    // or when the state cannot be had, the answer is S_FALSE with an empty VARIANT.
    if (SUCCEEDED(Window().StateOf(childId_, &state)) && (state.lVal & STATE_SYSTEM_FOCUSED)) {
      child->vt = VT_I4;
      child->lVal = CHILDID_SELF;
      return S_OK;
    }
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    if (!children) return E_POINTER;
    VariantInit(children);
    // Nothing is ever selected: S_FALSE with an empty VARIANT while connected.
    return Window().ControlOf(childId_) ? S_FALSE : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (action) *action = nullptr;
    return IsSelf(child) ? Window().DefaultActionOf(childId_, action) : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return IsSelf(child) ? Window().SelectElement(childId_, flags) : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
    return IsSelf(child) ? Window().LocationOf(childId_, left, top, width, height) : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    VariantInit(end);
    // Navigation starts only from the element itself.
    if (!IsSelf(start)) return E_INVALIDARG;
    // Its siblings are the window's to tell, and so is that it has no children.
    return Window().Navigate(childId_, direction, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    if (!child) return E_POINTER;
    VariantInit(child);
    LONG left = 0, top = 0, width = 0, height = 0;
    // A failure here, such as a disconnected control, is passed on unchanged.
    const HRESULT hr = Window().LocationOf(childId_, &left, &top, &width, &height);
    if (FAILED(hr)) return hr;
    // The bounds include the left and top edges but not the right and bottom ones. With left 10
    // and width 20, x = 10 hits while x = 30 gives S_FALSE.
    if (x < left || y < top || x >= left + width || y >= top + height) return S_FALSE;
    child->vt = VT_I4;
    child->lVal = CHILDID_SELF;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return IsSelf(child) ? Window().DoDefaultAction(childId_) : E_INVALIDARG;
  }
  // Name and value cannot be set through the element.
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~CAccessibleElement() = default;

  CAccessibleWindow& Window() const { return *window_.Get(); }

  // What a question this element has no answer to gives while it is alive.
  HRESULT Answered(const VARIANT& child, HRESULT alive) const {
    if (!IsSelf(child)) return E_INVALIDARG;
    // ControlOf is asked on each call, so an element outliving its control turns disconnected
    // rather than answering for another one.
    return Window().ControlOf(childId_) ? alive : CO_E_OBJNOTCONNECTED;
  }

  // The count is atomic so that AddRef and Release from different threads cannot lose an update.
  std::atomic<ULONG> refs_{1};
  const Utils::UniqueCom<CAccessibleWindow> window_;
  const long childId_;
};

}  // namespace

Utils::UniqueCom<IAccessible> NewAccessibleElement(CAccessibleWindow* window, long childId) {
  // nothrow new: when allocation fails, the returned UniqueCom holds null rather than throwing.
  return Utils::UniqueCom<IAccessible>(new (std::nothrow) CAccessibleElement(window, childId));
}

}  // namespace SkinUI
