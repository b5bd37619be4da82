#pragma once
// Decoding skin image bytes (PNG, BMP, JPEG, GIF, TGA) into 8-bit RGBA.
#include <cstddef>
#include <memory>

namespace SkinUI {

struct DecodedImage {
  struct Free {
    void operator()(unsigned char* pixels) const;
  };
  std::unique_ptr<unsigned char, Free> pixels;  // red, green, blue, alpha; rows top to bottom
  int width = 0;
  int height = 0;
};

// Images larger than this in either direction are refused: the skin's are a
// few hundred pixels, and a corrupt header must not ask for gigabytes.
constexpr int kMaxImageSide = 16384;

// False (and `out` empty) when the bytes are not an image of a known kind.
bool DecodeImage(const unsigned char* bytes, size_t size, DecodedImage& out);

}  // namespace SkinUI
