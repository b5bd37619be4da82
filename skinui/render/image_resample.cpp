// Area-average shrinking of premultiplied 32-bit pixels, in two passes:
// across each row, then down each column. Positions are counted in units of
// 1/target of a source pixel, so every weight is a whole number.
#include "skinui/render/image_resample.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace SkinUI {
namespace {

// Calls add(source index, weight) for every source pixel that target pixel
// `index` covers; the weights of one target pixel add up to `sourceCount`.
template <typename Add>
void ForCovered(int index, int sourceCount, int targetCount, Add add) {
  const long long begin = static_cast<long long>(index) * sourceCount;
  const long long end = begin + sourceCount;
  const int first = static_cast<int>(begin / targetCount);
  const int last = std::min(sourceCount, static_cast<int>((end + targetCount - 1) / targetCount));
  for (int i = first; i < last; ++i) {
    const long long low = std::max(begin, static_cast<long long>(i) * targetCount);
    const long long high = std::min(end, static_cast<long long>(i + 1) * targetCount);
    if (high > low) add(i, static_cast<uint32_t>(high - low));
  }
}

}  // namespace

bool ShrinkPixels(const DWORD* source, int sourceWidth, int sourceHeight, DWORD* target, int targetWidth,
                  int targetHeight) {
  if (!source || !target || sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0 ||
      targetWidth > sourceWidth || targetHeight > sourceHeight) {
    return false;
  }
  // Across: each channel as the sum of source channel x weight, at most
  // 255 x sourceWidth.
  std::vector<uint32_t> across;
  std::vector<uint64_t> sums;
  try {
    across.assign(static_cast<size_t>(targetWidth) * static_cast<size_t>(sourceHeight) * 4, 0);
    sums.assign(static_cast<size_t>(targetWidth) * 4, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int y = 0; y < sourceHeight; ++y) {
    const DWORD* row = source + static_cast<size_t>(y) * sourceWidth;
    uint32_t* out = across.data() + static_cast<size_t>(y) * targetWidth * 4;
    for (int x = 0; x < targetWidth; ++x) {
      ForCovered(x, sourceWidth, targetWidth, [&](int i, uint32_t weight) {
        const DWORD pixel = row[i];
        for (int c = 0; c < 4; ++c) out[x * 4 + c] += ((pixel >> (8 * c)) & 0xFF) * weight;
      });
    }
  }
  // Down, dividing by the whole weight of a target pixel.
  const uint64_t total = static_cast<uint64_t>(sourceWidth) * static_cast<uint64_t>(sourceHeight);
  for (int y = 0; y < targetHeight; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    ForCovered(y, sourceHeight, targetHeight, [&](int j, uint32_t weight) {
      const uint32_t* in = across.data() + static_cast<size_t>(j) * targetWidth * 4;
      for (size_t k = 0; k < sums.size(); ++k) sums[k] += static_cast<uint64_t>(in[k]) * weight;
    });
    DWORD* out = target + static_cast<size_t>(y) * targetWidth;
    for (int x = 0; x < targetWidth; ++x) {
      DWORD pixel = 0;
      for (int c = 0; c < 4; ++c) {
        const uint64_t value = (sums[x * 4 + c] + total / 2) / total;
        pixel |= static_cast<DWORD>(std::min<uint64_t>(value, 255)) << (8 * c);
      }
      out[x] = pixel;
    }
  }
  return true;
}

}  // namespace SkinUI
