#pragma once
// Skins are written for a 96 DPI screen. A window on another screen scales
// every skin length by its DPI / 96; these helpers say how, so that every
// part of the toolkit rounds the same way.
#include <windows.h>

#include "skinui/base/saturating.h"

namespace SkinUI {

constexpr UINT kBaseDpi = 96;

// `value` (a skin length at 96 DPI) at `dpi`, rounded half away from zero and
// held in int's range. At 96 DPI, or with no DPI known, the value itself.
constexpr int ScaleByDpi(int value, UINT dpi) {
  if (dpi == 0 || dpi == kBaseDpi) return value;
  const long long scaled = static_cast<long long>(value) * dpi;
  const long long half = kBaseDpi / 2;
  return ClampToInt(scaled >= 0 ? (scaled + half) / kBaseDpi : -((-scaled + half) / kBaseDpi));
}

// Each side of `rc` scaled on its own.
inline RECT ScaleRectByDpi(const RECT& rc, UINT dpi) {
  return RECT{ScaleByDpi(rc.left, dpi), ScaleByDpi(rc.top, dpi), ScaleByDpi(rc.right, dpi),
              ScaleByDpi(rc.bottom, dpi)};
}

inline SIZE ScaleSizeByDpi(SIZE size, UINT dpi) { return SIZE{ScaleByDpi(size.cx, dpi), ScaleByDpi(size.cy, dpi)}; }

// The length from `start` to `start + length`, both edges scaled: two lengths
// that meet at 96 DPI meet at every DPI, with neither a gap nor an overlap.
constexpr int ScaleSpanByDpi(int start, int length, UINT dpi) {
  if (dpi == 0 || dpi == kBaseDpi) return length;
  return ClampToInt(static_cast<long long>(ScaleByDpi(ClampToInt(static_cast<long long>(start) + length), dpi)) -
                    ScaleByDpi(start, dpi));
}

// The skin length (at 96 DPI) of a length measured at `dpi`, rounded up, so
// that scaling it again gives at least `value`: what a measured text needs
// stays wide enough.
constexpr int UnscaleByDpi(int value, UINT dpi) {
  if (dpi == 0 || dpi == kBaseDpi) return value;
  const long long scaled = static_cast<long long>(value) * kBaseDpi;
  return ClampToInt(scaled >= 0 ? (scaled + dpi - 1) / dpi : -((-scaled) / dpi));
}

// The skin length nearest to a length measured at `dpi`, rounded half away
// from zero: a place given in pixels kept as the skin would write it.
constexpr int UnscaleNearest(int value, UINT dpi) {
  if (dpi == 0 || dpi == kBaseDpi) return value;
  const long long scaled = static_cast<long long>(value) * kBaseDpi;
  const long long half = dpi / 2;
  return ClampToInt(scaled >= 0 ? (scaled + half) / dpi : -((-scaled + half) / dpi));
}

}  // namespace SkinUI
