// Hue, saturation and lightness. The paint manager keeps the neutral values
// (180, 100, 100), with which a colour must come back unchanged; the
// conversion works in doubles and rounds once at the end so that it does.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "skinui/render/renderer.h"

namespace SkinUI {
namespace {

struct Hsl {
  double h = 0;  // degrees, [0, 360)
  double s = 0;  // [0, 1]
  double l = 0;  // [0, 1]
};

// Lightness is the midpoint of the highest and lowest channel, and a grey (delta 0) keeps hue and
// saturation at 0. The highest channel picks the 60-degree sector. For example, (1, 0.5, 0) gives
// l = 0.5, s = 1 and h = 0.5 * 60 = 30.
Hsl FromRgb(double r, double g, double b) {
  const double high = std::max({r, g, b}), low = std::min({r, g, b});
  Hsl out;
  out.l = (high + low) / 2;
  const double delta = high - low;
  if (delta <= 0) return out;
  out.s = out.l < 0.5 ? delta / (high + low) : delta / (2 - high - low);
  double h = 0;
  if (high == r) {
    h = (g - b) / delta;
  } else if (high == g) {
    h = 2 + (b - r) / delta;
  } else {
    h = 4 + (r - g) / delta;
  }
  h *= 60;
  if (h < 0) h += 360;
  out.h = h;
  return out;
}

// Wraps t into [0, 1], then rises linearly from p to q over the first sixth, holds q up to one
// half, and falls back to p by two thirds.
double HueChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

void ToRgb(const Hsl& hsl, double& r, double& g, double& b) {
  // Zero saturation is grey, with every channel at the lightness.
  if (hsl.s <= 0) {
    r = g = b = hsl.l;
    return;
  }
  const double q = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
  const double p = 2 * hsl.l - q;
  // The three channels sample the hue curve a third of a turn apart.
  const double t = hsl.h / 360;
  r = HueChannel(p, q, t + 1.0 / 3);
  g = HueChannel(p, q, t);
  b = HueChannel(p, q, t - 1.0 / 3);
}

// Clamping before rounding keeps doubles slightly outside [0, 1] from wrapping the byte.
DWORD ToByte(double value) { return static_cast<DWORD>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); }

}  // namespace

// The h argument is an offset from 180 degrees, while s and l are percentages of the colour's own
// saturation and lightness; the alpha byte passes through untouched. For example, pure red with h
// = 270 gives hue 0 + 90 = 90, which is yellow-green.
DWORD CRenderer::AdjustColorHsl(DWORD color, short h, short s, short l) {
  Hsl hsl = FromRgb(((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0);
  hsl.h += h - 180;
  // One added turn brings shifts of down to -360 back into range, and fmod folds 360 and above
  // under 360, so a hue of exactly 0 ends as 0 again.
  if (hsl.h <= 0) hsl.h += 360;
  hsl.h = std::fmod(hsl.h, 360.0);
  hsl.s = std::clamp(hsl.s * s / 100.0, 0.0, 1.0);
  hsl.l = std::clamp(hsl.l * l / 100.0, 0.0, 1.0);
  double r = 0, g = 0, b = 0;
  ToRgb(hsl, r, g, b);
  return (color & 0xFF000000) | (ToByte(r) << 16) | (ToByte(g) << 8) | ToByte(b);
}

// Adjusted pixels are always computed from sourceBits, so repeated adjustments never compound;
// disabling, or the neutral values, restores the original with a plain copy of 4 bytes per pixel.
void CRenderer::AdjustImageHsl(bool enable, ImageEntry* entry, short h, short s, short l) {
  if (!entry || !entry->useHsl || !entry->bits || !entry->sourceBits) return;
  const size_t count = static_cast<size_t>(entry->width) * static_cast<size_t>(entry->height);
  if (!enable || (h == 180 && s == 100 && l == 100)) {
    std::memcpy(entry->bits, entry->sourceBits.get(), count * 4);
    return;
  }
  const DWORD* in = reinterpret_cast<const DWORD*>(entry->sourceBits.get());
  DWORD* out = reinterpret_cast<DWORD*>(entry->bits);
  for (size_t i = 0; i < count; ++i) out[i] = AdjustColorHsl(in[i], h, s, l);
}

}  // namespace SkinUI
