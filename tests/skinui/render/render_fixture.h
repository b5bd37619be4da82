#pragma once
// Helpers of the render tests: a 32-bit canvas to draw into and read back,
// PNG bytes made at run time, scratch files and GDI object counts.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/object_counts.h"
#include "tests/support/process.h"
#include "skinui/render/render_surface.h"
#include "utils/gdi.h"

namespace RenderTest {

// The renderer's own scratch surface, filled and read back pixel by pixel;
// pixels read as 0xAARRGGBB.
class Canvas {
 public:
  Canvas(int width, int height, DWORD fill = 0);

  bool Valid() const { return surface_.Valid(); }
  HDC DC() const { return surface_.DC(); }
  int Width() const { return surface_.Width(); }
  int Height() const { return surface_.Height(); }
  void Fill(DWORD color);
  DWORD At(int x, int y) const;
  void Set(int x, int y, DWORD color);
  // How many pixels differ from `other` (same size), and the largest
  // difference of one channel among them.
  int CountDifferences(const Canvas& other, int* largest = nullptr) const;
  // Pixels that are not `color` in the rectangle.
  int CountOther(const RECT& rc, DWORD color) const;

 private:
  SkinUI::Render::DibSurface surface_;
};

// A top-down 32-bit DIB section holding `argb` (premultiplied as given).
Utils::UniqueBitmap MakeBitmap(int width, int height, const std::vector<DWORD>& argb);

// A PNG of `width` x `height` RGBA pixels given as 0xAARRGGBB values, row by row.
std::vector<unsigned char> MakePng(int width, int height, const std::vector<DWORD>& argb);

// A folder of its own below the temporary folder, removed with its files.
// Each one has a fresh name, so two alive at once never share files.
class ScratchFolder {
 public:
  ScratchFolder() : path_(folder_.Path() + L"\\") {}
  const std::wstring& Path() const { return path_; }  // with a final backslash
  // Answers the file's full path, also when it could not be written (the
  // test then fails on reading it).
  std::wstring Write(const std::wstring& name, const std::vector<unsigned char>& bytes) const;

 private:
  TestSupport::TempDir folder_;
  std::wstring path_;
};


}  // namespace RenderTest
