/*
 * Test helpers for drawing and loading images. Canvas wraps a DibSurface and calls GdiFlush before
 * every pixel read or write, so batched GDI drawing has reached memory before the pixels are
 * touched. MakeBitmap copies given pixels into a new 32-bit DIB. MakePng reorders 0xAARRGGBB
 * values into RGBA bytes and has stb_image_write encode them into a byte vector in memory.
 * ScratchFolder::Write joins a file name to the folder path and writes the bytes there.
 */
#include "render_fixture.h"

#include <algorithm>
#include <cstdlib>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace RenderTest {

Canvas::Canvas(int width, int height, DWORD fill) : surface_(nullptr, width, height) { Fill(fill); }

void Canvas::Fill(DWORD color) {
  GdiFlush();
  // The surface is Width() * Height() contiguous 32-bit pixels with no row padding.
  std::fill_n(surface_.Pixels(), Width() * Height(), color);
}

DWORD Canvas::At(int x, int y) const {
  GdiFlush();
  return surface_.Pixels()[y * Width() + x];
}

void Canvas::Set(int x, int y, DWORD color) {
  GdiFlush();
  surface_.Pixels()[y * Width() + x] = color;
}

// Compares pixel by pixel over this canvas's size, so other must be at least as large. For each
// differing pixel all four bytes, alpha included, are checked: 0xFF102030 against 0xFF102830 gives
// 8. With no differences largest is 0.
int Canvas::CountDifferences(const Canvas& other, int* largest) const {
  GdiFlush();
  const DWORD* mine = surface_.Pixels();
  const DWORD* theirs = other.surface_.Pixels();
  int count = 0, worst = 0;
  for (int i = 0; i < Width() * Height(); ++i) {
    if (mine[i] == theirs[i]) continue;
    ++count;
    for (int shift = 0; shift < 32; shift += 8) {
      worst = std::max(worst, std::abs(static_cast<int>((mine[i] >> shift) & 0xFF) -
                                       static_cast<int>((theirs[i] >> shift) & 0xFF)));
    }
  }
  if (largest) *largest = worst;
  return count;
}

int Canvas::CountOther(const RECT& rc, DWORD color) const {
  GdiFlush();
  int count = 0;
  for (int y = rc.top; y < rc.bottom; ++y) {
    // The comparison adds 1 or 0; rc must lie inside the canvas, and an empty or inverted rect
    // counts 0.
    for (int x = rc.left; x < rc.right; ++x) count += surface_.Pixels()[y * Width() + x] != color;
  }
  return count;
}

Utils::UniqueBitmap MakeBitmap(int width, int height, const std::vector<DWORD>& argb) {
  BYTE* bits = nullptr;
  Utils::UniqueBitmap bitmap(SkinUI::Render::CreateDib32(nullptr, width, height, false, &bits));
  // A failed creation returns the null bitmap without copying; argb must not hold more than width
  // * height values.
  if (bitmap) std::copy(argb.begin(), argb.end(), reinterpret_cast<DWORD*>(bits));
  return bitmap;
}

// Red is pixel >> 16, green >> 8, blue the low byte and alpha >> 24, so 0x80FF8040 becomes FF 80
// 40 80. argb must hold width * height values, read with a stride of width * 4 bytes.
std::vector<unsigned char> MakePng(int width, int height, const std::vector<DWORD>& argb) {
  std::vector<unsigned char> rgba;
  for (DWORD pixel : argb) {
    rgba.push_back(static_cast<unsigned char>(pixel >> 16));
    rgba.push_back(static_cast<unsigned char>(pixel >> 8));
    rgba.push_back(static_cast<unsigned char>(pixel));
    rgba.push_back(static_cast<unsigned char>(pixel >> 24));
  }
  std::vector<unsigned char> png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        const auto* bytes = static_cast<const unsigned char*>(data);
        out->insert(out->end(), bytes, bytes + size);
      },
      &png, width, height, 4, rgba.data(), width * 4);
  return png;
}

std::wstring ScratchFolder::Write(const std::wstring& name, const std::vector<unsigned char>& bytes) const {
  const std::wstring path = path_ + name;
  TestSupport::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
  return path;
}

}  // namespace RenderTest
