/*
 * Keeps one entry per window whose procedure a shadow replaced, in a vector searched by handle
 * under one mutex. An entry is added when the owner is subclassed. It loses its shadow pointer
 * when the shadow object ends first, may then be adopted by a new shadow, and is removed at the
 * window's last message. Lookups hand out copies, never references into the vector, since another
 * thread may grow or shrink it once the lock is released.
 */
#include "skinui/shadow/window_shadow_owners.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace SkinUI {
namespace ShadowOwners {

namespace {

// Each entry is only used from its owner's thread, but windows of several
// threads may have shadows; the lock keeps the list itself whole.
struct List {
  std::mutex lock;
  std::vector<Entry> entries;

  std::vector<Entry>::iterator At(HWND owner) {
    return std::find_if(entries.begin(), entries.end(), [owner](const Entry& e) { return e.owner == owner; });
  }
};

List& TheList() {
  // Built on first use; the language makes that first construction thread-safe.
  static List list;
  return list;
}

}  // namespace

bool Add(const Entry& entry) {
  List& list = TheList();
  std::lock_guard<std::mutex> guard(list.lock);
  if (!entry.owner || list.At(entry.owner) != list.entries.end()) return false;
  list.entries.push_back(entry);
  return true;
}

bool Adopt(HWND owner, CWindowShadow* shadow) {
  List& list = TheList();
  std::lock_guard<std::mutex> guard(list.lock);
  auto it = list.At(owner);
  // Only an entry left shadowless by ForgetShadow can be taken; a live shadow is never replaced.
  if (it == list.entries.end() || it->shadow) return false;
  it->shadow = shadow;
  return true;
}

bool Find(HWND owner, Entry* out) {
  List& list = TheList();
  std::lock_guard<std::mutex> guard(list.lock);
  auto it = list.At(owner);
  if (it == list.entries.end()) return false;
  *out = *it;
  return true;
}

void ForgetShadow(HWND owner) {
  List& list = TheList();
  std::lock_guard<std::mutex> guard(list.lock);
  auto it = list.At(owner);
  if (it != list.entries.end()) it->shadow = nullptr;
}

void Remove(HWND owner) {
  List& list = TheList();
  std::lock_guard<std::mutex> guard(list.lock);
  auto it = list.At(owner);
  if (it != list.entries.end()) list.entries.erase(it);
}

}  // namespace ShadowOwners
}  // namespace SkinUI
