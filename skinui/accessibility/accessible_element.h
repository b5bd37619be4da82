#pragma once
// One element of a skinned window as an object of its own, as get_accChild
// gives it: it holds its window's accessible object and its child id, and
// answers every question through them, so it is severed exactly when its
// control is gone.
#include <windows.h>
#include <oleacc.h>

namespace SkinUI {

class CAccessibleWindow;

// A new element object with one reference, for the caller.
IAccessible* NewAccessibleElement(CAccessibleWindow* window, long childId);

}  // namespace SkinUI
