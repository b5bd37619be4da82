#pragma once
// Reading an IAccessible as a client does, every answer taken into plain
// values so that each VARIANT and BSTR is freed where it is made. Shared by
// acc_client and the accessibility tests.
#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

namespace AccRead {

struct Element {
  long id = 0;  // the child id asked for; CHILDID_SELF for the object itself
  std::wstring name;
  long role = 0;
  long state = 0;
  std::wstring value;
  HRESULT valueResult = S_OK;  // get_accValue's answer: a password edit refuses
  std::wstring action;
  RECT location = {};  // screen coordinates
};

// A VT_I4 VARIANT naming a child (CHILDID_SELF: the object itself).
VARIANT ChildVariant(long childId);
// The text of a BSTR, which is freed.
std::wstring TakeBstr(BSTR text);
// Everything about one child of `acc`.
Element Describe(IAccessible* acc, long childId);
// The children in navigation order (first child, then next), at most `limit`
// of them, so that a server whose "next" goes round in a circle ends.
std::vector<long> NavigateChildren(IAccessible* acc, size_t limit = 1000);

}  // namespace AccRead
