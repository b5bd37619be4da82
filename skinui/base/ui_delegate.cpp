/*
 * Compares delegates by their target and their stored function bytes. An event source keeps shared
 * copies of its delegates, so a call round can hold them while the list changes.
 */
#include "skinui/base/ui_delegate.h"

#include <algorithm>

namespace SkinUI {

bool CDelegateBase::Equals(const CDelegateBase& other) const {
  // The sizes are compared first, so memcmp only runs over function bytes of equal length.
  return object_ == other.object_ && functionSize_ == other.functionSize_ &&
         std::memcmp(function_, other.function_, functionSize_) == 0;
}

void CEventSource::operator+=(const CDelegateBase& d) {
  for (const auto& present : delegates_) {
    if (present->Equals(d)) return;
  }
  // Copy makes a heap copy of the caller's delegate, which may be a temporary made by
  // MakeDelegate.
  delegates_.push_back(d.Copy());
}

void CEventSource::operator-=(const CDelegateBase& d) {
  auto found = std::find_if(delegates_.begin(), delegates_.end(),
                            [&d](const std::shared_ptr<CDelegateBase>& present) { return present->Equals(d); });
  // Only the first equal delegate is removed; += keeps at most one anyway.
  if (found != delegates_.end()) delegates_.erase(found);
}

bool CEventSource::operator()(void* param) {
  if (delegates_.empty()) return true;
  // A copy: a delegate that removes itself (or another) stays alive until
  // this round is over.
  std::vector<std::shared_ptr<CDelegateBase>> round = delegates_;
  for (const auto& d : round) {
    if (!(*d)(param)) return false;
  }
  return true;
}

}  // namespace SkinUI
