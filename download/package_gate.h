#pragma once
// What a downloader's finished file must pass before it is reported
// downloaded, and where it goes once it passed.
//
// An accepted package is held (Utils::FileLock) from its check on. The check
// puts the held file into the gate's hand-over; the hand-over's owner (the
// orchestrator) takes it out when the download reports success and gives it
// to the package run, which lets it go once the package's process exists.
#include <memory>
#include <mutex>

#include "download/publisher_pin.h"
#include "utils/file_lock.h"

namespace Download {

// The accepted package, held, between the downloader's check (on its worker)
// and whoever starts it. Whatever is still in it goes with the last owner.
class AcceptedPackage {
 public:
  // Keeps `package`, letting go of one kept before.
  void Put(Utils::FileLock package);
  // What was put, or nothing; the hand-over is empty afterwards.
  Utils::FileLock Take();

 private:
  std::mutex mutex_;
  Utils::FileLock package_;
};

struct PackageGate {
  // The publisher every package must be signed under (empty: the URL's
  // digest alone is checked).
  PublisherPin pin;
  // Receives the accepted package; without one the held file stays in the
  // check's result and is let go with it.
  std::shared_ptr<AcceptedPackage> handOver;
};

}  // namespace Download
