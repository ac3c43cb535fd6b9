// The drawing service as the rest of the layer sees it: 24-bit surfaces, DCs that draw on
// a window's backing surface, bitmaps made from loaded pixels, and PNG output.
#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "ce/gdi.h"
#include "gdi/surface.h"

namespace ce::gdi {

// Every drawing call holds this lock for its whole length; hold it too while reading or
// replacing pixels of a surface that DCs draw on (presenting a window, for example).
std::mutex& DrawingLock();

// A DC on `surface` whose logical (0, 0) lies at `origin` and whose drawing stays inside
// `clip` (surface pixels). Bitmaps cannot be selected into it. DeleteDC releases it.
HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, RECT clip);
// Points an existing surface DC at a new place (window moved, resized, or painting
// limited to an update rectangle).
bool SetSurfaceView(HDC dc, std::shared_ptr<Surface> surface, POINT origin, RECT clip);
// The part of the surface a surface DC has drawn on since it was made or last aimed: one
// merged rectangle in surface pixels, empty when it drew nothing.
RECT DrawnArea(HDC dc);

// A bitmap handle over pixels made elsewhere (loaded resources), and the pixels behind one.
HBITMAP CreateBitmapFromSurface(std::shared_ptr<Surface> surface);
std::shared_ptr<Surface> SurfaceOf(HBITMAP bitmap);

bool WritePng(const Surface& surface, const std::string& hostPath);

}  // namespace ce::gdi
