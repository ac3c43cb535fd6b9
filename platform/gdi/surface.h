// A 24-bit pixel buffer (blue, green, red bytes per pixel, rows padded to four bytes) and
// the pixel work done on it: raster operations, fills and blending of glyph coverage.
// Rectangles are in the surface's own pixels and already clipped by the caller.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ce/types.h"

namespace ce::gdi {

class Surface {
 public:
  // Answers null for a negative or unreasonably large size or when memory runs out.
  static std::shared_ptr<Surface> Create(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  size_t Stride() const { return stride_; }
  RECT Bounds() const { return {0, 0, width_, height_}; }
  uint8_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * stride_; }
  const uint8_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * stride_; }
  COLORREF Pixel(int x, int y) const;
  void SetPixel(int x, int y, COLORREF color);

  // The part drawn since the screen last took it (drawing lock): one merged rectangle.
  void MarkDirty(const RECT& area);
  RECT TakeDirty();

 private:
  Surface(int width, int height);
  int width_;
  int height_;
  size_t stride_;
  std::vector<uint8_t> pixels_;
  RECT dirty_{0, 0, 0, 0};
};

// Coordinates from callers are brought into ±2^30 so that sums of them cannot overflow;
// anything that far out is off every surface anyway.
LONG Coordinate(long long value);
// The rectangle at (x, y) of the given size.
RECT Span(long long x, long long y, long long width, long long height);

RECT Intersect(const RECT& a, const RECT& b);
bool IsEmpty(const RECT& r);

// Applies the ternary raster operation `rop3` (the truth table byte) to `dest` in `dst`,
// with the source read from `src` at `sourceOrigin` (null when the operation takes no
// source) and a solid pattern colour. A source overlapping the destination in the same
// surface is read as it was before the call.
void RasterOp(Surface& dst, const RECT& dest, const Surface* src, POINT sourceOrigin, COLORREF pattern, uint8_t rop3);
// Whether the operation reads the source or the pattern at all.
bool UsesSource(uint8_t rop3);
bool UsesPattern(uint8_t rop3);

void Fill(Surface& dst, const RECT& area, COLORREF color);

// Blends an 8-bit coverage map (0 = untouched, 255 = full colour) whose top-left pixel
// lands at (x, y), limited to `clip`.
void BlendCoverage(Surface& dst, int x, int y, const uint8_t* coverage, int width, int rows, int pitch,
                   COLORREF color, const RECT& clip);

}  // namespace ce::gdi
