// Image records: loading a skin image into a premultiplied DIB section, and
// drawing an image attribute through the paint manager's image cache.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "skinui/base/attribute_values.h"
#include "skinui/render/image_attribute.h"
#include "skinui/render/image_decode.h"
#include "skinui/render/image_resample.h"
#include "skinui/render/image_sets.h"
#include "skinui/render/render_surface.h"
#include "skinui/render/renderer.h"
#include "skinui/base/saturating.h"
#include "skinui/archive/skin_file.h"
#include "skinui/render/render_resources.h"
#include "skinui/archive/skin_source.h"
#include "utils/gdi.h"

namespace SkinUI {
namespace {

// Far above any skin image; keeps a wrong name from reading a huge file.
constexpr uint64_t kMaxImageFileBytes = 64ull << 20;

using Bytes = std::vector<unsigned char>;

bool IsColorType(const wchar_t* type) {
  return type && !IS_INTRESOURCE(type) && wcscmp(type, CRenderer::kColorType) == 0;
}

bool HasType(const wchar_t* type) { return type && (IS_INTRESOURCE(type) || *type != L'\0'); }

bool ReadResource(const wchar_t* name, const wchar_t* type, Bytes& bytes) {
  DWORD size = 0;
  const void* data = LockModuleResource(SkinSource::GetResourceModule(), name, type, &size);
  if (!data) return false;
  const auto* first = static_cast<const unsigned char*>(data);
  bytes.assign(first, first + size);
  return true;
}

// The bytes of a named image: a resource of the given type, or a skin file;
// either way the name as a plain path when that fails.
bool ReadImageBytes(const wchar_t* name, const wchar_t* type, Bytes& bytes) {
  try {
    if (HasType(type) && ReadResource(name, type, bytes)) return true;
    if (IS_INTRESOURCE(name)) return false;
    if (!HasType(type) && ReadSkinFile(name, kMaxImageFileBytes, bytes) == SkinFileStatus::Ok) return true;
    return ReadPlainFile(name, kMaxImageFileBytes, bytes) == SkinFileStatus::Ok;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The bytes of skin image `name` for the set drawn for `setDpi` (not the 1x
// one): that set's file, else the next larger set's; false when no scaled set
// has it. `drawnFor` gets the DPI of the set the file came from.
bool ReadScaledImageBytes(const wchar_t* name, UINT setDpi, Bytes& bytes, UINT& drawnFor) {
  try {
    for (UINT set : kImageSetDpis) {
      if (set < setDpi || set == kBaseDpi) continue;
      if (ReadSkinFile(ImageNameInSet(name, set).c_str(), kMaxImageFileBytes, bytes) == SkinFileStatus::Ok) {
        drawnFor = set;
        return true;
      }
    }
  } catch (const std::bad_alloc&) {
  }
  return false;
}

// `entry`, drawn for a higher DPI than `dpi`, shrunk once to the picture's
// size at `dpi`; it is then drawn for `dpi`. Unchanged when that fails.
void ShrinkToDpi(ImageEntry& entry, UINT dpi) {
  const int width = std::max(1, ScaleByDpi(entry.UnitWidth(), dpi));
  const int height = std::max(1, ScaleByDpi(entry.UnitHeight(), dpi));
  if (width > entry.width || height > entry.height) return;
  BYTE* bits = nullptr;
  Utils::UniqueBitmap bitmap(Render::CreateDib32(nullptr, width, height, false, &bits));
  if (!bitmap || !ShrinkPixels(reinterpret_cast<const DWORD*>(entry.bits), entry.width, entry.height,
                               reinterpret_cast<DWORD*>(bits), width, height)) {
    return;
  }
  entry.bitmap = std::move(bitmap);
  entry.bits = bits;
  entry.width = width;
  entry.height = height;
  entry.dpi = dpi;
}

// A rectangle of skin lengths (1x pixels) in a picture or window of `dpi`.
CUIRect ScaleRect(const CUIRect& rc, UINT dpi) {
  return CUIRect(ScaleByDpi(rc.left, dpi), ScaleByDpi(rc.top, dpi), ScaleByDpi(rc.right, dpi),
                 ScaleByDpi(rc.bottom, dpi));
}

}  // namespace

ImageEntry* CRenderer::LoadImageEntry(const wchar_t* name, const wchar_t* type, DWORD mask, UINT dpi) {
  if (!name || (!IS_INTRESOURCE(name) && *name == L'\0')) return nullptr;
  const UINT setDpi = ImageSetForDpi(dpi);
  UINT drawnFor = kBaseDpi;

  DecodedImage decoded;
  const unsigned char* rgba = nullptr;
  unsigned char colorPixel[4] = {};
  int width = 1, height = 1;
  if (IsColorType(type)) {
    if (IS_INTRESOURCE(name)) return nullptr;
    const DWORD color = AttributeColor(name, false);
    colorPixel[0] = static_cast<unsigned char>(color >> 16);
    colorPixel[1] = static_cast<unsigned char>(color >> 8);
    colorPixel[2] = static_cast<unsigned char>(color);
    colorPixel[3] = static_cast<unsigned char>(color >> 24);
    rgba = colorPixel;
  } else {
    Bytes bytes;
    // Only skin files come in sets; resources and colours are 1x.
    const bool scaled = setDpi != kBaseDpi && !HasType(type) && !IS_INTRESOURCE(name) &&
                        ReadScaledImageBytes(name, setDpi, bytes, drawnFor);
    if (!scaled && !ReadImageBytes(name, type, bytes)) return nullptr;
    if (!DecodeImage(bytes.data(), bytes.size(), decoded)) return nullptr;
    rgba = decoded.pixels.get();
    width = decoded.width;
    height = decoded.height;
  }

  BYTE* bits = nullptr;
  Utils::UniqueBitmap bitmap(Render::CreateDib32(nullptr, width, height, false, &bits));
  if (!bitmap) return nullptr;
  std::unique_ptr<ImageEntry> entry(new (std::nothrow) ImageEntry());
  if (!entry) return nullptr;

  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  DWORD* out = reinterpret_cast<DWORD*>(bits);
  bool hasAlpha = false;
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* in = rgba + i * 4;
    const DWORD alpha = in[3];
    DWORD r = in[0], g = in[1], b = in[2];
    if (alpha != 255) {
      r = r * alpha / 255;
      g = g * alpha / 255;
      b = b * alpha / 255;
      hasAlpha = true;
    }
    DWORD pixel = (alpha << 24) | (r << 16) | (g << 8) | b;
    if (pixel == mask) {
      pixel = 0;
      hasAlpha = true;
    }
    out[i] = pixel;
  }

  entry->bitmap = std::move(bitmap);
  entry->bits = bits;
  entry->width = width;
  entry->height = height;
  entry->hasAlpha = hasAlpha;
  entry->dpi = drawnFor;
  entry->loadedFor = dpi == 0 ? kBaseDpi : dpi;
  // Between two sets the larger one is shrunk here, once, with a filter,
  // rather than by every blend; above the largest set it is enlarged as it
  // is drawn.
  if (dpi != 0 && dpi < drawnFor) ShrinkToDpi(*entry, dpi);
  return entry.release();
}

void CRenderer::ReleaseImageEntry(ImageEntry* entry, bool freeRecord) {
  if (!entry) return;
  if (freeRecord) {
    delete entry;
    return;
  }
  entry->bitmap.Reset();
  entry->bits = nullptr;
  entry->sourceBits.reset();
}

bool CRenderer::DrawImageSpec(HDC dc, IRenderResources* resources, const RECT& item, const RECT& paint,
                              ImageDrawInfo& info) {
  if (!resources) return true;
  const UINT dpi = resources->GetDpi() == 0 ? kBaseDpi : resources->GetDpi();
  if (info.image && info.image->loadedFor != dpi) {
    // Loaded for another DPI than the window's (its DPI changed since): the
    // same picture for this DPI. The record stays alive after its bitmap is
    // released, so its load parameters can still be read.
    const ImageEntry* old = info.image;
    const wchar_t* type = old->resourceType.IsEmpty() ? nullptr : old->resourceType.GetData();
    info.image = resources->GetImageEx(info.imageName, type, old->mask, old->useHsl);
    if (!info.image) return false;
  }
  if (!info.image) {
    if (info.loaded) return false;
    info.loaded = true;
    if (info.drawString.IsEmpty()) return false;
    const ImageAttribute parsed = ParseImageAttribute(info.drawString);
    info.imageName = parsed.name;
    info.dest = parsed.dest;
    info.source = parsed.source;
    info.corners = parsed.corners;
    info.fade = parsed.fade;
    info.hole = parsed.hole;
    info.tiledX = parsed.tiledX;
    info.tiledY = parsed.tiledY;
    info.useHsl = parsed.useHsl;
    if (parsed.name.IsEmpty()) return false;
    const wchar_t* type = parsed.typed && !parsed.resourceType.IsEmpty() ? parsed.resourceType.GetData() : nullptr;
    const ImageEntry* image = resources->GetImageEx(parsed.name, type, parsed.mask, parsed.useHsl);
    if (!image) return false;
    info.image = image;
    if (info.source.IsNull()) info.source = CUIRect(0, 0, image->UnitWidth(), image->UnitHeight());
  }
  resources->ImageDrawn(info.image);
  const int unitWidth = info.image->UnitWidth(), unitHeight = info.image->UnitHeight();
  if (info.source.right > unitWidth) info.source.right = unitWidth;
  if (info.source.bottom > unitHeight) info.source.bottom = unitHeight;
  if (!dc) return true;

  CUIRect dest = item;
  if (!info.dest.IsNull()) {
    const CUIRect offsets = info.destInPixels ? info.dest : ScaleRect(info.dest, dpi);
    dest.left = SatAdd(item.left, offsets.left);
    dest.top = SatAdd(item.top, offsets.top);
    dest.right = SatAdd(item.left, offsets.right);
    if (dest.right > item.right) dest.right = item.right;
    dest.bottom = SatAdd(item.top, offsets.bottom);
    if (dest.bottom > item.bottom) dest.bottom = item.bottom;
  }
  RECT unused = {};
  if (!IntersectRect(&unused, &dest, &item) || !IntersectRect(&unused, &dest, &paint)) return true;
  BitmapDraw draw;
  draw.rc = dest;
  draw.paint = paint;
  // Source and corners are 1x pixels: in the bitmap they scale with the
  // set it was drawn for, in the window with the window's DPI. Where the
  // two differ the bitmap is resized, only ever shrunk up to 192 DPI.
  const UINT imageDpi = info.image->dpi;
  draw.source = ScaleRect(info.source, imageDpi);
  draw.corners = ScaleRect(info.corners, imageDpi);
  if (imageDpi != dpi) {
    draw.destCorners = ScaleRect(info.corners, dpi);
    draw.scaledCorners = true;
    draw.smooth = true;
  }
  draw.hasAlpha = info.image->hasAlpha;
  draw.fade = info.fade;
  draw.hole = info.hole;
  draw.tiledX = info.tiledX;
  draw.tiledY = info.tiledY;
  DrawBitmap(dc, info.image->bitmap.Get(), draw);
  return true;
}

}  // namespace SkinUI
