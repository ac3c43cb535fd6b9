/*
 * Loads screen pictures into Shot, packed RGB rows, from PNG files through libpng's simplified API
 * or from X window dumps decoded here. It then compares them with what the GDI layer draws now: a
 * resource bitmap block by block, or a text rendered into a memory DC and searched for across a
 * region of the shot. Each rendering helper makes its own memory DC and bitmap and restores and
 * deletes them before it returns, so calls share no state.
 */
#include "screenshot.h"

#include <ce/resources.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <bit>
#include <fstream>
#include <iterator>

namespace screenshot {

COLORREF Shot::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
  // The index is computed in size_t so a large picture cannot overflow int: at width 4, point (1,
  // 2) starts at byte (2 × 4 + 1) × 3 = 27.
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return RGB(p[0], p[1], p[2]);
}

Shot Read(const std::string& hostPath) {
  Shot shot;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, hostPath.c_str())) return shot;
  // Set after the header is read, so libpng converts whatever the file holds to three bytes a
  // pixel; the row stride of 0 below means rows packed with no padding.
  image.format = PNG_FORMAT_RGB;
  shot.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr)) {
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
  } else {
    // Clearing the pixels while width stays 0 keeps a failed read Empty.
    shot.rgb.clear();
  }
  png_image_free(&image);
  return shot;
}

namespace {

// The fields of an X window dump's header, each a big-endian 32-bit number.
enum XwdField {
  // Each enumerator is the index of its 32-bit word; 25 words, 100 bytes, are read as the header.
  kHeaderSize, kFileVersion, kPixmapFormat, kPixmapDepth, kPixmapWidth, kPixmapHeight, kXOffset, kByteOrder,
  kBitmapUnit, kBitmapBitOrder, kBitmapPad, kBitsPerPixel, kBytesPerLine, kVisualClass, kRedMask, kGreenMask,
  kBlueMask, kBitsPerRgb, kColormapEntries, kColourCount, kXwdFields = 25
};
// The accepted file version, pixmap format and visual classes, and the size of one colormap entry,
// which the pixel data follows.
constexpr uint32_t kXwdVersion = 7, kZPixmap = 2, kTrueColour = 4, kDirectColour = 5, kColourEntryBytes = 12;

uint32_t BigEndian(const std::vector<uint8_t>& bytes, size_t at) {
  // The caller makes sure four bytes exist at `at`: bytes 00 00 01 00 give 256.
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The 8-bit value of the channel under `mask` in `pixel`.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  // A zero mask is answered before countr_zero, which would give 32, a shift as wide as the type.
  // Otherwise the channel is scaled to 8 bits: mask 0xF800 on pixel 0xFFFF gives 31, shifted left
  // by 3 to 248; a 10-bit channel is shifted right by 2.
  if (mask == 0) return 0;
  const uint32_t value = (pixel & mask) >> std::countr_zero(mask);
  const int bits = std::popcount(mask);
  return static_cast<uint8_t>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
}

}  // namespace

Shot ReadXwd(const std::string& hostPath) {
  std::ifstream file(hostPath, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // A file too short for the header gives an empty Shot.
  if (bytes.size() < kXwdFields * 4) return {};
  std::array<uint32_t, kXwdFields> header{};
  for (size_t i = 0; i < header.size(); ++i) header[i] = BigEndian(bytes, i * 4);
  const uint32_t bitsPerPixel = header[kBitsPerPixel];
  const uint64_t width = header[kPixmapWidth], height = header[kPixmapHeight], stride = header[kBytesPerLine];
  // The pixels follow the header and the colormap; the sums are taken in 64 bits so no product
  // wraps before the bounds checks.
  const uint64_t start = uint64_t{header[kHeaderSize]} + uint64_t{header[kColourCount]} * kColourEntryBytes;
  // Anything this reader does not decode is refused, and the last two checks make sure each row
  // holds its pixels and every row lies inside the file, so the loop below never reads past the
  // bytes.
  if (header[kFileVersion] != kXwdVersion || header[kPixmapFormat] != kZPixmap ||
      (header[kVisualClass] != kTrueColour && header[kVisualClass] != kDirectColour) ||
      (bitsPerPixel != 24 && bitsPerPixel != 32) || width == 0 || width > 1 << 15 || height > 1 << 15 ||
      stride < width * bitsPerPixel / 8 || start + stride * height > bytes.size())
    return {};
  const size_t pixelBytes = bitsPerPixel / 8;
  Shot shot;
  shot.width = static_cast<int>(width);
  shot.height = static_cast<int>(height);
  shot.rgb.reserve(width * height * 3);
  // Byte order 0 means least significant byte first: at 32 bits, bytes 56 34 12 00 make
  // 0x00123456, and in the other order 0x56341200.
  const bool mostSignificantFirst = header[kByteOrder] != 0;
  for (uint64_t y = 0; y < height; ++y) {
    for (uint64_t x = 0; x < width; ++x) {
      const size_t at = start + y * stride + x * pixelBytes;
      uint32_t pixel = 0;
      for (size_t i = 0; i < pixelBytes; ++i) {
        const uint32_t byte = bytes[at + i];
        pixel |= mostSignificantFirst ? byte << (8 * (pixelBytes - 1 - i)) : byte << (8 * i);
      }
      shot.rgb.push_back(Channel(pixel, header[kRedMask]));
      shot.rgb.push_back(Channel(pixel, header[kGreenMask]));
      shot.rgb.push_back(Channel(pixel, header[kBlueMask]));
    }
  }
  return shot;
}

// The bitmap is selected into the DC so that Picture::At can read it with GetPixel.
Picture::Picture(WORD id) : bitmap_(LoadBitmapW(nullptr, MAKEINTRESOURCEW(id))), dc_(CreateCompatibleDC(nullptr)) {
  SelectObject(dc_, bitmap_);
}

Picture::~Picture() {
  // The DC is deleted first, letting go of the bitmap it holds, so the bitmap can then be deleted.
  DeleteDC(dc_);
  DeleteObject(bitmap_);
}

bool SameBlock(const Shot& shot, int x, int y, const Picture& picture, int px, int py, int w, int h) {
  // Stops at the first pixel that differs.
  for (int dy = 0; dy < h; ++dy)
    for (int dx = 0; dx < w; ++dx)
      if (shot.At(x + dx, y + dy) != picture.At(px + dx, py + dy)) return false;
  return true;
}

bool ShowsTextStart(const Shot& shot, std::u16string_view text, const TextLook& look, const RECT& band, int columns) {
  // No font is selected, so the text is measured and drawn in the new DC's default font; the
  // bitmap is two pixels wider than the text and as tall as the band.
  HDC dc = CreateCompatibleDC(nullptr);
  SIZE extent{};
  GetTextExtentExPointW(dc, text.data(), static_cast<int>(text.size()), 0, nullptr, nullptr, &extent);
  const int height = band.bottom - band.top;
  HBITMAP bitmap = CreateCompatibleBitmap(dc, extent.cx + 2, height);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  RECT whole{0, 0, extent.cx + 2, height};
  HBRUSH paper = CreateSolidBrush(look.paper);
  FillRect(dc, &whole, paper);
  DeleteObject(paper);
  SetBkColor(dc, look.paper);
  SetTextColor(dc, look.ink);
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &whole, DT_SINGLELINE);

  // Only places with room for `wanted` columns are tried, and at each place the comparison takes
  // as much of the text as the band holds: text 50 wide, columns 20 and a band from 0 to 60 try
  // lefts 0 to 40, and at left 30 compare 30 columns.
  const int wanted = std::min(columns, static_cast<int>(extent.cx));
  bool found = false;
  // The search ends at the first place where every compared pixel matches.
  for (int left = band.left; left + wanted <= band.right && !found; ++left) {
    const int shown = std::min(static_cast<int>(extent.cx), static_cast<int>(band.right) - left);
    found = true;
    for (int y = 0; y < height && found; ++y)
      for (int x = 0; x < shown && found; ++x) found = shot.At(left + x, band.top + y) == GetPixel(dc, x, y);
  }
  // The earlier bitmap is put back before the new one is deleted.
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return found;
}

int WholeTextPlaces(const Shot& shot, std::u16string_view text, HFONT font, const RECT& area) {
  // The text in black on white: its fully covered pixels, and the untouched ones inside the
  // box those span (outside it a cell's paper may meet the control's edge).
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previousFont = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &extent);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, extent.cx, extent.cy);
  const HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
  RECT whole{0, 0, extent.cx, extent.cy};
  FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &whole, DT_SINGLELINE | DT_NOPREFIX);
  std::vector<POINT> ink, paper;
  // The box starts inverted so the first ink pixel sets all four sides; only pixels that are
  // exactly black count as ink and only exactly white ones as paper, so anti-aliased greys belong
  // to neither and are never compared.
  RECT box{extent.cx, extent.cy, 0, 0};
  for (int y = 0; y < extent.cy; ++y)
    for (int x = 0; x < extent.cx; ++x)
      if (GetPixel(dc, x, y) == RGB(0, 0, 0)) {
        ink.push_back({x, y});
        box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
               std::max<LONG>(box.bottom, y + 1)};
      }
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (GetPixel(dc, x, y) == RGB(255, 255, 255)) paper.push_back({x, y});
  SelectObject(dc, previousBitmap);
  SelectObject(dc, previousFont);
  DeleteObject(bitmap);
  DeleteDC(dc);
  // Without ink or paper pixels there are no two colours to tell apart, so no place counts.
  if (ink.empty() || paper.empty()) return 0;

  const auto same = [&](const std::vector<POINT>& points, int left, int top, COLORREF colour) {
    return std::all_of(points.begin(), points.end(),
                       [&](POINT p) { return shot.At(left + p.x, top + p.y) == colour; });
  };
  int places = 0;
  for (int top = area.top; top + extent.cy <= area.bottom; ++top)
    for (int left = area.left; left + extent.cx <= area.right; ++left) {
      // Each place takes its ink and paper colours from the first point of each list; these must
      // differ, so a plain region in one colour is not counted.
      const COLORREF inkColour = shot.At(left + ink[0].x, top + ink[0].y);
      const COLORREF paperColour = shot.At(left + paper[0].x, top + paper[0].y);
      if (inkColour != paperColour && same(ink, left, top, inkColour) && same(paper, left, top, paperColour)) ++places;
    }
  return places;
}

}  // namespace screenshot
