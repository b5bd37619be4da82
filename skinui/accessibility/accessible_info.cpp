/*
 * Decides what each control of a skinned window tells assistive technology by asking which
 * interfaces it answers (Container, Button, Combo, Edit, Option, CheckBox, Progress) and reading
 * its text, tool tip, flags and state. AccessibleRole is the hub: element membership, the
 * collection walk, the state bits for options and the default action all follow from it, and it
 * falls back on AccessibleName for controls with no more specific role. Nothing here changes a
 * control; the window's accessible object turns these answers into IAccessible replies.
 */
#include "skinui/accessibility/accessible_info.h"

#include <oleacc.h>

#include <cwchar>

#include "skinui/core/container.h"
#include "skinui/core/control.h"
#include "skinui/controls/combo.h"
#include "skinui/controls/edit.h"
#include "skinui/controls/option.h"
#include "skinui/controls/progress.h"
#include "skinui/core/ui_manager.h"

namespace SkinUI {
namespace {

bool Is(CControlUI* control, const wchar_t* interfaceName) {
  return control && control->GetInterface(interfaceName) != nullptr;
}

bool IsLink(CControlUI* control) {
  const wchar_t* role = control->GetCustomAttribute(kAccessibleRoleAttribute);
  return role && std::wcscmp(role, L"link") == 0;
}

// Walks depth-first in child order. A hidden control drops its whole subtree, and a container is
// never collected itself, only passed through to its children.
void Collect(CControlUI* control, std::vector<CControlUI*>* out) {
  if (!control || !control->IsVisible()) return;
  if (auto* container = static_cast<CContainerUI*>(control->GetInterface(L"Container"))) {
    for (int i = 0; i < container->GetCount(); ++i) Collect(container->GetItemAt(i), out);
    return;
  }
  // Visible and no container: what IsAccessibleElement asks beyond that.
  if (AccessibleRole(control) != 0) out->push_back(control);
}

}  // namespace

bool IsAccessibleContainer(CControlUI* control) { return Is(control, L"Container"); }

// The same test Collect applies during its walk, but for one control, so hit testing and focus
// agree with the collected list.
bool IsAccessibleElement(CControlUI* control) {
  if (!control || !control->IsVisible() || IsAccessibleContainer(control)) return false;
  return AccessibleRole(control) != 0;
}

std::vector<CControlUI*> CollectAccessibleElements(CControlUI* root) {
  std::vector<CControlUI*> elements;
  Collect(root, &elements);
  return elements;
}

// The tests run in a fixed order and the first match wins. A button marked as a link is a link
// before anything else. An option that also answers Button counts as an option, because the Option
// test comes before the plain Button one.
long AccessibleRole(CControlUI* control) {
  if (!control || IsAccessibleContainer(control)) return 0;
  if (IsLink(control) && Is(control, L"Button")) return ROLE_SYSTEM_LINK;
  if (Is(control, L"Combo")) return ROLE_SYSTEM_COMBOBOX;
  if (Is(control, L"Edit")) return ROLE_SYSTEM_TEXT;
  if (Is(control, L"Progress")) return ROLE_SYSTEM_PROGRESSBAR;
  if (auto* option = static_cast<COptionUI*>(control->GetInterface(L"Option"))) {
    // A lone option toggles like a check box; only a group makes it a choice
    // among several.
    if (Is(control, L"CheckBox") || option->GetGroup().IsEmpty()) return ROLE_SYSTEM_CHECKBUTTON;
    return ROLE_SYSTEM_RADIOBUTTON;
  }
  if (Is(control, L"Button")) return ROLE_SYSTEM_PUSHBUTTON;
  // Labels, and anything else that shows words. An image with neither text
  // nor tool tip has nothing to tell.
  return AccessibleName(control).IsEmpty() ? 0 : ROLE_SYSTEM_STATICTEXT;
}

CUIString AccessibleName(CControlUI* control) {
  if (!control) return CUIString();
  // An edit's text is its value (and a password's text is nobody's to
  // hear), as is a combo's current entry: only the tool tip names them.
  CUIString text = Is(control, L"Edit") || Is(control, L"Combo") ? CUIString() : control->GetText();
  if (text.IsEmpty()) text = control->GetToolTip();
  // Tokens are replaced after the choice between text and tool tip, so either one may carry them.
  return CUIManager::ReplaceLanguageTokens(text.GetData());
}

// Focusable needs both enabled and a tab stop. Focused compares the control with its manager's
// focused control, not with the system focus.
long AccessibleState(CControlUI* control) {
  if (!control) return 0;
  long state = 0;
  const long role = AccessibleRole(control);
  if (!control->IsEnabled()) state |= STATE_SYSTEM_UNAVAILABLE;
  if (!control->IsVisible()) state |= STATE_SYSTEM_INVISIBLE;
  if (control->IsEnabled() && (control->GetControlFlags() & kFlagTabStop) != 0) state |= STATE_SYSTEM_FOCUSABLE;
  CUIManager* manager = control->GetManager();
  if (manager && manager->GetFocus() == control) state |= STATE_SYSTEM_FOCUSED;
  // Checked is read only for the option roles, so a link-marked control reports no check even if
  // it is an option.
  if (role == ROLE_SYSTEM_CHECKBUTTON || role == ROLE_SYSTEM_RADIOBUTTON) {
    auto* option = static_cast<COptionUI*>(control->GetInterface(L"Option"));
    if (option && option->IsSelected()) state |= STATE_SYSTEM_CHECKED;
  }
  if (auto* combo = static_cast<CComboUI*>(control->GetInterface(L"Combo"))) {
    state |= combo->IsListOpen() ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED;
  }
  // An edit is read-only only by its own flag, while labels and progress bars are always
  // read-only.
  if (auto* edit = static_cast<CEditUI*>(control->GetInterface(L"Edit"))) {
    if (edit->IsPasswordMode()) state |= STATE_SYSTEM_PROTECTED;
    if (edit->IsReadOnly()) state |= STATE_SYSTEM_READONLY;
  } else if (role == ROLE_SYSTEM_STATICTEXT || role == ROLE_SYSTEM_PROGRESSBAR) {
    state |= STATE_SYSTEM_READONLY;
  }
  return state;
}

bool IsAccessibleValueProtected(CControlUI* control) {
  auto* edit = control ? static_cast<CEditUI*>(control->GetInterface(L"Edit")) : nullptr;
  return edit && edit->IsPasswordMode();
}

bool AccessibleValue(CControlUI* control, CUIString* value) {
  if (!control) return false;
  if (auto* progress = static_cast<CProgressUI*>(control->GetInterface(L"Progress"))) {
    // Percent of the way from min to max: min 10, max 60 and value 35 give range 50 and done 25,
    // so 25*100/50 = 50, shown as "50%". The product is taken in 64 bits so large ranges do not
    // overflow, and a zero or inverted range reports 0%.
    const int range = progress->GetMaxValue() - progress->GetMinValue();
    const int done = progress->GetValue() - progress->GetMinValue();
    const int percent = range > 0 ? static_cast<int>(static_cast<long long>(done) * 100 / range) : 0;
    *value = CUIString::Format(L"%d%%", percent);
    return true;
  }
  if (Is(control, L"Edit")) {
    *value = IsAccessibleValueProtected(control) ? CUIString() : control->GetText();
    return true;
  }
  if (auto* combo = static_cast<CComboUI*>(control->GetInterface(L"Combo"))) {
    *value = combo->GetItemText(combo->GetCurSel());
    return true;
  }
  return false;
}

// Only a combo takes a value. Anything else, including null, gives -1, and FindItem's result is
// passed on unchanged.
int AccessibleValueEntry(CControlUI* control, const wchar_t* value) {
  auto* combo = control ? static_cast<CComboUI*>(control->GetInterface(L"Combo")) : nullptr;
  return combo ? combo->FindItem(value) : -1;
}

// Follows the role, so a link-marked button is pressed. Check boxes and combos choose by their
// current state: a checked box offers Uncheck, an open list offers Close. A radio button is only
// ever checked.
AccessibleAction DefaultAccessibleAction(CControlUI* control) {
  switch (AccessibleRole(control)) {
    case ROLE_SYSTEM_PUSHBUTTON:
    case ROLE_SYSTEM_LINK:
      return AccessibleAction::kPress;
    case ROLE_SYSTEM_CHECKBUTTON:
      return (AccessibleState(control) & STATE_SYSTEM_CHECKED) ? AccessibleAction::kUncheck : AccessibleAction::kCheck;
    case ROLE_SYSTEM_RADIOBUTTON:
      return AccessibleAction::kCheck;
    case ROLE_SYSTEM_COMBOBOX:
      return (AccessibleState(control) & STATE_SYSTEM_EXPANDED) ? AccessibleAction::kClose : AccessibleAction::kOpen;
    default:
      return AccessibleAction::kNone;
  }
}

// kNone and any unlisted value give null, which callers take as having no default action.
const wchar_t* AccessibleActionName(AccessibleAction action) {
  switch (action) {
    case AccessibleAction::kPress: return L"Press";
    case AccessibleAction::kCheck: return L"Check";
    case AccessibleAction::kUncheck: return L"Uncheck";
    case AccessibleAction::kOpen: return L"Open";
    case AccessibleAction::kClose: return L"Close";
    default: return nullptr;
  }
}

}  // namespace SkinUI
