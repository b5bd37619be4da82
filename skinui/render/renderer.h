#pragma once
// The toolkit's drawing routines: images and the image attribute language,
// fills, gradients, lines and frames, clipping, captures, and text. They keep
// no state of their own beyond the records they are handed; what belongs to
// a window (its fonts, images, colours, surfaces) they ask of the
// IRenderResources they are given.
// Colours are 0xAARRGGBB; an alpha of 0 draws nothing wherever it is checked.
//
// Image attribute texts are either a bare image name or a list of key='value'
// pairs separated by single spaces:
//   file='res\common\btn.png' source='0,0,20,20' corner='2,2,2,2' fade='200'
// Keys: file, res, restype, color, dest, source, corner (or scale9), mask,
// fade, hole, xtiled, ytiled, hsl. A malformed pair ends the parse and keeps
// what was read before it.
#include <windows.h>

#include "skinui/render/render_types.h"
#include "skinui/base/ui_geometry.h"
#include "skinui/base/ui_string.h"

namespace SkinUI {

class CControlUI;
class IRenderResources;

class CRenderer {
 public:
  // The resource type of the 1x1 images made from a colour text.
  static constexpr const wchar_t* kColorType = L"*COLOR*";

  // `name` is a skin file name, or with a type a resource name (or an id made
  // with MAKEINTRESOURCE), or with kColorType a hexadecimal colour. A skin
  // file that cannot be read is tried once more as a plain file path. Pixels
  // equal to `mask` (after premultiplication) become transparent. A skin file
  // comes from the image set for `dpi` (image_sets.h) when that set has it.
  // Null on any failure.
  static ImageEntry* LoadImageEntry(const wchar_t* name, const wchar_t* type = nullptr, DWORD mask = 0,
                                    UINT dpi = kBaseDpi);
  // Deletes the bitmap and the sourceBits copy; with `freeRecord` the record too.
  static void ReleaseImageEntry(ImageEntry* entry, bool freeRecord = true);

  // Parses `info.drawString` and finds its image once, then draws it into
  // `item` (only where it meets `paint`). A null `dc` only loads. False when
  // the text is empty or the image cannot be had; a failure is not retried
  // until the record is reset.
  static bool DrawImageSpec(HDC dc, IRenderResources* resources, const RECT& item, const RECT& paint,
                            ImageDrawInfo& info);
  // Draws `bitmap` as `draw` describes (render_types.h).
  static void DrawBitmap(HDC dc, HBITMAP bitmap, const BitmapDraw& draw);

  static void FillColor(HDC dc, const RECT& rc, DWORD color);
  // Without msimg32's GradientFill the gradient is drawn in 2..64 bands
  // depending on `steps`.
  static void FillGradient(HDC dc, const RECT& rc, DWORD first, DWORD second, bool vertical, int steps);
  // Lines and frames ignore alpha.
  static void DrawLineSegment(HDC dc, const RECT& rc, int width, DWORD color, int style = PS_SOLID);
  static void DrawFrameRect(HDC dc, const RECT& rc, int width, DWORD color, int style = PS_SOLID);
  static void DrawFrameRoundRect(HDC dc, const RECT& rc, int width, int ellipseWidth, int ellipseHeight,
                                 DWORD color, int style = PS_SOLID);

  // A new top-down 32-bit DIB section with the window's content in `rc`,
  // painted up to `upTo` when given, tinted with `filter` when its alpha is
  // not 0. The caller owns the bitmap. Null on failure.
  static HBITMAP CaptureBitmap(IRenderResources* resources, const RECT& rc, CControlUI* upTo = nullptr,
                               DWORD filter = 0);
  // A new bottom-up 32-bit DIB section (for layered windows); the caller owns it.
  static HBITMAP CreateArgbBitmap(HDC dc, int width, int height, BYTE** bits);

  // Hue in degrees with 180 neutral, saturation and lightness in percent with
  // 100 neutral.
  static DWORD AdjustColorHsl(DWORD color, short h, short s, short l);
  static void AdjustImageHsl(bool enable, ImageEntry* entry, short h, short s, short l);

  static void ClipToRect(HDC dc, const RECT& rc, RenderClip& clip);
  static void ClipToRoundRect(HDC dc, const RECT& clip, const RECT& item, int ellipseWidth, int ellipseHeight,
                              RenderClip& out);
  // Step outside a clip and back inside it.
  static void SelectOldClip(HDC dc, const RenderClip& clip);
  static void SelectNewClip(HDC dc, const RenderClip& clip);

  // Text, always without prefix processing; "%{n}" language tokens are
  // replaced first. `font` is an id of the window's font table.
  static void DrawPlainText(HDC dc, IRenderResources* resources, const RECT& rc, const wchar_t* text, DWORD color,
                            int font, UINT style);
  static SIZE MeasureText(HDC dc, IRenderResources* resources, const wchar_t* text, int font, UINT style);
  // Text with inline tags (bold, italic, underline, fonts, colours, links,
  // images, line breaks). With DT_CALCRECT nothing is drawn and `rc` receives
  // the size used. `linkRects`/`linkNames` hold `linkCount` entries: on entry
  // the link areas of the previous paint (the one under the window's mouse
  // position is drawn in the hover colour), on return this paint's, one per
  // link and line; `linkCount` receives how many were filled. Tags that are
  // not well formed are drawn as text.
  static void DrawMarkupText(HDC dc, IRenderResources* resources, RECT& rc, const wchar_t* text, DWORD color,
                             RECT* linkRects, CUIString* linkNames, int& linkCount, int font, UINT style);
};

}  // namespace SkinUI
