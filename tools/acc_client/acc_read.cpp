/*
 * Turns IAccessible queries into plain values. Each child is addressed by a VT_I4 VARIANT, each
 * returned BSTR is copied and then freed, and each VARIANT is cleared after use. Describe keeps
 * only S_OK answers for name, value, default action, role, state and location. NavigateChildren
 * walks first child then next, and stops at the limit.
 */
#include "tools/acc_client/acc_read.h"

namespace AccRead {

VARIANT ChildVariant(long childId) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = childId;
  return v;
}

std::wstring TakeBstr(BSTR text) {
  // SysStringLen supplies the length, so embedded nulls are kept; a null BSTR yields an empty
  // string.
  std::wstring s = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
  ::SysFreeString(text);
  return s;
}

Element Describe(IAccessible* acc, long childId) {
  Element e;
  e.id = childId;
  const VARIANT child = ChildVariant(childId);
  BSTR text = nullptr;
  // A refusing server should leave the text null; one that does not still
  // gets its text freed, and the answer is not taken.
  if (acc->get_accName(child, &text) == S_OK) e.name = TakeBstr(text);
  else TakeBstr(text);
  text = nullptr;
  e.valueResult = acc->get_accValue(child, &text);
  if (e.valueResult == S_OK) e.value = TakeBstr(text);
  else TakeBstr(text);
  text = nullptr;
  if (acc->get_accDefaultAction(child, &text) == S_OK) e.action = TakeBstr(text);
  else TakeBstr(text);
  VARIANT v;
  ::VariantInit(&v);
  if (acc->get_accRole(child, &v) == S_OK && v.vt == VT_I4) e.role = v.lVal;
  ::VariantClear(&v);
  if (acc->get_accState(child, &v) == S_OK && v.vt == VT_I4) e.state = v.lVal;
  ::VariantClear(&v);
  LONG left = 0, top = 0, width = 0, height = 0;
  // accLocation answers width and height, which become right and bottom: 10,20,30,40 turns into
  // 10,20,40,60.
  if (acc->accLocation(&left, &top, &width, &height, child) == S_OK) e.location = {left, top, left + width, top + height};
  return e;
}

std::vector<long> NavigateChildren(IAccessible* acc, size_t limit) {
  std::vector<long> ids;
  VARIANT next;
  ::VariantInit(&next);
  HRESULT hr = acc->accNavigate(NAVDIR_FIRSTCHILD, ChildVariant(CHILDID_SELF), &next);
  while (hr == S_OK && next.vt == VT_I4 && ids.size() < limit) {
    const long id = next.lVal;
    ids.push_back(id);
    ::VariantClear(&next);
    hr = acc->accNavigate(NAVDIR_NEXT, ChildVariant(id), &next);
  }
  ::VariantClear(&next);
  return ids;
}

}  // namespace AccRead
