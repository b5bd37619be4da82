#pragma once
// The records the render engine shares with the rest of the toolkit: a decoded
// image, one image attribute with its parsed and cached form, a clip in force
// on a device context, a font with its metrics, and how a skin colour becomes
// a GDI one.
#include <windows.h>

#include <memory>

#include "skinui/base/dpi_scale.h"
#include "skinui/base/ui_geometry.h"
#include "skinui/base/ui_string.h"
#include "utils/gdi.h"

namespace SkinUI {

// The GDI colour of a skin colour: skin colours are 0xAARRGGBB, GDI's are
// 0x00BBGGRR. The alpha byte is dropped; drawing that honours it does so
// separately.
inline COLORREF ToColorRef(DWORD color) { return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF); }

// One decoded image: a top-down 32-bit DIB section whose pixels are blue,
// green, red, alpha with the colour premultiplied by alpha, so that drawing is
// a single AlphaBlend. Made by CRenderer::LoadImageEntry, owned by the paint
// manager's image cache and given back with CRenderer::ReleaseImageEntry. The
// record owns its bitmap and its copy of the pixels.
//
// Skin images come in sets for several DPIs (image_sets.h). `dpi` is the DPI
// the pixels are drawn for: a 2x image of a 20 x 10 picture is 40 x 20 with
// `dpi` 192. Lengths in the skin (source, corner) are 1x pixels, ScaleByDpi
// with `dpi` gives them in the bitmap (a window between two sets gets the
// larger set shrunk to its own DPI). `loadedFor` is the window DPI the entry
// was loaded for, 0 once its bitmap is released for a change of DPI: an
// entry loaded for another DPI than the window's is loaded again before it
// is drawn.
struct ImageEntry {
  Utils::UniqueBitmap bitmap;
  BYTE* bits = nullptr;        // the DIB's own pixels, which live as long as `bitmap`
  // A copy of the pixels as loaded, width * height * 4 bytes, only for images
  // that follow the HSL values.
  std::unique_ptr<BYTE[]> sourceBits;
  int width = 0;
  int height = 0;
  bool hasAlpha = false;       // some pixel is not opaque, or was removed by the mask
  bool useHsl = false;
  CUIString resourceType;      // empty for skin files
  DWORD mask = 0;              // the colour key it was loaded with
  UINT dpi = kBaseDpi;         // the DPI the pixels are drawn for
  UINT loadedFor = kBaseDpi;   // the window DPI it was loaded for; 0 when released

  // The picture's size at 1x, in skin pixels.
  int UnitWidth() const { return ToUnits(width); }
  int UnitHeight() const { return ToUnits(height); }

 private:
  int ToUnits(int pixels) const {
    if (dpi == kBaseDpi || dpi == 0) return pixels;
    return static_cast<int>((static_cast<long long>(pixels) * kBaseDpi + dpi / 2) / dpi);
  }
};

// How CRenderer::DrawBitmap draws a bitmap: the `source` part of it into `rc`
// as a nine-grid with `corners` as margins (corners unscaled, edges
// stretched, the middle stretched, or tiled across with `tiledX` and down
// with `tiledY`, or left out with `hole`). Only pieces that meet `paint` are
// drawn. A bitmap `hasAlpha` when its pixels carry premultiplied alpha;
// `fade` scales the whole drawing (255: as it is). With `scaledCorners` the
// margins in `rc` are `destCorners` while those of the bitmap stay `corners`
// (a bitmap of another DPI than the window's), and `smooth` asks for a
// filtered stretch where the bitmap is resized.
struct BitmapDraw {
  RECT rc = {};
  RECT paint = {};
  RECT source = {};
  RECT corners = {};
  RECT destCorners = {};
  bool scaledCorners = false;
  bool smooth = false;
  bool hasAlpha = false;
  BYTE fade = 255;
  bool hole = false;
  bool tiledX = false;
  bool tiledY = false;
};

// One image attribute text as written in the skin and what it resolved to.
// Parsed and its image looked up once (CRenderer::DrawImageSpec); a failed
// lookup is remembered in `loaded` until the text is set again through Reset.
struct ImageDrawInfo {
  CUIString drawString;
  CUIString imageName;
  bool loaded = false;
  const ImageEntry* image = nullptr;  // not owned
  CUIRect dest;     // offsets inside the item: left, top, and right/bottom from the item's left/top
  CUIRect source;   // part of the picture in 1x pixels; all zero = the whole bitmap
  CUIRect corners;  // nine-grid margins in 1x pixels
  // `dest` is in the window's pixels already (set by code), not skin lengths
  // to be scaled by the window's DPI.
  bool destInPixels = false;
  BYTE fade = 255;
  bool hole = false;
  bool tiledX = false;
  bool tiledY = false;
  bool useHsl = false;

  void Reset() { *this = ImageDrawInfo(); }
};

// A clip in force on a device context. `region` is the clip now selected,
// `oldRegion` a copy of the clip that was in force before; the record owns
// both. The destructor puts `oldRegion` back and deletes both regions; filling
// the record again through CRenderer::ClipToRect or ClipToRoundRect restores
// and releases the previous clip first.
class RenderClip {
 public:
  RenderClip() = default;
  ~RenderClip() { Release(); }
  RenderClip(const RenderClip&) = delete;
  RenderClip& operator=(const RenderClip&) = delete;

  // Restores the old clip and deletes both regions; the record is empty after.
  void Release();

  CUIRect rect;
  HDC dc = nullptr;
  Utils::UniqueRegion region;
  Utils::UniqueRegion oldRegion;
  // Whether the device context had a clip region before; when it had none,
  // none is put back (oldRegion then holds its clip box, for SelectOldClip).
  bool hadClipRegion = false;
};

// A font of the paint manager's table. The metrics are read on first use.
struct FontEntry {
  HFONT font = nullptr;
  CUIString faceName;
  int size = 0;
  bool bold = false;
  bool underline = false;
  bool italic = false;
  TEXTMETRICW metrics = {};
  bool hasMetrics = false;
};

}  // namespace SkinUI
