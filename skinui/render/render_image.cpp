// Image records: loading a skin image into a premultiplied DIB section, and
// drawing an image attribute through the paint manager's image cache.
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

}  // namespace

ImageEntry* CRenderer::LoadImageEntry(const wchar_t* name, const wchar_t* type, DWORD mask) {
  if (!name || (!IS_INTRESOURCE(name) && *name == L'\0')) return nullptr;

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
    if (!ReadImageBytes(name, type, bytes)) return nullptr;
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
    if (info.source.IsNull()) info.source = CUIRect(0, 0, image->width, image->height);
  }
  if (info.source.right > info.image->width) info.source.right = info.image->width;
  if (info.source.bottom > info.image->height) info.source.bottom = info.image->height;
  if (!dc) return true;

  CUIRect dest = item;
  if (!info.dest.IsNull()) {
    dest.left = SatAdd(item.left, info.dest.left);
    dest.top = SatAdd(item.top, info.dest.top);
    dest.right = SatAdd(item.left, info.dest.right);
    if (dest.right > item.right) dest.right = item.right;
    dest.bottom = SatAdd(item.top, info.dest.bottom);
    if (dest.bottom > item.bottom) dest.bottom = item.bottom;
  }
  RECT unused = {};
  if (!IntersectRect(&unused, &dest, &item) || !IntersectRect(&unused, &dest, &paint)) return true;
  BitmapDraw draw;
  draw.rc = dest;
  draw.paint = paint;
  draw.source = info.source;
  draw.corners = info.corners;
  draw.hasAlpha = info.image->hasAlpha;
  draw.fade = info.fade;
  draw.hole = info.hole;
  draw.tiledX = info.tiledX;
  draw.tiledY = info.tiledY;
  DrawBitmap(dc, info.image->bitmap.Get(), draw);
  return true;
}

}  // namespace SkinUI
