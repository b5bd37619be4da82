#pragma once
// A 32-bit DIB section selected into a memory device context of its own: the
// scratch surface of blends, gradients, fills and captures.
#include <windows.h>

#include "utils/gdi.h"

namespace SkinUI {
namespace Render {

// Makes a 32-bit DIB section; top-down unless `bottomUp`. Null on failure
// (and *bits null).
HBITMAP CreateDib32(HDC reference, int width, int height, bool bottomUp, BYTE** bits);

class DibSurface {
 public:
  // A top-down width x height surface; Valid() is false when it could not be made.
  DibSurface(HDC reference, int width, int height);
  ~DibSurface();
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;

  bool Valid() const { return pixels_ != nullptr; }
  HDC DC() const { return dc_.Get(); }
  // Pixels of row y start at Pixels() + y * Width(); 0xAARRGGBB each.
  DWORD* Pixels() const { return pixels_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Hands the bitmap over (deselected); the surface is invalid afterwards.
  HBITMAP ReleaseBitmap();

 private:
  void Deselect();

  Utils::UniqueBitmap bitmap_;  // declared before the DC: deleted after it
  Utils::UniqueMemoryDC dc_;
  HGDIOBJ previous_ = nullptr;  // the DC's own bitmap while ours is selected
  DWORD* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace Render
}  // namespace SkinUI
