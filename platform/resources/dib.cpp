/*
 * Decodes an uncompressed DIB into top-down 0xRRGGBB pixels, plus a one-bit mask for icons.
 * DecodeDib derives the palette, pixel-row and mask offsets one after another in 64-bit
 * arithmetic. It writes nothing into image until the last offset fits within size.
 */
#include "resources/dib.h"

#include <cstring>

namespace ce::resources {
namespace {

constexpr int kMaxSide = 8192;

uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The palette index of pixel x in a row of 1, 4 or 8 bits per pixel.
unsigned IndexAt(const uint8_t* row, int x, int bitCount) {
  // Pixels sit in the high bits first. At 4 bits, x = 3 is bit 12, which is the low nibble of byte
  // 1 with shift 0.
  const size_t bit = static_cast<size_t>(x) * bitCount;
  const unsigned byte = row[bit / 8];
  const unsigned shift = 8 - bitCount - bit % 8;
  return (byte >> shift) & ((1u << bitCount) - 1);
}

}  // namespace

// Bits are rounded up to whole 32-bit words: 5 pixels at 4 bits is 20 bits, one word, 4 bytes.
size_t DibStride(int width, int bitCount) { return (static_cast<size_t>(width) * bitCount + 31) / 32 * 4; }

bool DecodeDib(const uint8_t* data, size_t size, bool icon, DibImage* image) {
  if (!data || size < kDibHeaderSize) return false;
  const uint32_t headerSize = Read32(data);
  const int32_t width = static_cast<int32_t>(Read32(data + 4));
  int32_t height = static_cast<int32_t>(Read32(data + 8));
  const uint16_t planes = Read16(data + 12);
  const uint16_t bitCount = Read16(data + 14);
  const uint32_t compression = Read32(data + 16);
  const uint32_t colorsUsed = Read32(data + 32);
  if (headerSize < kDibHeaderSize || headerSize > size || planes != 1 || compression != 0) return false;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return false;
  bool topDown = height < 0;
  if (topDown) {
    // Icons must be stored bottom-up, and INT32_MIN has no positive counterpart.
    if (icon || height == INT32_MIN) return false;
    height = -height;
  }
  if (icon) {
    // An icon's height counts both colour and mask rows, so 64 means 32 of each.
    if (height % 2 != 0) return false;
    height /= 2;
  }
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;

  const uint64_t paletteMax = bitCount <= 8 ? (1u << bitCount) : 256;
  // A zero colour count means the full palette at 8 bits or fewer. At 24 bits, any declared
  // entries are only skipped over.
  const uint64_t paletteCount = colorsUsed != 0 ? colorsUsed : (bitCount <= 8 ? paletteMax : 0);
  if (paletteCount > paletteMax) return false;
  const uint64_t stride = DibStride(width, bitCount);
  const uint64_t maskStride = DibStride(width, 1);
  const uint64_t paletteOffset = headerSize;
  const uint64_t bitsOffset = paletteOffset + paletteCount * 4;
  // For a 32×32 4-bit icon with a 40-byte header: the palette takes 64 bytes, so the bits start at
  // 104. Sixteen-byte rows put the mask at 616, and 4-byte mask rows end at 744.
  const uint64_t maskOffset = bitsOffset + stride * height;
  const uint64_t end = maskOffset + (icon ? maskStride * height : 0);
  if (end > size) return false;

  uint32_t palette[256] = {};
  for (uint64_t i = 0; i < paletteCount && bitCount <= 8; ++i) {
    const uint8_t* p = data + paletteOffset + i * 4;
    palette[i] = (p[2] << 16) | (p[1] << 8) | p[0];
  }

  image->width = width;
  image->height = height;
  image->bitCount = bitCount;
  image->bitsOffset = static_cast<size_t>(bitsOffset);
  image->colour.assign(static_cast<size_t>(width) * height, 0);
  image->mask.assign(icon ? static_cast<size_t>(width) * height : 0, 0);
  for (int y = 0; y < height; ++y) {
    // Bottom-up data stores the lowest row first, so output row y reads stored row height - 1 - y.
    // Mask rows follow the same order.
    const int stored = topDown ? y : height - 1 - y;
    const uint8_t* row = data + bitsOffset + stride * stored;
    uint32_t* out = &image->colour[static_cast<size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      if (bitCount == 24) {
        const uint8_t* p = row + static_cast<size_t>(x) * 3;
        out[x] = (p[2] << 16) | (p[1] << 8) | p[0];
      } else {
        out[x] = palette[IndexAt(row, x, bitCount)];  // indices past the palette read black
      }
    }
    if (icon) {
      const uint8_t* maskRow = data + maskOffset + maskStride * stored;
      for (int x = 0; x < width; ++x) image->mask[static_cast<size_t>(y) * width + x] = IndexAt(maskRow, x, 1);
    }
  }
  return true;
}

}  // namespace ce::resources
