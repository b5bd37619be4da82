#pragma once
// The accessibility tests' helpers: a skinned window over the tests' own skin
// (tests/accessibility/skin) and its accessible object as a client gets it,
// through AccessibleObjectFromWindow, with every answer read into plain
// values so that VARIANTs and BSTRs are freed where they are made.
#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

#include "tests/skinui/window/window_fixture.h"
#include "tools/acc_client/acc_read.h"
#include "utils/com.h"

namespace AccessTest {

// bin/accessibility/skin, where the build copies the tests' skin.
std::wstring AccessSkinFolder();
void UseAccessSkinFolder();

using AccPtr = Utils::UniqueCom<IAccessible>;

// The client object of a window, as a screen reader gets it.
AccPtr ClientObject(HWND window);
// get_accChild as an IAccessible; empty with the failure in *hr.
AccPtr ChildObject(IAccessible* parent, long childId, HRESULT* hr = nullptr);

// The client-side reading every accessibility test shares with acc_client.
using AccRead::ChildVariant;
using AccRead::Describe;
using AccRead::Element;
using AccRead::NavigateChildren;

// The children as AccessibleChildren (IEnumVARIANT) gives them.
std::vector<long> EnumeratedChildren(IAccessible* acc);
// The first child (in navigation order) with that name; 0 when none.
long FindChild(IAccessible* acc, const std::wstring& name);

// A VT_I4 answer's value; VT_EMPTY gives -1, anything else -2.
long VariantChild(const VARIANT& v);

}  // namespace AccessTest
