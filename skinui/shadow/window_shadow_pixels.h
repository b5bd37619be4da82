#pragma once
// The computed drop shadow as plain data, apart from any window: the owner's
// outline read from its window region, and the premultiplied shadow picture
// made from that outline. Internal to the window shadow.
#include <windows.h>

#include <cstdint>
#include <vector>

namespace SkinUI {
namespace ShadowPixels {

// How the shadow looks; the ranges are the setters' (CWindowShadow).
struct Shape {
  int size = 0;        // how far the shadow reaches beyond the owner on each side
  int sharpness = 5;   // width of the blurred edge
  int darkness = 150;  // alpha of the shadow's core
  int offsetX = 5;
  int offsetY = 5;
  COLORREF color = 0;  // red in the low byte; the top byte is ignored
};

// One owner row: the first column inside the region and one past the last.
// A row with nothing inside has begin == end == 0.
struct RowSpan {
  int begin = 0;
  int end = 0;
};

// Per row of a width x height window, the span its region covers (region
// coordinates are relative to the window's top left). A null or empty region
// gives empty rows only.
std::vector<RowSpan> OutlineOf(HRGN region, int width, int height);

// The premultiplied colour value of one shadow pixel with alpha `alpha`.
uint32_t Premultiplied(COLORREF color, int alpha);

// The shadow of an owner of width x height with `outline` (one span per owner
// row): (width + 2 size) x (height + 2 size) pixels, rows top-down, alpha in
// bits 24-31. The part the owner covers stays transparent. False (and `out`
// left empty) when that size is not positive or too large to hold.
bool Compute(const std::vector<RowSpan>& outline, int width, int height, const Shape& shape,
             std::vector<uint32_t>* out);

// The largest side of a shadow picture, computed or drawn; a larger window
// gets no shadow rather than a buffer it may not be able to hold.
constexpr int kMaxSide = 16384;

}  // namespace ShadowPixels
}  // namespace SkinUI
