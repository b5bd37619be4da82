/*
 * Reads a skinned window's accessibility the way an outside client does. ClientObject asks the
 * system for the client IAccessible. ChildObject and EnumeratedChildren read its children, and
 * FindChild searches them by name. VariantChild turns child VARIANTs into numbers, with -1 for
 * empty and -2 for any other non-integer answer.
 */
#include "tests/accessibility/acc_fixture.h"

#include "tests/support/process.h"

namespace AccessTest {
std::wstring AccessSkinFolder() { return TestSupport::BinDir() + L"\\accessibility\\skin\\"; }

void UseAccessSkinFolder() { WindowsTest::UseSkinFolder(AccessSkinFolder()); }

// Empty when the window gives no object; the HRESULT is not kept.
AccPtr ClientObject(HWND window) {
  AccPtr acc;
  ::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                               reinterpret_cast<void**>(acc.Receive()));
  return acc;
}

long VariantChild(const VARIANT& v) {
  if (v.vt == VT_I4) return v.lVal;
  return v.vt == VT_EMPTY ? -1 : -2;
}

AccPtr ChildObject(IAccessible* parent, long childId, HRESULT* hr) {
  AccPtr child;
  Utils::UniqueCom<IDispatch> dispatch;
  // A child without an object of its own comes back with no dispatch. The result then still counts
  // as success, and the pointer stays empty.
  HRESULT result = parent->get_accChild(ChildVariant(childId), dispatch.Receive());
  if (SUCCEEDED(result) && dispatch) {
    result = dispatch.Get()->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(child.Receive()));
  }
  if (hr) *hr = result;
  return child;
}

std::vector<long> EnumeratedChildren(IAccessible* acc) {
  std::vector<long> ids;
  LONG count = 0;
  // A failed or zero count gives an empty list.
  if (FAILED(acc->get_accChildCount(&count)) || count <= 0) return ids;
  std::vector<VARIANT> children(static_cast<size_t>(count));
  LONG got = 0;
  if (FAILED(::AccessibleChildren(acc, 0, count, children.data(), &got))) return ids;
  for (LONG i = 0; i < got; ++i) {
    ids.push_back(VariantChild(children[static_cast<size_t>(i)]));
    ::VariantClear(&children[static_cast<size_t>(i)]);
  }
  return ids;
}

long FindChild(IAccessible* acc, const std::wstring& name) {
  for (long id : NavigateChildren(acc)) {
    if (Describe(acc, id).name == name) return id;
  }
  // 0 is also CHILDID_SELF's value.
  return 0;
}

}  // namespace AccessTest
