#include "skinui/render/render_blend.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "skinui/render/render_surface.h"
#include "skinui/base/saturating.h"
#include "utils/gdi.h"
#include "utils/handle.h"

namespace SkinUI {
namespace Render {
namespace {

struct Msimg32 {
  Utils::UniqueModule loaded;  // only when the process had not loaded it yet
  BlendApi api;

  Msimg32() {
    HMODULE module = GetModuleHandleW(L"msimg32.dll");
    if (!module) {
      // By full path, so that no msimg32.dll beside the executable is taken.
      wchar_t system[MAX_PATH] = {};
      UINT length = GetSystemDirectoryW(system, MAX_PATH);
      if (length == 0 || length >= MAX_PATH) return;
      std::wstring path(system, length);
      path += L"\\msimg32.dll";
      loaded.Reset(LoadLibraryW(path.c_str()));
      module = loaded.Get();
    }
    if (!module) return;
    api.alphaBlend = reinterpret_cast<AlphaBlendFn>(reinterpret_cast<void*>(GetProcAddress(module, "AlphaBlend")));
    api.gradientFill =
        reinterpret_cast<GradientFillFn>(reinterpret_cast<void*>(GetProcAddress(module, "GradientFill")));
  }
};

inline DWORD Channel(DWORD pixel, int shift) { return (pixel >> shift) & 0xFF; }
inline DWORD Scale(DWORD value, DWORD alpha) { return (value * alpha + 127) / 255; }

// One pixel of AC_SRC_OVER, rounded as the system's blend rounds.
inline DWORD BlendPixel(DWORD dst, DWORD src, DWORD constantAlpha, bool perPixelAlpha) {
  DWORD alpha = perPixelAlpha ? Scale(Channel(src, 24), constantAlpha) : constantAlpha;
  DWORD out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    DWORD s = shift == 24 && !perPixelAlpha ? 255 : Channel(src, shift);
    DWORD value = Scale(s, constantAlpha) + (Channel(dst, shift) * (255 - alpha) + 127) / 255;
    out |= std::min<DWORD>(value, 255) << shift;
  }
  return out;
}

// Both areas copied into 32-bit surfaces, blended there and the result copied
// back. Only the part of `dst` inside the clip box is worked on.
void SoftwareBlend(HDC dc, const RECT& dst, HDC srcDC, const RECT& src, BYTE constantAlpha, bool perPixelAlpha) {
  const int dstWidth = SatSub(dst.right, dst.left), dstHeight = SatSub(dst.bottom, dst.top);
  const int srcWidth = SatSub(src.right, src.left), srcHeight = SatSub(src.bottom, src.top);
  if (dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return;
  RECT visible = dst;
  RECT clipBox = {};
  if (GetClipBox(dc, &clipBox) != ERROR && !IntersectRect(&visible, &dst, &clipBox)) return;
  const int width = visible.right - visible.left, height = visible.bottom - visible.top;

  DibSurface source(dc, srcWidth, srcHeight);
  DibSurface target(dc, width, height);
  if (!source.Valid() || !target.Valid()) return;
  BitBlt(source.DC(), 0, 0, srcWidth, srcHeight, srcDC, src.left, src.top, SRCCOPY);
  BitBlt(target.DC(), 0, 0, width, height, dc, visible.left, visible.top, SRCCOPY);
  GdiFlush();

  const DWORD* in = source.Pixels();
  DWORD* out = target.Pixels();
  for (int y = 0; y < height; ++y) {
    const long long dy = static_cast<long long>(visible.top) - dst.top + y;
    const int sy = static_cast<int>(dy * srcHeight / dstHeight);
    for (int x = 0; x < width; ++x) {
      const long long dx = static_cast<long long>(visible.left) - dst.left + x;
      const int sx = static_cast<int>(dx * srcWidth / dstWidth);
      DWORD& pixel = out[y * width + x];
      pixel = BlendPixel(pixel, in[sy * srcWidth + sx], constantAlpha, perPixelAlpha);
    }
  }
  BitBlt(dc, visible.left, visible.top, width, height, target.DC(), 0, 0, SRCCOPY);
}

// The memory device context that bitmaps are selected into for drawing, one
// per thread and kept for its life: making and deleting one per bitmap drawn
// costs more than many of the draws themselves. Nothing stays selected in it
// between calls.
HDC ScratchDC() {
  thread_local Utils::UniqueMemoryDC dc(CreateCompatibleDC(nullptr));
  return dc.Get();
}

int Width(const RECT& rc) { return SatSub(rc.right, rc.left); }
int Height(const RECT& rc) { return SatSub(rc.bottom, rc.top); }

bool Meets(const RECT& a, const RECT& b) {
  RECT unused;
  return IntersectRect(&unused, &a, &b) != FALSE;
}

// Draws the pieces of one DrawBitmap call from the bitmap selected in `memDC`.
class PiecePainter {
 public:
  PiecePainter(const BlendApi& api, HDC dc, HDC memDC, bool blend, BYTE fade)
      : api_(api), dc_(dc), memDC_(memDC), blend_(blend), fade_(fade) {}

  void Draw(const RECT& dst, const RECT& src) const {
    if (Width(dst) <= 0 || Height(dst) <= 0 || Width(src) <= 0 || Height(src) <= 0) return;
    if (blend_) {
      BlendRect(api_, dc_, dst, memDC_, src, fade_, true);
    } else if (Width(dst) == Width(src) && Height(dst) == Height(src)) {
      BitBlt(dc_, dst.left, dst.top, Width(dst), Height(dst), memDC_, src.left, src.top, SRCCOPY);
    } else {
      StretchBlt(dc_, dst.left, dst.top, Width(dst), Height(dst), memDC_, src.left, src.top, Width(src),
                 Height(src), SRCCOPY);
    }
  }

  // Draws `src` into `dst` only when `dst` meets the paint rectangle.
  void DrawIfPainted(const RECT& dst, const RECT& src, const RECT& paint) const {
    if (Width(dst) > 0 && Height(dst) > 0 && Meets(dst, paint)) Draw(dst, src);
  }

 private:
  const BlendApi& api_;
  HDC dc_;
  HDC memDC_;
  bool blend_;
  BYTE fade_;
};

// The indexes of the tiles of size `tile` from `start` that meet [from, to):
// [first, last). `count` tiles cover the whole span.
void TileRange(int start, int tile, int count, int from, int to, int& first, int& last) {
  first = std::max(0, SatSub(from, start) / tile);
  last = std::min(count, SatAdd(SatSub(to, start), tile, -1) / tile);
}

void DrawMiddle(const PiecePainter& painter, const RECT& mid, const RECT& srcMid, const RECT& paint, bool tiledX,
                bool tiledY) {
  if (Width(mid) <= 0 || Height(mid) <= 0 || !Meets(mid, paint)) return;
  if (!tiledX && !tiledY) {
    painter.Draw(mid, srcMid);
    return;
  }
  // Nothing can be tiled from an empty source middle.
  const int tileWidth = Width(srcMid), tileHeight = Height(srcMid);
  if (tileWidth <= 0 || tileHeight <= 0) return;
  RECT visible = {};
  IntersectRect(&visible, &mid, &paint);

  int firstCol = 0, lastCol = 1, firstRow = 0, lastRow = 1;
  if (tiledX) {
    const int columns = SatAdd(Width(mid), tileWidth, -1) / tileWidth;
    TileRange(mid.left, tileWidth, columns, visible.left, visible.right, firstCol, lastCol);
  }
  if (tiledY) {
    const int rows = SatAdd(Height(mid), tileHeight, -1) / tileHeight;
    TileRange(mid.top, tileHeight, rows, visible.top, visible.bottom, firstRow, lastRow);
  }
  for (int row = firstRow; row < lastRow; ++row) {
    RECT dst = mid, src = srcMid;
    if (tiledY) {
      dst.top = SatAdd(mid.top, SatMul(row, tileHeight));
      dst.bottom = std::min<LONG>(mid.bottom, SatAdd(dst.top, tileHeight));
      src.bottom = SatAdd(src.top, Height(dst));
    }
    for (int col = firstCol; col < lastCol; ++col) {
      if (tiledX) {
        dst.left = SatAdd(mid.left, SatMul(col, tileWidth));
        dst.right = std::min<LONG>(mid.right, SatAdd(dst.left, tileWidth));
        src.right = SatAdd(src.left, Width(dst));
      }
      painter.Draw(dst, src);
    }
  }
}

}  // namespace

const BlendApi& SystemBlendApi() {
  static const Msimg32 msimg32;
  return msimg32.api;
}

void BlendRect(const BlendApi& api, HDC dc, const RECT& dst, HDC srcDC, const RECT& src, BYTE constantAlpha,
               bool perPixelAlpha) {
  if (Width(dst) <= 0 || Height(dst) <= 0 || Width(src) <= 0 || Height(src) <= 0) return;
  if (api.alphaBlend) {
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, constantAlpha, static_cast<BYTE>(perPixelAlpha ? AC_SRC_ALPHA : 0)};
    if (api.alphaBlend(dc, dst.left, dst.top, Width(dst), Height(dst), srcDC, src.left, src.top, Width(src),
                       Height(src), blend)) {
      return;
    }
  }
  SoftwareBlend(dc, dst, srcDC, src, constantAlpha, perPixelAlpha);
}

void DrawBitmapWith(const BlendApi& api, HDC dc, HBITMAP bitmap, const BitmapDraw& draw) {
  if (!dc || !bitmap) return;
  const RECT& rc = draw.rc;
  const RECT& paint = draw.paint;
  const RECT& source = draw.source;
  const RECT& corners = draw.corners;
  BITMAP info = {};
  if (GetObjectW(bitmap, sizeof(info), &info) != sizeof(info)) return;
  // A source outside the bitmap would make the system blend fail as a whole.
  RECT src = {std::max(0L, source.left), std::max(0L, source.top), std::min<LONG>(source.right, info.bmWidth),
              std::min<LONG>(source.bottom, std::abs(info.bmHeight))};
  if (Width(src) <= 0 || Height(src) <= 0 || Width(rc) <= 0 || Height(rc) <= 0) return;

  HDC memDC = ScratchDC();
  if (!memDC) return;
  Utils::ScopedSelect selected(memDC, bitmap);
  if (!selected.Selected()) return;
  // A bitmap of another DPI is resized as a whole: filtered, so that shrunk
  // lines stay lines. (AlphaBlend filters as the system sees fit.)
  const int oldMode = SetStretchBltMode(dc, draw.smooth ? HALFTONE : COLORONCOLOR);
  POINT oldOrigin = {};
  if (draw.smooth) SetBrushOrgEx(dc, 0, 0, &oldOrigin);

  const bool blend = draw.hasAlpha || draw.fade < 255;
  const PiecePainter painter(api, dc, memDC, blend, draw.fade);
  const RECT& margins = draw.scaledCorners ? draw.destCorners : corners;
  const bool noCorners = corners.left == 0 && corners.top == 0 && corners.right == 0 && corners.bottom == 0 &&
                         margins.left == 0 && margins.top == 0 && margins.right == 0 && margins.bottom == 0;
  if (!blend && noCorners && Width(rc) == Width(src) && Height(rc) == Height(src)) {
    RECT part = {};
    if (IntersectRect(&part, &rc, &paint)) {
      BitBlt(dc, part.left, part.top, Width(part), Height(part), memDC, src.left + (part.left - rc.left),
             src.top + (part.top - rc.top), SRCCOPY);
    }
  } else {
    const LONG l = corners.left, t = corners.top, r = corners.right, b = corners.bottom;
    // The grid lines inside the destination and the source.
    const LONG dstX[4] = {rc.left, SatAdd(rc.left, margins.left), SatSub(rc.right, margins.right), rc.right};
    const LONG dstY[4] = {rc.top, SatAdd(rc.top, margins.top), SatSub(rc.bottom, margins.bottom), rc.bottom};
    const LONG srcX[4] = {src.left, SatAdd(src.left, l), SatSub(src.right, r), src.right};
    const LONG srcY[4] = {src.top, SatAdd(src.top, t), SatSub(src.bottom, b), src.bottom};
    if (!draw.hole) {
      const RECT mid = {dstX[1], dstY[1], dstX[2], dstY[2]};
      const RECT srcMid = {srcX[1], srcY[1], srcX[2], srcY[2]};
      DrawMiddle(painter, mid, srcMid, paint, draw.tiledX, draw.tiledY);
    }
    // The eight pieces round the middle, row by row. A piece whose margin is
    // 0 (or less) has no width or height, and DrawIfPainted passes it over.
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        if (row == 1 && col == 1) continue;  // the middle, drawn above
        painter.DrawIfPainted({dstX[col], dstY[row], dstX[col + 1], dstY[row + 1]},
                              {srcX[col], srcY[row], srcX[col + 1], srcY[row + 1]}, paint);
      }
    }
  }
  if (oldMode) SetStretchBltMode(dc, oldMode);
  if (draw.smooth) SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
}

void FillGradientWith(const BlendApi& api, HDC dc, const RECT& rc, DWORD first, DWORD second, bool vertical,
                      int steps) {
  const BYTE alpha = static_cast<BYTE>((Channel(first, 24) + Channel(second, 24)) / 2);
  if (!dc || alpha == 0 || Width(rc) <= 0 || Height(rc) <= 0) return;

  // A semi-transparent gradient is drawn opaque on a scratch surface and
  // blended on with the mean alpha as a constant.
  std::unique_ptr<DibSurface> scratch;
  HDC target = dc;
  RECT area = rc;
  if (alpha < 255) {
    scratch = std::make_unique<DibSurface>(dc, Width(rc), Height(rc));
    if (!scratch->Valid()) return;
    target = scratch->DC();
    area = {0, 0, Width(rc), Height(rc)};
  }

  bool drawn = false;
  if (api.gradientFill) {
    TRIVERTEX vertices[2] = {};
    const DWORD colors[2] = {first, second};
    const POINT corners[2] = {{area.left, area.top}, {area.right, area.bottom}};
    for (int i = 0; i < 2; ++i) {
      vertices[i].x = corners[i].x;
      vertices[i].y = corners[i].y;
      vertices[i].Red = static_cast<COLOR16>(Channel(colors[i], 16) << 8);
      vertices[i].Green = static_cast<COLOR16>(Channel(colors[i], 8) << 8);
      vertices[i].Blue = static_cast<COLOR16>(Channel(colors[i], 0) << 8);
      vertices[i].Alpha = 0xFF00;
    }
    GRADIENT_RECT mesh = {0, 1};
    drawn = api.gradientFill(target, vertices, 2, &mesh, 1,
                             vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H) != FALSE;
  }
  if (!drawn) {
    const int shift = steps < 4 ? 1 : steps < 8 ? 2 : steps < 16 ? 3 : steps < 32 ? 4 : steps < 64 ? 5 : 6;
    const int bands = 1 << shift;
    const int span = vertical ? Height(area) : Width(area);
    for (int i = 0; i < bands; ++i) {
      DWORD rgb[3] = {};
      for (int c = 0; c < 3; ++c) {
        const int from = static_cast<int>(Channel(first, 16 - 8 * c));
        const int to = static_cast<int>(Channel(second, 16 - 8 * c));
        rgb[c] = static_cast<DWORD>(from + (to - from) * i / (bands - 1));
      }
      RECT band = area;
      const int begin = SatMul(span, i) / bands, end = SatMul(span, i + 1) / bands;
      if (begin == end) continue;
      if (vertical) {
        band.top = area.top + begin;
        band.bottom = area.top + end;
      } else {
        band.left = area.left + begin;
        band.right = area.left + end;
      }
      Utils::UniqueBrush brush(CreateSolidBrush(RGB(rgb[0], rgb[1], rgb[2])));
      if (brush) FillRect(target, &band, brush.Get());
    }
  }
  if (scratch) BlendRect(api, dc, rc, scratch->DC(), area, alpha, false);
}

}  // namespace Render
}  // namespace SkinUI
