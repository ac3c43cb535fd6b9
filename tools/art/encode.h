// Pictures as device-independent bitmaps (the form resources store), and as .bmp and .ico
// files for looking at them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

namespace art {

using Bytes = std::vector<uint8_t>;

// A 24-bit DIB, or with depth 8 a DIB with a palette of the picture's colours (at most 256).
// Transparent pixels are stored black.
bool EncodeBitmap(const Canvas& canvas, int depth, Bytes* dib, std::string* error);
// An icon image: 24-bit colour rows, then the 1-bit mask (1 = transparent, colour black).
Bytes EncodeIconImage(const Canvas& canvas);

// File forms: a .bmp holding one DIB, an .ico holding icon images.
Bytes BmpFile(const Bytes& dib);
Bytes IcoFile(const std::vector<Bytes>& iconImages);

}  // namespace art
