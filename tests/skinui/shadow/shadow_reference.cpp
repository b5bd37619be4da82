#include "tests/skinui/shadow/shadow_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ShadowTest {

uint32_t ReferencePixel(int alpha) {
  const uint32_t a = static_cast<uint32_t>(alpha);
  const uint32_t red = 0x76, green = 0x3B, blue = 0x00;
  return (a << 24) | (red * a / 255) << 16 | (green * a / 255) << 8 | (blue * a / 255);
}

std::vector<uint32_t> InstallerShadowReference(int width, int height, const OwnerShape& inOwner) {
  // The shadow is 6 px larger on every side; the owner's shape sits centred
  // in it, and the owner window itself 1 px right of and below that.
  const int shadowWidth = width + 2 * kInstallerSize;
  const int shadowHeight = height + 2 * kInstallerSize;
  auto shapeAt = [&](int x, int y) {
    const int ox = x - kInstallerSize, oy = y - kInstallerSize;
    return ox >= 0 && oy >= 0 && ox < width && oy < height && inOwner(ox, oy);
  };
  // The core: pixels whose whole 9 x 9 square (4 px each way, sharpness -
  // size) lies inside the shape.
  const int erode = kInstallerSharpness - kInstallerSize;
  std::vector<bool> core(static_cast<size_t>(shadowWidth) * shadowHeight);
  for (int y = 0; y < shadowHeight; ++y) {
    for (int x = 0; x < shadowWidth; ++x) {
      bool all = true;
      for (int dy = -erode; dy <= erode && all; ++dy) {
        for (int dx = -erode; dx <= erode && all; ++dx) all = shapeAt(x + dx, y + dy);
      }
      core[static_cast<size_t>(y) * shadowWidth + x] = all;
    }
  }
  std::vector<uint32_t> pixels(core.size(), 0);
  for (int y = 0; y < shadowHeight; ++y) {
    for (int x = 0; x < shadowWidth; ++x) {
      const int ox = x - kInstallerSize + kInstallerOffset, oy = y - kInstallerSize + kInstallerOffset;
      if (ox >= 0 && oy >= 0 && ox < width && oy < height && inOwner(ox, oy)) continue;  // behind the owner
      if (core[static_cast<size_t>(y) * shadowWidth + x]) {
        pixels[static_cast<size_t>(y) * shadowWidth + x] = ReferencePixel(kInstallerDarkness);
        continue;
      }
      // Fades with the distance to the nearest core pixel: 20 at 0, to 1 at
      // 10 (the kernel's radius), nothing beyond; farther core pixels do not
      // matter.
      const int reach = kInstallerSharpness;
      double nearest = 1e9;
      for (int cy = std::max(y - reach, 0); cy < std::min(y + reach + 1, shadowHeight); ++cy) {
        for (int cx = std::max(x - reach, 0); cx < std::min(x + reach + 1, shadowWidth); ++cx) {
          if (core[static_cast<size_t>(cy) * shadowWidth + cx]) {
            nearest = std::fmin(nearest, std::sqrt(double((cx - x) * (cx - x) + (cy - y) * (cy - y))));
          }
        }
      }
      if (nearest <= kInstallerSharpness) {
        const int alpha = static_cast<int>((1.0 - nearest / 11.0) * kInstallerDarkness);
        pixels[static_cast<size_t>(y) * shadowWidth + x] = ReferencePixel(alpha);
      }
    }
  }
  return pixels;
}

std::string DescribeDifferences(const std::vector<uint32_t>& actual, const std::vector<uint32_t>& expected,
                                int width) {
  if (actual.size() != expected.size()) {
    return "sizes differ: " + std::to_string(actual.size()) + " against " + std::to_string(expected.size());
  }
  int count = 0;
  std::string first;
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    if (++count <= 8) {
      char line[96];
      std::snprintf(line, sizeof(line), "\n  (%d,%d): %08lx, expected %08lx", static_cast<int>(i % width),
                    static_cast<int>(i / width), static_cast<unsigned long>(actual[i]),
                    static_cast<unsigned long>(expected[i]));
      first += line;
    }
  }
  return count ? std::to_string(count) + " pixels differ" + first : std::string();
}

}  // namespace ShadowTest
