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

}  // namespace SkinUI
