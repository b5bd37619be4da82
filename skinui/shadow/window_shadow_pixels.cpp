#include "skinui/shadow/window_shadow_pixels.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace SkinUI {
namespace ShadowPixels {

namespace {

// A span of the working outline, in shadow columns. Empty when start >= end;
// erosion keeps pushing the ends of an empty span apart, so it stays empty.
struct Span {
  int start = 0;
  int end = 0;
};

// The kernel stamped along the shape's edges: full darkness inside the core,
// then falling off linearly to the rim of radius `radius`.
class Kernel {
 public:
  Kernel(const Shape& shape, int radius) : radius_(radius), side_(2 * radius + 1) {
    const int core = std::max(shape.size - shape.sharpness, 0);
    values_.resize(static_cast<size_t>(side_) * side_);
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) {
        const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
        int alpha = 0;
        if (d < core) {
          alpha = shape.darkness;
        } else if (d <= radius) {
          alpha = static_cast<int>((1.0 - (d - core) / (shape.sharpness + 1)) * shape.darkness);
        }
        values_[static_cast<size_t>(dy + radius) * side_ + (dx + radius)] =
            alpha > 0 ? Premultiplied(shape.color, alpha) : 0;
      }
    }
  }

  // Keeps, per pixel, the larger of the picture's value and the kernel's
  // centred on (x, y); the alpha byte decides, the colour being the same.
  void StampAt(int x, int y, int width, int height, uint32_t* pixels) const {
    const int top = std::max(y - radius_, 0);
    const int bottom = std::min(y + radius_ + 1, height);
    const int left = std::max(x - radius_, 0);
    const int right = std::min(x + radius_ + 1, width);
    for (int py = top; py < bottom; ++py) {
      const uint32_t* k = &values_[static_cast<size_t>(py - y + radius_) * side_ + (left - x + radius_)];
      uint32_t* row = pixels + static_cast<size_t>(py) * width;
      for (int px = left; px < right; ++px, ++k) row[px] = std::max(row[px], *k);
    }
  }

 private:
  int radius_ = 0;
  int side_ = 1;
  std::vector<uint32_t> values_;
};

void FillRow(uint32_t* row, int from, int to, int width, uint32_t value) {
  from = std::max(from, 0);
  to = std::min(to, width);
  for (int x = from; x < to; ++x) row[x] = value;
}

}  // namespace

std::vector<RowSpan> OutlineOf(HRGN region, int width, int height) {
  std::vector<RowSpan> rows(static_cast<size_t>(std::max(height, 0)));
  if (!region || width <= 0 || height <= 0) return rows;
  // Only the region's bounding box can hold inside points; an empty region
  // (a window without one) then costs nothing.
  RECT box = {};
  const int kind = ::GetRgnBox(region, &box);
  if (kind == NULLREGION || kind == ERROR) return rows;
  const int left = std::max<int>(box.left, 0);
  const int right = std::min<int>(box.right, width);
  const int top = std::max<int>(box.top, 0);
  const int bottom = std::min<int>(box.bottom, height);
  for (int y = top; y < bottom; ++y) {
    int first = left;
    while (first < right && !::PtInRegion(region, first, y)) ++first;
    if (first >= right) continue;
    int last = right - 1;
    while (last > first && !::PtInRegion(region, last, y)) --last;
    rows[static_cast<size_t>(y)] = RowSpan{first, last + 1};
  }
  return rows;
}

uint32_t Premultiplied(COLORREF color, int alpha) {
  const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
  const uint32_t red = GetRValue(color);
  const uint32_t green = GetGValue(color);
  const uint32_t blue = GetBValue(color);
  return (a << 24) | ((red * a / 255) << 16) | ((green * a / 255) << 8) | (blue * a / 255);
}

bool Compute(const std::vector<RowSpan>& outline, int width, int height, const Shape& shape,
             std::vector<uint32_t>* out) {
  out->clear();
  const int S = shape.size;
  const int shadowWidth = width + 2 * S;
  const int shadowHeight = height + 2 * S;
  if (width <= 0 || height <= 0 || outline.size() != static_cast<size_t>(height)) return false;
  if (shadowWidth <= 0 || shadowHeight <= 0 || shadowWidth > kMaxSide || shadowHeight > kMaxSide) return false;
  try {
    out->assign(static_cast<size_t>(shadowWidth) * shadowHeight, 0);
  } catch (const std::bad_alloc&) {
    out->clear();
    return false;
  }
  uint32_t* pixels = out->data();

  // The working outline: the owner's spans in shadow columns, one row per
  // shadow row (S empty rows above and below the owner's when S > 0), framed
  // by an empty row before and after so that every row has two neighbours.
  // Row k of `work` is shadow row k - 1.
  const Span empty{width, 0};
  const int rows = std::max(height, shadowHeight) + 2;
  std::vector<Span> work(static_cast<size_t>(rows), empty);
  const int firstOwnerRow = S > 0 ? S : 0;
  for (int y = 0; y < height; ++y) {
    const RowSpan& span = outline[static_cast<size_t>(y)];
    if (span.begin < span.end) work[static_cast<size_t>(firstOwnerRow + y + 1)] = Span{span.begin + S, span.end + S};
  }

  // Erosion: each pass takes one pixel off every side of the shape (a 3x3
  // neighbourhood), so that the blur spreads from well inside the owner.
  std::vector<Span> next(work);
  for (int pass = 0; pass < shape.sharpness - S; ++pass) {
    for (int k = 1; k < rows - 1; ++k) {
      const Span& up = work[static_cast<size_t>(k - 1)];
      const Span& here = work[static_cast<size_t>(k)];
      const Span& down = work[static_cast<size_t>(k + 1)];
      next[static_cast<size_t>(k)] = Span{1 + std::max({up.start, here.start, down.start}),
                                          std::min({up.end, here.end, down.end}) - 1};
    }
    work.swap(next);
  }

  // The blurred border: the kernel stamped along the left and right edges of
  // each row, where the row reaches past its neighbours (a whole row where a
  // neighbour is empty).
  const int radius = std::max(S, shape.sharpness);
  const Kernel kernel(shape, radius);
  for (int i = radius; i <= shadowHeight - radius - 1; ++i) {
    const Span& up = work[static_cast<size_t>(i)];
    const Span& here = work[static_cast<size_t>(i + 1)];
    const Span& down = work[static_cast<size_t>(i + 2)];
    if (here.start >= here.end) continue;
    int j = here.start;
    const int leftEdgeEnd = std::min(here.end, 1 + std::max(up.start, down.start));
    for (; j < leftEdgeEnd; ++j) kernel.StampAt(j, i, shadowWidth, shadowHeight, pixels);
    j = std::max(j, std::min(up.end, down.end) - 1);
    for (; j < here.end; ++j) kernel.StampAt(j, i, shadowWidth, shadowHeight, pixels);
  }

  // Fill the inside at full darkness and cut out what the owner covers, so
  // that the shadow never shows through a translucent owner.
  const uint32_t full = Premultiplied(shape.color, shape.darkness);
  const int fillBegin = std::max(std::min(radius, std::max(S - shape.offsetY, 0)), 0);
  const int fillEnd =
      std::min(std::max(shadowHeight - radius, std::min(height + S - shape.offsetY, shadowHeight)), shadowHeight);
  for (int i = fillBegin; i < fillEnd; ++i) {
    const Span& here = work[static_cast<size_t>(i + 1)];
    uint32_t* row = pixels + static_cast<size_t>(i) * shadowWidth;
    const int y = i - S + shape.offsetY;
    if (y < 0 || y >= height) {
      FillRow(row, here.start, here.end, shadowWidth, full);
      continue;
    }
    // An owner row with nothing inside is (0, 0): nothing to cut out.
    const RowSpan& owner = outline[static_cast<size_t>(y)];
    const int ownerBegin = owner.begin + S - shape.offsetX;
    const int ownerEnd = owner.end + S - shape.offsetX;
    FillRow(row, here.start, std::min(ownerBegin, here.end), shadowWidth, full);
    FillRow(row, ownerBegin, ownerEnd, shadowWidth, 0);
    FillRow(row, std::max(ownerEnd, here.start), here.end, shadowWidth, full);
  }
  return true;
}

}  // namespace ShadowPixels
}  // namespace SkinUI
