/*
 * Implements the 24-bit surface: capped allocation, pixel access in blue-green-red byte order, a
 * dirty rectangle that drawing widens and the screen takes, and rectangle helpers that clamp
 * coordinates. RasterOp hands a truth-table byte to Apply, which takes a fast path for common
 * codes or evaluates the table byte by byte through EachByte. A copy whose source overlaps its
 * destination in the same surface first goes through a snapshot. Fill builds one row and copies it
 * down. BlendCoverage is the only routine that clips its own rectangle.
 */
#include "gdi/surface.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ce::gdi {
namespace {

constexpr int kMaxSide = 32767;
// A cap of 256 MiB of pixel bytes, which binds long before kMaxSide does for large squares.
constexpr size_t kMaxBytes = size_t{256} << 20;

// Three bytes per pixel, rounded up to a multiple of four: width 5 gives 15 + 3 = 18, and 18 & ~3
// = 16.
size_t StrideFor(int width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }

// Pattern colour as the bytes of one pixel.
struct Pixel3 {
  uint8_t b, g, r;
};
Pixel3 Bytes(COLORREF color) { return {GetBValue(color), GetGValue(color), GetRValue(color)}; }

// Bit i of the table covers the case where pattern is bit 2 of i, source bit 1 and destination bit
// 0; each set bit ORs in the mask where that case holds. Example: 0xCC sets bits 2, 3, 6 and 7,
// all with source 1, which ORs to s.
uint8_t GenericRop(uint8_t rop3, uint8_t p, uint8_t s, uint8_t d) {
  uint8_t result = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((rop3 >> i) & 1)) continue;
    result |= static_cast<uint8_t>(((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d));
  }
  return result;
}

template <class Op>
void EachByte(Surface& dst, const RECT& dest, const Surface* src, POINT from, Pixel3 pattern, Op op) {
  // Indexing by i % 3 gives each byte the pattern byte of its own channel.
  const uint8_t pat[3] = {pattern.b, pattern.g, pattern.r};
  const size_t bytes = static_cast<size_t>(dest.right - dest.left) * 3;
  // With no source, every source byte reads as zero.
  static const uint8_t zeros[3] = {0, 0, 0};
  for (int y = dest.top; y < dest.bottom; ++y) {
    uint8_t* d = dst.Row(y) + static_cast<size_t>(dest.left) * 3;
    const uint8_t* s = src ? src->Row(from.y + (y - dest.top)) + static_cast<size_t>(from.x) * 3 : nullptr;
    for (size_t i = 0; i < bytes; ++i) d[i] = op(pat[i % 3], s ? s[i] : zeros[i % 3], d[i]);
  }
}

void Apply(Surface& dst, const RECT& dest, const Surface* src, POINT from, Pixel3 pattern, uint8_t rop3) {
  using B = uint8_t;
  switch (rop3) {
    // memcpy needs a non-null source; RasterOp keeps src for 0xCC because UsesSource is true for
    // it.
    case 0xCC: {  // source copy: whole rows at once
      const size_t bytes = static_cast<size_t>(dest.right - dest.left) * 3;
      for (int y = dest.top; y < dest.bottom; ++y)
        std::memcpy(dst.Row(y) + static_cast<size_t>(dest.left) * 3,
                    src->Row(from.y + (y - dest.top)) + static_cast<size_t>(from.x) * 3, bytes);
      return;
    }
    case 0x88: return EachByte(dst, dest, src, from, pattern, [](B, B s, B d) { return B(s & d); });
    case 0xEE: return EachByte(dst, dest, src, from, pattern, [](B, B s, B d) { return B(s | d); });
    case 0x66: return EachByte(dst, dest, src, from, pattern, [](B, B s, B d) { return B(s ^ d); });
    case 0x33: return EachByte(dst, dest, src, from, pattern, [](B, B s, B) { return B(~s); });
    case 0x55: return EachByte(dst, dest, src, from, pattern, [](B, B, B d) { return B(~d); });
    case 0x5A: return EachByte(dst, dest, src, from, pattern, [](B p, B, B d) { return B(p ^ d); });
    // These three codes read neither source nor destination, so they become plain fills; 0xF0
    // rebuilds the COLORREF from the pattern bytes.
    case 0x00: return Fill(dst, dest, RGB(0, 0, 0));
    case 0xFF: return Fill(dst, dest, RGB(255, 255, 255));
    case 0xF0: return Fill(dst, dest, RGB(pattern.r, pattern.g, pattern.b));
    default:
      return EachByte(dst, dest, src, from, pattern, [rop3](B p, B s, B d) { return GenericRop(rop3, p, s, d); });
  }
}

bool Overlap(const RECT& a, const RECT& b) { return !IsEmpty(Intersect(a, b)); }

}  // namespace

// stride_ is declared before pixels_, so it is already set when the buffer size is computed from
// it.
Surface::Surface(int width, int height)
    : width_(width), height_(height), stride_(StrideFor(width)), pixels_(stride_ * static_cast<size_t>(height)) {}

std::shared_ptr<Surface> Surface::Create(int width, int height) {
  // Zero sizes pass and give an empty buffer.
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  if (StrideFor(width) * static_cast<size_t>(height) > kMaxBytes) return nullptr;
  try {
    return std::shared_ptr<Surface>(new Surface(width, height));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

COLORREF Surface::Pixel(int x, int y) const {
  const uint8_t* p = Row(y) + static_cast<size_t>(x) * 3;
  // Bytes are stored blue, green, red, so p[2] is red.
  return RGB(p[2], p[1], p[0]);
}

void Surface::SetPixel(int x, int y, COLORREF color) {
  uint8_t* p = Row(y) + static_cast<size_t>(x) * 3;
  p[0] = GetBValue(color);
  p[1] = GetGValue(color);
  p[2] = GetRValue(color);
}

void Surface::MarkDirty(const RECT& area) {
  // An empty area is ignored so it cannot stretch the union toward its corner.
  if (IsEmpty(area)) return;
  if (IsEmpty(dirty_)) {
    dirty_ = area;
    return;
  }
  // The union is a bounding box: {0,0,2,2} and {10,10,12,12} merge to {0,0,12,12}, which includes
  // pixels never drawn.
  dirty_ = {std::min(dirty_.left, area.left), std::min(dirty_.top, area.top), std::max(dirty_.right, area.right),
            std::max(dirty_.bottom, area.bottom)};
}

RECT Surface::TakeDirty() {
  // Marked areas are not clipped when stored, so the result is clipped to the surface here.
  const RECT taken = Intersect(dirty_, Bounds());
  dirty_ = RECT{0, 0, 0, 0};
  return taken;
}

LONG Coordinate(long long value) {
  constexpr long long kFar = 1LL << 30;
  // With both ends at most 2^30, a sum of two coordinates stays inside 32-bit LONG.
  return static_cast<LONG>(std::clamp(value, -kFar, kFar));
}

RECT Span(long long x, long long y, long long width, long long height) {
  // The ends are summed in long long before clamping, so a huge width cannot wrap.
  return {Coordinate(x), Coordinate(y), Coordinate(x + width), Coordinate(y + height)};
}

RECT Intersect(const RECT& a, const RECT& b) {
  // Disjoint rectangles give left > right or top > bottom, which IsEmpty treats as empty.
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// Compares the table bits with source 0 (mask 0x33) against those with source 1 (shifted by two);
// if they match, the result ignores the source. Example: 0xF0 gives 0x30 both ways, so it takes no
// source. UsesPattern does the same with the low and high nibbles.
bool UsesSource(uint8_t rop3) { return (rop3 & 0x33) != ((rop3 >> 2) & 0x33); }
bool UsesPattern(uint8_t rop3) { return (rop3 & 0x0F) != ((rop3 >> 4) & 0x0F); }

void RasterOp(Surface& dst, const RECT& dest, const Surface* src, POINT sourceOrigin, COLORREF pattern, uint8_t rop3) {
  if (IsEmpty(dest)) return;
  // Dropping the source makes EachByte feed zeros, so an unused source surface is never read.
  if (!UsesSource(rop3)) src = nullptr;
  const Pixel3 pat = Bytes(pattern);
  // Only a source in the same surface can be overwritten mid-copy; separate surfaces are read
  // directly.
  if (src == &dst) {
    const LONG w = dest.right - dest.left, h = dest.bottom - dest.top;
    const RECT from{sourceOrigin.x, sourceOrigin.y, sourceOrigin.x + w, sourceOrigin.y + h};
    if (Overlap(from, dest)) {
      // Read the source from a snapshot so that no pixel is read after it was written.
      auto copy = Surface::Create(w, h);
      // If the snapshot cannot be allocated, the destination is left unchanged.
      if (!copy) return;
      // The snapshot is w by h, so its bounds cover exactly the source area.
      Apply(*copy, copy->Bounds(), src, sourceOrigin, pat, 0xCC);
      Apply(dst, dest, copy.get(), POINT{0, 0}, pat, rop3);
      return;
    }
  }
  Apply(dst, dest, src, sourceOrigin, pat, rop3);
}

void Fill(Surface& dst, const RECT& area, COLORREF color) {
  if (IsEmpty(area)) return;
  const Pixel3 c = Bytes(color);
  uint8_t* first = dst.Row(area.top) + static_cast<size_t>(area.left) * 3;
  const size_t bytes = static_cast<size_t>(area.right - area.left) * 3;
  // Only the first row is built pixel by pixel; the rest are copies of it.
  for (size_t i = 0; i < bytes; i += 3) {
    first[i] = c.b;
    first[i + 1] = c.g;
    first[i + 2] = c.r;
  }
  for (int y = area.top + 1; y < area.bottom; ++y)
    std::memcpy(dst.Row(y) + static_cast<size_t>(area.left) * 3, first, bytes);
}

void BlendCoverage(Surface& dst, int x, int y, const uint8_t* coverage, int width, int rows, int pitch,
                   COLORREF color, const RECT& clip) {
  // Unlike Fill, this clips to both `clip` and the surface bounds itself.
  const RECT area = Intersect(Intersect(RECT{x, y, x + width, y + rows}, clip), dst.Bounds());
  if (IsEmpty(area)) return;
  const uint8_t want[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
  for (int row = area.top; row < area.bottom; ++row) {
    // Coverage rows are `pitch` bytes apart, counted from the map's top at y.
    const uint8_t* cov = coverage + static_cast<ptrdiff_t>(row - y) * pitch;
    uint8_t* d = dst.Row(row);
    for (int col = area.left; col < area.right; ++col) {
      const unsigned a = cov[col - x];
      if (a == 0) continue;
      uint8_t* p = d + static_cast<size_t>(col) * 3;
      // Linear mix, rounded: coverage 128 of 255 over 0 gives (0 + 32640 + 127) / 255 = 128.
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * (255 - a) + want[c] * a + 127) / 255);
    }
  }
}

}  // namespace ce::gdi
