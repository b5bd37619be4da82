#pragma once
// The publisher pin: the SHA-256 thumbprint of one certificate (the
// publisher's signing certificate or a CA above it) that a package's signer
// chain must hold before the package may run. Chosen when the program is
// built (CMake option PARLOMIND_PUBLISHER_PIN) and compiled in, so nothing a
// user or a server supplies at run time can change it.
#include <string>

namespace Download {

struct PublisherPin {
  // 64 lowercase hexadecimal digits; empty: no pin, a package is trusted on
  // its URL's digest alone.
  std::string thumbprint;

  bool Empty() const { return thumbprint.empty(); }
};

// The pin this program was built with.
PublisherPin BuiltInPublisherPin();

}  // namespace Download
