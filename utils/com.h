#pragma once
// Owners for COM: interface pointers released once by whoever holds them
// last, and a thread's COM initialisation undone on every path.
#include <objbase.h>

#include "utils/handle.h"

namespace Utils {

template <class Interface>
struct ComTraits {
  static Interface* Invalid() { return nullptr; }
  static void Close(Interface* p) { p->Release(); }
};
template <class Interface>
using UniqueCom = UniqueResource<ComTraits<Interface>>;

// A reference of one's own to an object someone else holds: AddRef now, and
// the owner releases it.
template <class Interface>
UniqueCom<Interface> ShareCom(Interface* object) {
  if (object) object->AddRef();
  return UniqueCom<Interface>(object);
}

// CoInitializeEx for the current thread; CoUninitialize at the end of the
// scope when (and only when) the initialisation succeeded.
class ComApartment {
 public:
  explicit ComApartment(DWORD model = COINIT_APARTMENTTHREADED) : result_(CoInitializeEx(nullptr, model)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  HRESULT Result() const { return result_; }
  explicit operator bool() const { return SUCCEEDED(result_); }

 private:
  HRESULT result_;
};

}  // namespace Utils
