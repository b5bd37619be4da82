#pragma once
// What a control tells assistive technology: whether it is an element of its
// window at all, and its role, name, state, value and default action. The
// window's accessible object (accessible_window.h) answers its clients from
// these; they read the control and change nothing.
//
// Elements: every visible control with something to tell, in tree order.
// Containers and layouts are transparent (their children count as their
// parent's), so a tab layout contributes its current page only, the others
// being hidden. A label with neither text nor tool tip (an image) tells
// nothing and is left out.
#include <windows.h>

#include <vector>

#include "skinui/base/ui_string.h"

namespace SkinUI {

class CControlUI;

// The skin attribute that gives a control another role than its class's:
// accessiblerole="link" on a check box or button that opens a page.
constexpr const wchar_t* kAccessibleRoleAttribute = L"accessiblerole";

enum class AccessibleAction : int { kNone, kPress, kCheck, kUncheck, kOpen, kClose };

// Containers are never elements; their children may be.
bool IsAccessibleContainer(CControlUI* control);
// Visible and with something to tell.
bool IsAccessibleElement(CControlUI* control);
// The elements below `root`, in tree order.
std::vector<CControlUI*> CollectAccessibleElements(CControlUI* root);

// ROLE_SYSTEM_* of the control; 0 for one that tells nothing.
long AccessibleRole(CControlUI* control);
// The text, or the tool tip when the text is empty, with its language tokens
// replaced. An edit is named by its tool tip alone: its text is its value.
CUIString AccessibleName(CControlUI* control);
// STATE_SYSTEM_* bits.
long AccessibleState(CControlUI* control);
// False when the control has no value. A password edit has one, but it is
// not told.
bool AccessibleValue(CControlUI* control, CUIString* value);
bool IsAccessibleValueProtected(CControlUI* control);
// The entry a value names for a control whose value can be set (a combo's
// entry text); -1 when the control takes no value or has no such entry.
int AccessibleValueEntry(CControlUI* control, const wchar_t* value);
AccessibleAction DefaultAccessibleAction(CControlUI* control);
// "Press", "Check", "Uncheck"; null for none.
const wchar_t* AccessibleActionName(AccessibleAction action);

}  // namespace SkinUI
