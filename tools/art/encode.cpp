/*
 * Writes canvases as little-endian DIBs and wraps them in .bmp and .ico files. EncodeBitmap and
 * EncodeIconImage both build on PutHeader and PutRows. BmpFile and IcoFile then read fields back
 * out of finished DIBs, so they rely on the header layout PutHeader writes.
 */
#include "encode.h"

#include <map>

namespace art {
namespace {

void Put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Reads back a little-endian value; only the top byte is widened first, because the lower shifts
// fit in an int.
uint32_t Get32(const Bytes& in, size_t at) {
  return in[at] | (in[at + 1] << 8) | (in[at + 2] << 16) | (static_cast<uint32_t>(in[at + 3]) << 24);
}

// Bytes per row, rounded up to a multiple of four: width 5 gives 16 bytes at 24 bits and 4 bytes
// at 1 bit.
size_t Stride(int width, int bits) { return (static_cast<size_t>(width) * bits + 31) / 32 * 4; }

void PutHeader(Bytes& out, int width, int height, int bits, uint32_t colours, size_t imageBytes) {
  // A 40-byte info header; the height is positive, so rows are stored bottom-up.
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  // One colour plane.
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  Put32(out, 0);  // uncompressed
  Put32(out, static_cast<uint32_t>(imageBytes));
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  // The number of palette entries, 0 for 24-bit; BmpFile reads it back to find where the pixels
  // start.
  Put32(out, colours);
  Put32(out, 0);
}

// Pixel rows bottom-up, each padded with zeros to four bytes.
template <class PutPixel>
void PutRows(Bytes& out, const Canvas& canvas, int bits, PutPixel put) {
  for (int y = canvas.Height() - 1; y >= 0; --y) {
    const size_t start = out.size();
    for (int x = 0; x < canvas.Width(); ++x) put(out, canvas.At(x, y));
    // Resizing pads the row with zero bytes up to the stride.
    out.resize(start + Stride(canvas.Width(), bits), 0);
  }
}

void PutBgr(Bytes& out, Colour c) {
  if (!c.opaque) c = {0, 0, 0, true};
  out.push_back(c.b);
  out.push_back(c.g);
  out.push_back(c.r);
}

// Transparent pixels share the key of black, matching PutBgr writing them as black.
uint32_t Key(Colour c) { return c.opaque ? (c.r << 16) | (c.g << 8) | c.b : 0; }

}  // namespace

bool EncodeBitmap(const Canvas& canvas, int depth, Bytes* dib, std::string* error) {
  dib->clear();
  const int w = canvas.Width(), h = canvas.Height();
  if (depth == 24) {
    PutHeader(*dib, w, h, 24, 0, Stride(w, 24) * h);
    PutRows(*dib, canvas, 24, PutBgr);
    return true;
  }
  if (depth != 8) {
    *error = "depth must be 24 or 8";
    return false;
  }
  // Keyed by 0xRRGGBB, so the palette is sorted by colour and holds each colour once.
  std::map<uint32_t, uint8_t> palette;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) palette.emplace(Key(canvas.At(x, y)), 0);
  if (palette.size() > 256) {
    *error = "more than 256 colours for an 8-bit bitmap";
    return false;
  }
  PutHeader(*dib, w, h, 8, static_cast<uint32_t>(palette.size()), Stride(w, 8) * h);
  uint8_t index = 0;
  for (auto& [rgb, slot] : palette) {
    // Indices follow key order; with at most 256 entries each fits in a byte.
    slot = index++;
    Put32(*dib, rgb);  // blue, green, red, 0
  }
  PutRows(*dib, canvas, 8, [&palette](Bytes& out, Colour c) { out.push_back(palette.at(Key(c))); });
  return true;
}

Bytes EncodeIconImage(const Canvas& canvas) {
  const int w = canvas.Width(), h = canvas.Height();
  Bytes dib;
  // The header height counts both the colour rows and the mask rows, as icon images do, and the
  // image size covers both.
  PutHeader(dib, w, h * 2, 24, 0, (Stride(w, 24) + Stride(w, 1)) * h);
  PutRows(dib, canvas, 24, PutBgr);
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(Stride(w, 1), 0);
    for (int x = 0; x < w; ++x)
      if (!canvas.At(x, y).opaque) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    dib.insert(dib.end(), row.begin(), row.end());
  }
  return dib;
}

Bytes BmpFile(const Bytes& dib) {
  const uint32_t colours = Get32(dib, 32);  // our DIBs always count their palette
  Bytes file{'B', 'M'};
  Put32(file, static_cast<uint32_t>(14 + dib.size()));
  // Two reserved 16-bit fields.
  Put32(file, 0);
  // Pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per palette
  // entry: at 66 for three colours.
  Put32(file, 14 + 40 + colours * 4);
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

Bytes IcoFile(const std::vector<Bytes>& iconImages) {
  Bytes file;
  Put16(file, 0);
  Put16(file, 1);
  Put16(file, static_cast<uint32_t>(iconImages.size()));
  // Image data follows the 6-byte directory header and one 16-byte entry per image: with two
  // images the first starts at 38.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * iconImages.size());
  for (const Bytes& image : iconImages) {
    // Width, height and bit count come from the DIB header at offsets 4, 8 and 14; the height is
    // halved because the DIB counts the mask rows too.
    const uint32_t width = Get32(image, 4), height = Get32(image, 8) / 2;
    file.push_back(static_cast<uint8_t>(width));  // 256 wraps to 0, as the format wants
    file.push_back(static_cast<uint8_t>(height));
    // Colour count and a reserved byte.
    file.push_back(0);
    file.push_back(0);
    Put16(file, 1);
    Put16(file, Get32(image, 14) & 0xFFFF);
    Put32(file, static_cast<uint32_t>(image.size()));
    Put32(file, offset);
    offset += static_cast<uint32_t>(image.size());
  }
  for (const Bytes& image : iconImages) file.insert(file.end(), image.begin(), image.end());
  return file;
}

}  // namespace art
