// Device-independent bitmaps as resources store them: a 40-byte header, a palette and the
// pixel rows (bottom-up unless the height is negative, each padded to four bytes). Also
// compiled into the resource compiler, so a damaged file is refused at build time by the
// same checks that the loader makes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ce::resources {

constexpr size_t kDibHeaderSize = 40;

struct DibImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> colour;  // 0xRRGGBB, rows from the top
  std::vector<uint8_t> mask;     // icons only: 1 where the icon is transparent
  int bitCount = 0;
  size_t bitsOffset = 0;  // where the pixel rows start, past the header and palette
};

// Reads a DIB of 1, 4, 8 (palette) or 24 bits per pixel. An icon image counts its colour
// and mask rows together in the header's height, and a 1-bit mask follows the colour rows.
// Every size and offset is checked against `size`; false for anything damaged.
bool DecodeDib(const uint8_t* data, size_t size, bool icon, DibImage* image);

// Bytes in one stored row of `width` pixels at `bitCount` bits.
size_t DibStride(int width, int bitCount);

}  // namespace ce::resources
