// Captures of a window's content as a new bitmap.
#include <memory>

#include "skinui/render/render_surface.h"
#include "skinui/render/renderer.h"
#include "skinui/render/render_resources.h"
#include "utils/gdi.h"

namespace SkinUI {

HBITMAP CRenderer::CaptureBitmap(IRenderResources* resources, const RECT& rc, CControlUI* upTo, DWORD filter) {
  if (!resources) return nullptr;
  const int width = rc.right - rc.left, height = rc.bottom - rc.top;
  if (width <= 0 || height <= 0 || rc.left < 0 || rc.top < 0) return nullptr;
  HDC paintDC = resources->GetPaintDC();
  Utils::UniqueMemoryDC memDC(CreateCompatibleDC(paintDC));
  if (!memDC) return nullptr;

  // The off-screen bitmap holds the last paint; it is used as it is unless
  // the capture stops at a control, or it cannot be selected here (the
  // window may hold it selected in its own device context).
  Utils::UniqueBitmap painted;
  std::unique_ptr<Utils::ScopedSelect> selected;
  if (!upTo && resources->GetOffscreenBitmap()) {
    selected = std::make_unique<Utils::ScopedSelect>(memDC.Get(), resources->GetOffscreenBitmap());
    if (!selected->Selected()) selected.reset();
  }
  if (!selected) {
    painted.Reset(CreateCompatibleBitmap(paintDC ? paintDC : memDC.Get(), rc.right, rc.bottom));
    if (!painted) return nullptr;
    selected = std::make_unique<Utils::ScopedSelect>(memDC.Get(), painted.Get());
    if (!selected->Selected()) return nullptr;
    if (!resources->PaintContent(memDC.Get(), rc, upTo)) return nullptr;
  }

  Render::DibSurface capture(memDC.Get(), width, height);
  if (!capture.Valid()) return nullptr;
  BitBlt(capture.DC(), 0, 0, width, height, memDC.Get(), rc.left, rc.top, SRCCOPY);
  if (filter >> 24) FillColor(capture.DC(), {0, 0, width, height}, filter);
  return capture.ReleaseBitmap();
}

}  // namespace SkinUI
