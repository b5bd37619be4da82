#pragma once
// One element of a skinned window as an object of its own, as get_accChild
// gives it: it holds its window's accessible object and its child id, and
// answers every question through them, so it is severed exactly when its
// control is gone.
#include <windows.h>
#include <oleacc.h>

#include "utils/com.h"

namespace SkinUI {

class CAccessibleWindow;

// A new element object, holding one reference to its window; empty when
// there is no memory for it.
Utils::UniqueCom<IAccessible> NewAccessibleElement(CAccessibleWindow* window, long childId);

}  // namespace SkinUI
