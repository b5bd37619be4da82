/*
 * Decodes skin image bytes already in memory with stb_image, built here with only the PNG, BMP,
 * JPEG, GIF and TGA readers, no file input and sides capped at kMaxImageSide. DecodeImage asks for
 * four channels, so the result is RGBA whatever the source holds, and DecodedImage::Free returns
 * the buffer with stbi_image_free.
 */
#include "skinui/render/image_decode.h"

#include <climits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#define STBI_MAX_DIMENSIONS 16384
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wtype-limits"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace SkinUI {

static_assert(kMaxImageSide == STBI_MAX_DIMENSIONS, "one limit for the decoder and its callers");

void DecodedImage::Free::operator()(unsigned char* pixels) const { stbi_image_free(pixels); }

bool DecodeImage(const unsigned char* bytes, size_t size, DecodedImage& out) {
  out = DecodedImage();
  // The decoder takes the length as int, so larger buffers are refused; `out` was emptied first,
  // so every failure leaves it empty.
  if (!bytes || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
  int width = 0, height = 0, components = 0;
  unsigned char* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &components, 4);
  if (!pixels) return false;
  // Owned before the size check, so resetting `out` below frees the buffer.
  out.pixels.reset(pixels);
  if (width <= 0 || height <= 0) {
    out = DecodedImage();
    return false;
  }
  out.width = width;
  out.height = height;
  return true;
}

}  // namespace SkinUI
