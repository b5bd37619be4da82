#pragma once
// Shrinking a picture once, when it is loaded for a window whose DPI lies
// between two image sets: each pixel of the result is the mean of the area of
// the source it covers, pixels cut by its edge counted by their share, so
// lines and edges stay smooth instead of losing whole pixels.
#include <windows.h>

namespace SkinUI {

// `source` (sourceWidth x sourceHeight 32-bit pixels, colour premultiplied by
// alpha) into `target` (targetWidth x targetHeight, no larger in either
// direction). False, with `target` untouched, when a size is not positive or
// the target is larger.
bool ShrinkPixels(const DWORD* source, int sourceWidth, int sourceHeight, DWORD* target, int targetWidth,
                  int targetHeight);

}  // namespace SkinUI
