#pragma once
// The render engine's use of msimg32: AlphaBlend and GradientFill are looked
// up once per process; where one is missing a software stand-in draws
// instead. The drawing routines take the functions as an argument, so that
// tests can run the stand-ins on pixels next to the system functions.
#include <windows.h>

#include "skinui/render/render_types.h"

namespace SkinUI {
namespace Render {

using AlphaBlendFn = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
using GradientFillFn = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

struct BlendApi {
  AlphaBlendFn alphaBlend = nullptr;      // null: software blend
  GradientFillFn gradientFill = nullptr;  // null: solid bands
};

// msimg32's functions, looked up on first use (thread-safe).
const BlendApi& SystemBlendApi();

// Blends `src` (a rectangle of the bitmap selected in `srcDC`, stretched to
// `dst` when the sizes differ) over `dst` of `dc`, the way AlphaBlend with
// AC_SRC_OVER does: the source is premultiplied when `perPixelAlpha`, and
// `constantAlpha` scales it as a whole.
void BlendRect(const BlendApi& api, HDC dc, const RECT& dst, HDC srcDC, const RECT& src, BYTE constantAlpha,
               bool perPixelAlpha);

// CRenderer::DrawBitmap and CRenderer::FillGradient with the given functions.
void DrawBitmapWith(const BlendApi& api, HDC dc, HBITMAP bitmap, const BitmapDraw& draw);
void FillGradientWith(const BlendApi& api, HDC dc, const RECT& rc, DWORD first, DWORD second, bool vertical,
                      int steps);

}  // namespace Render
}  // namespace SkinUI
