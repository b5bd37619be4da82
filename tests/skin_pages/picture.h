#pragma once
// Pictures of skinned windows for people to look at: the window's own pixels
// composed with its drop shadow over a plain desktop, saved as PNG.
//
// The composition is done here rather than read back from the screen because
// Wine under Xvfb has no compositor: a layered window's per-pixel alpha does
// not reach the screen the way it does on Windows.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "skinui/shadow/window_shadow.h"

namespace SkinPages {

// 0xAARRGGBB pixels, rows top-down.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// The bitmap as it is, every pixel opaque. False when it cannot be read.
bool ReadBitmap(HBITMAP bitmap, Picture* out);

struct DesktopScene {
  COLORREF desktop = RGB(0xE4, 0xE7, 0xEB);
  int margin = 24;  // desktop shown round the window on every side
};

// The window's picture at `windowOrigin` (screen), with the premultiplied
// `shadow` (may be null) blended under it, on the desktop colour.
Picture Compose(const Picture& window, POINT windowOrigin, const SkinUI::ShadowImage* shadow,
                const DesktopScene& scene = {});

// Through GDI+ (which the caller has started).
bool SavePng(const Picture& picture, const std::wstring& path);

size_t DistinctColours(const Picture& picture);

}  // namespace SkinPages
