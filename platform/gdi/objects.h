// The GDI objects behind HDC, HBITMAP, HBRUSH and HFONT, kept in the kernel's handle
// table so that a stale or foreign handle is refused. All drawing state is read and
// written under one drawing lock, which makes each call whole across threads.
#pragma once
#include <algorithm>
#include <memory>

#include "gdi/fonts.h"
#include "gdi/gdi.h"
#include "kernel/handles.h"

namespace ce::gdi {

class GdiObject : public kernel::Object {
 public:
  bool stock = false;  // stock objects are never deleted
};

class Bitmap : public GdiObject {
 public:
  explicit Bitmap(std::shared_ptr<Surface> s) : surface(std::move(s)) {}
  std::shared_ptr<Surface> surface;
};

class Brush : public GdiObject {
 public:
  explicit Brush(COLORREF c, bool hollow = false) : color(c), null(hollow) {}
  COLORREF color;
  bool null;
};

class Font : public GdiObject {
 public:
  explicit Font(const LOGFONTW& l) : logFont(l) {}
  LOGFONTW logFont;
  // Opened at first use, under the drawing lock; null when no font is installed.
  FontFace* Face() {
    if (!face_) face_ = OpenFont(logFont);
    return face_.get();
  }

 private:
  std::shared_ptr<FontFace> face_;
};

// A DC draws on a surface: a memory DC on its selected bitmap, a window's DC on the
// window's backing surface, where logical (0, 0) lies at `origin` and drawing stays in `clip`.
class DeviceContext : public kernel::Object {
 public:
  std::shared_ptr<Surface> surface;
  POINT origin{0, 0};
  RECT clip{0, 0, 0, 0};  // surface pixels
  bool memory = true;
  std::shared_ptr<Bitmap> bitmap;
  HGDIOBJ bitmapHandle = nullptr;
  std::shared_ptr<Brush> brush;
  HGDIOBJ brushHandle = nullptr;
  std::shared_ptr<Font> font;
  HGDIOBJ fontHandle = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  RECT drawn{0, 0, 0, 0};  // a window DC: the part of the surface drawn on since it was aimed

  // A logical rectangle or point in surface pixels, not yet clipped.
  RECT ToSurface(const RECT& r) const {
    return {Coordinate(0LL + r.left + origin.x), Coordinate(0LL + r.top + origin.y),
            Coordinate(0LL + r.right + origin.x), Coordinate(0LL + r.bottom + origin.y)};
  }
  POINT ToSurface(long long x, long long y) const { return {Coordinate(x + origin.x), Coordinate(y + origin.y)}; }
  bool InClip(POINT p) const { return p.x >= clip.left && p.x < clip.right && p.y >= clip.top && p.y < clip.bottom; }
  // Drawing lock held. Tells the screen which part of a window's pixels changed.
  void Drew(const RECT& area) {
    if (memory || IsEmpty(area)) return;
    surface->MarkDirty(area);
    drawn = IsEmpty(drawn) ? area : RECT{std::min(drawn.left, area.left), std::min(drawn.top, area.top),
                                         std::max(drawn.right, area.right), std::max(drawn.bottom, area.bottom)};
  }
};

// Any GDI handle as the kernel table's handle.
inline HANDLE AsHandle(const void* handle) { return static_cast<HANDLE>(const_cast<void*>(handle)); }

template <class T>
std::shared_ptr<T> Find(const void* handle) {
  return kernel::LookupAs<T>(AsHandle(handle));
}

// A new DC with the default objects selected, drawing on `surface`.
HDC NewDC(std::shared_ptr<Surface> surface, POINT origin, RECT clip, bool memory);
HBITMAP NewBitmap(std::shared_ptr<Surface> surface);

}  // namespace ce::gdi
