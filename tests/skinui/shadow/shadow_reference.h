#pragma once
// The installer's shadow setting (size 6, sharpness 10, darkness 20,
// position 1,1) written out the long way, one pixel at a time, to check the
// toolkit's computed shadow against.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ShadowTest {

constexpr int kInstallerSize = 6;
constexpr int kInstallerSharpness = 10;
constexpr int kInstallerDarkness = 20;
constexpr int kInstallerOffset = 1;
// As the skin writes it ("#26003B76") and as the shadow takes it: a COLORREF,
// so red 0x76, green 0x3B, blue 0x00, and 0x26 ignored.
constexpr COLORREF kInstallerColor = 0x26003B76;

// Whether the owner's pixel (x, y) (window coordinates) is inside its shape.
using OwnerShape = std::function<bool(int x, int y)>;

// The shadow of an owner of width x height: (width + 12) x (height + 12)
// premultiplied pixels, rows top-down.
std::vector<uint32_t> InstallerShadowReference(int width, int height, const OwnerShape& inOwner);

// Alpha and colour bytes the way the picture stores them.
uint32_t ReferencePixel(int alpha);

// "" when equal, else how many pixels differ and the first few of them.
std::string DescribeDifferences(const std::vector<uint32_t>& actual, const std::vector<uint32_t>& expected,
                                int width);

}  // namespace ShadowTest
