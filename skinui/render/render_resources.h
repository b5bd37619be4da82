#pragma once
// What the render engine asks of the window it draws for: the window's fonts
// and images by name or id, its default colours, the mouse position, its
// paint surfaces, and a paint of its content for captures. The paint manager
// implements it; the render engine knows nothing more of it.
#include <windows.h>

namespace SkinUI {

class CControlUI;
struct FontEntry;
struct ImageEntry;

class IRenderResources {
 public:
  // Fonts: unknown or negative ids give the default font.
  virtual HFONT AddFont(int id, const wchar_t* face, int size, bool bold, bool underline, bool italic,
                        bool shared = false) = 0;
  virtual HFONT GetFont(int id) = 0;
  // Null when the window has no such font.
  virtual HFONT GetFont(const wchar_t* face, int size, bool bold, bool underline, bool italic) = 0;
  virtual FontEntry* GetFontInfo(int id) = 0;  // text metrics filled on first use
  virtual FontEntry* GetFontInfo(HFONT font) = 0;
  virtual FontEntry* GetDefaultFontInfo() = 0;

  // An image of the window's cache, loaded on first use; null when it cannot
  // be had.
  virtual const ImageEntry* GetImageEx(const wchar_t* name, const wchar_t* type = nullptr, DWORD mask = 0,
                                       bool useHsl = false) = 0;
  // Told of every image the engine draws, or takes the measure of to draw.
  virtual void ImageDrawn(const ImageEntry* image) = 0;

  virtual DWORD GetDefaultLinkFontColor() const = 0;
  virtual DWORD GetDefaultLinkHoverFontColor() const = 0;
  virtual DWORD GetDefaultSelectedBkColor() const = 0;
  virtual POINT GetMousePos() const = 0;
  // The DPI the window is drawn at; skin lengths are written for 96.
  virtual UINT GetDpi() const = 0;

  virtual HDC GetPaintDC() const = 0;
  virtual HBITMAP GetOffscreenBitmap() const = 0;  // null before the first paint
  // Paints the window's content in `rc` into `dc`, up to `upTo` when given;
  // false when there is no content to paint.
  virtual bool PaintContent(HDC dc, const RECT& rc, CControlUI* upTo) = 0;

 protected:
  ~IRenderResources() = default;
};

}  // namespace SkinUI
