// Pixel drawing through a DC: BitBlt, FillRect, SetPixel and GetPixel, each clipped to
// the DC and done whole under the drawing lock.
#include "gdi/objects.h"

using namespace ce::gdi;

// The truth-table byte sits in bits 16 to 23 of the raster-op code. The source DC is looked up
// only when the operation reads a source, so pattern-only operations accept any source handle.
// Handles are checked before the size, so a bad handle fails even for an empty size.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
  const auto rop3 = static_cast<uint8_t>(rop >> 16);
  auto to = Find<DeviceContext>(dest);
  if (!to) return FALSE;
  std::shared_ptr<DeviceContext> from;
  if (UsesSource(rop3)) {
    from = Find<DeviceContext>(source);
    if (!from) return FALSE;
  }
  if (width <= 0 || height <= 0) return TRUE;
  std::lock_guard guard(DrawingLock());
  if (UsesPattern(rop3) && to->brush->null) return TRUE;  // a hollow brush paints nothing
  const POINT at = to->ToSurface(x, y);
  // The destination is clipped to its own clip and then to the part whose source lies inside the
  // source DC's clip. Example: at (10,10) reading from (0,0) gives shift (-10,-10), and a source
  // clip {0,0,50,50} becomes {10,10,60,60} in destination pixels.
  RECT area = Intersect(Span(at.x, at.y, width, height), to->clip);
  // Offset from a destination pixel to its source pixel, both in surface pixels.
  POINT shift{0, 0};
  if (from) {
    const POINT read = from->ToSurface(sourceX, sourceY);
    // Adding to 0LL widens the operands before subtracting, so the difference cannot overflow
    // before Coordinate clamps it.
    shift = {Coordinate(0LL + read.x - at.x), Coordinate(0LL + read.y - at.y)};
    const RECT readable = from->clip;
    area = Intersect(area, RECT{readable.left - shift.x, readable.top - shift.y, readable.right - shift.x,
                                readable.bottom - shift.y});
  }
  if (IsEmpty(area)) return TRUE;
  RasterOp(*to->surface, area, from ? from->surface.get() : nullptr,
           POINT{area.left + shift.x, area.top + shift.y}, to->brush->color, rop3);
  // Only the area actually written is passed on.
  to->Drew(area);
  return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  auto context = Find<DeviceContext>(dc);
  auto paint = Find<Brush>(brush);
  if (!context || !paint || !rect) return 0;
  std::lock_guard guard(DrawingLock());
  if (paint->null) return 1;
  const RECT area = Intersect(context->ToSurface(*rect), context->clip);
  Fill(*context->surface, area, paint->color);
  context->Drew(area);
  return 1;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  auto context = Find<DeviceContext>(dc);
  if (!context) return CLR_INVALID;
  std::lock_guard guard(DrawingLock());
  const POINT p = context->ToSurface(x, y);
  // A point outside the clip answers CLR_INVALID, both here and in GetPixel.
  if (!context->InClip(p)) return CLR_INVALID;
  // The high byte is dropped from both the stored pixel and the returned colour.
  context->surface->SetPixel(p.x, p.y, color & 0x00FFFFFF);
  context->Drew(RECT{p.x, p.y, p.x + 1, p.y + 1});
  return color & 0x00FFFFFF;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  auto context = Find<DeviceContext>(dc);
  if (!context) return CLR_INVALID;
  std::lock_guard guard(DrawingLock());
  const POINT p = context->ToSurface(x, y);
  if (!context->InClip(p)) return CLR_INVALID;
  return context->surface->Pixel(p.x, p.y);
}
