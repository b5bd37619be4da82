/*
 * Passes the held package in and out of the hand-over under its mutex.
 */
#include "download/package_gate.h"

#include <utility>

namespace Download {

void AcceptedPackage::Put(Utils::FileLock package) {
  Utils::FileLock earlier;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // `earlier` outlives the lock, so a previously kept file is let go after the mutex is
    // released.
    earlier = std::exchange(package_, std::move(package));
  }
}

Utils::FileLock AcceptedPackage::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(package_, Utils::FileLock());
}

}  // namespace Download
