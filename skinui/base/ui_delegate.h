#pragma once
// Hooks: a delegate is an object and a function taking one untyped argument
// and answering whether processing goes on; an event source is an ordered
// list of them.
#include <cstring>
#include <memory>
#include <vector>

namespace SkinUI {

class CDelegateBase {
 public:
  virtual ~CDelegateBase() = default;
  // Same object and same function.
  bool Equals(const CDelegateBase& other) const;
  bool operator()(void* param) { return Invoke(param); }
  virtual std::unique_ptr<CDelegateBase> Copy() const = 0;
  void* GetTarget() const { return object_; }

 protected:
  // The function's bytes identify it; member function pointers have no
  // other portable equality across delegate types.
  template <class F>
  CDelegateBase(void* object, const F& function) : object_(object), functionSize_(sizeof(F)) {
    static_assert(sizeof(F) <= sizeof(function_), "function pointer too large");
    std::memcpy(function_, &function, sizeof(F));
  }
  CDelegateBase(const CDelegateBase&) = default;
  CDelegateBase& operator=(const CDelegateBase&) = default;
  virtual bool Invoke(void* param) = 0;

 private:
  void* object_ = nullptr;
  unsigned char function_[4 * sizeof(void*)] = {};
  size_t functionSize_ = 0;
};

// A plain function.
class CDelegateStatic : public CDelegateBase {
 public:
  using Function = bool (*)(void*);
  explicit CDelegateStatic(Function function) : CDelegateBase(nullptr, function), function_(function) {}
  std::unique_ptr<CDelegateBase> Copy() const override { return std::make_unique<CDelegateStatic>(*this); }

 protected:
  bool Invoke(void* param) override { return function_(param); }

 private:
  Function function_ = nullptr;
};

// A member function of T called on an object of type O (O derives from T).
template <class O, class T>
class CDelegate : public CDelegateBase {
 public:
  using Function = bool (T::*)(void*);
  CDelegate(O* object, Function function) : CDelegateBase(object, function), object_(object), function_(function) {}
  std::unique_ptr<CDelegateBase> Copy() const override { return std::make_unique<CDelegate>(*this); }

 protected:
  bool Invoke(void* param) override { return (static_cast<T*>(object_)->*function_)(param); }

 private:
  O* object_ = nullptr;
  Function function_ = nullptr;
};

template <class O, class T>
CDelegate<O, T> MakeDelegate(O* object, bool (T::*function)(void*)) {
  return CDelegate<O, T>(object, function);
}
inline CDelegateStatic MakeDelegate(bool (*function)(void*)) { return CDelegateStatic(function); }

class CEventSource {
 public:
  // A delegate equal to one already present is not added again.
  void operator+=(const CDelegateBase& d);
  void operator-=(const CDelegateBase& d);
  // Calls each delegate in order; false at the first that answers false.
  // An empty list answers true. A delegate may add or remove delegates
  // while it runs: the call goes over the list as it was at the start.
  bool operator()(void* param);
  bool IsEmpty() const { return delegates_.empty(); }
  int GetSize() const { return static_cast<int>(delegates_.size()); }

 private:
  std::vector<std::shared_ptr<CDelegateBase>> delegates_;
};

}  // namespace SkinUI
