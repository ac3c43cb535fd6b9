// Device contexts, bitmaps, brushes, fonts as objects: creation, selection, deletion and
// the DC's colour state.
#include <array>
#include <cstring>
#include <mutex>

#include "gdi/objects.h"

namespace ce::gdi {
namespace {

// The table's HANDLE is cast to the GDI handle type the caller wants.
template <class H>
H Insert(std::shared_ptr<kernel::Object> object) {
  return reinterpret_cast<H>(kernel::Insert(std::move(object)));
}

// All other fields are zero: the empty face name resolves to the Japanese gothic, height 0 gives
// the 12-pixel default, and the pitch is not fixed.
LOGFONTW SystemLogFont() {
  LOGFONTW font{};
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = SHIFTJIS_CHARSET;
  return font;
}

// Stock objects live as long as the process; their handles never go stale.
struct StockObjects {
  // Indexed by stock-object number; numbers given no object here stay null, so GetStockObject
  // answers null for them.
  std::array<HGDIOBJ, DEFAULT_GUI_FONT + 1> handles{};
  HBITMAP defaultBitmap = nullptr;

  StockObjects() {
    const auto add = [this](int index, std::shared_ptr<GdiObject> object) {
      // The flag makes DeleteObject answer TRUE without removing the handle.
      object->stock = true;
      handles[static_cast<size_t>(index)] = Insert<HGDIOBJ>(std::move(object));
    };
    add(WHITE_BRUSH, std::make_shared<Brush>(RGB(255, 255, 255)));
    add(LTGRAY_BRUSH, std::make_shared<Brush>(RGB(192, 192, 192)));
    add(GRAY_BRUSH, std::make_shared<Brush>(RGB(128, 128, 128)));
    add(DKGRAY_BRUSH, std::make_shared<Brush>(RGB(64, 64, 64)));
    add(BLACK_BRUSH, std::make_shared<Brush>(RGB(0, 0, 0)));
    add(NULL_BRUSH, std::make_shared<Brush>(RGB(0, 0, 0), true));
    add(SYSTEM_FONT, std::make_shared<Font>(SystemLogFont()));
    add(DEFAULT_GUI_FONT, std::make_shared<Font>(SystemLogFont()));
    // A new memory DC draws on a 1 × 1 bitmap until one is selected, as on the device.
    auto bitmap = std::make_shared<Bitmap>(Surface::Create(1, 1));
    bitmap->stock = true;
    defaultBitmap = Insert<HBITMAP>(std::move(bitmap));
  }
};

const StockObjects& Stock() {
  // Built on first use; the static's initialisation runs once even with several threads.
  static const StockObjects stock;
  return stock;
}

HGDIOBJ StockHandle(int index) {
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  return Stock().handles[static_cast<size_t>(index)];
}

std::shared_ptr<DeviceContext> FindDC(HDC dc) { return Find<DeviceContext>(dc); }

template <class T>
T Swap(T& field, T value) {
  T old = field;
  field = value;
  return old;
}

}  // namespace

std::mutex& DrawingLock() {
  static std::mutex lock;
  return lock;
}

// No lock is taken: the new DC is reachable by no other thread until Insert gives out its handle.
HDC NewDC(std::shared_ptr<Surface> surface, POINT origin, RECT clip, bool memory) {
  const StockObjects& stock = Stock();
  auto dc = std::make_shared<DeviceContext>();
  dc->memory = memory;
  // A memory DC ignores surface, origin and clip and starts on the stock 1 × 1 bitmap, with the
  // whole bitmap as its clip.
  if (memory) {
    dc->bitmapHandle = stock.defaultBitmap;
    dc->bitmap = Find<Bitmap>(stock.defaultBitmap);
    surface = dc->bitmap->surface;
    clip = surface->Bounds();
  }
  dc->surface = std::move(surface);
  dc->origin = origin;
  // Clipping to the surface bounds keeps every later drawing inside the pixels.
  dc->clip = Intersect(clip, dc->surface->Bounds());
  dc->brushHandle = stock.handles[WHITE_BRUSH];
  dc->brush = Find<Brush>(dc->brushHandle);
  dc->fontHandle = stock.handles[SYSTEM_FONT];
  dc->font = Find<Font>(dc->fontHandle);
  return Insert<HDC>(std::move(dc));
}

HBITMAP NewBitmap(std::shared_ptr<Surface> surface) {
  if (!surface) return nullptr;
  return Insert<HBITMAP>(std::make_shared<Bitmap>(std::move(surface)));
}

HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, RECT clip) {
  if (!surface) return nullptr;
  // The first window DC opens the system font's face: the font search takes milliseconds,
  // which the program's first text (a song's title, drawn as playback starts) should not wait.
  static std::once_flag systemFont;
  // Face must be opened under the drawing lock; afterwards the resolved file and the system face
  // are already cached.
  std::call_once(systemFont, [] {
    std::lock_guard guard(DrawingLock());
    Find<Font>(StockHandle(SYSTEM_FONT))->Face();
  });
  return NewDC(std::move(surface), origin, clip, false);
}

bool SetSurfaceView(HDC dc, std::shared_ptr<Surface> surface, POINT origin, RECT clip) {
  auto context = FindDC(dc);
  // Memory DCs follow their selected bitmap, so they cannot be aimed here.
  if (!context || context->memory || !surface) return false;
  std::lock_guard guard(DrawingLock());
  // The clip is taken from surface before surface is moved into the DC; in the other order it
  // would read a moved-from pointer.
  context->clip = Intersect(clip, surface->Bounds());
  context->surface = std::move(surface);
  context->origin = origin;
  context->drawn = RECT{0, 0, 0, 0};
  return true;
}

RECT DrawnArea(HDC dc) {
  auto context = FindDC(dc);
  if (!context) return RECT{0, 0, 0, 0};
  std::lock_guard guard(DrawingLock());
  return context->drawn;
}

HBITMAP CreateBitmapFromSurface(std::shared_ptr<Surface> surface) { return NewBitmap(std::move(surface)); }

std::shared_ptr<Surface> SurfaceOf(HBITMAP bitmap) {
  auto object = Find<Bitmap>(bitmap);
  return object ? object->surface : nullptr;
}

}  // namespace ce::gdi

using namespace ce::gdi;

HDC CreateCompatibleDC(HDC dc) {
  // Null asks for a DC compatible with the screen, which is what every DC is here.
  if (dc && !FindDC(dc)) return nullptr;
  return NewDC(nullptr, POINT{0, 0}, RECT{}, true);
}

// FindDC comes first, so a bitmap or brush handle passed here is refused rather than removed.
BOOL DeleteDC(HDC dc) { return FindDC(dc) && ce::kernel::Remove(AsHandle(dc)) ? TRUE : FALSE; }

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (!FindDC(dc)) return nullptr;
  return NewBitmap(Surface::Create(width, height));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  // The top byte is cleared, so only the RGB part is kept; SetBkColor and SetTextColor do the
  // same.
  return Insert<HBRUSH>(std::make_shared<Brush>(color & 0x00FFFFFF));
}

HGDIOBJ GetStockObject(int object) { return StockHandle(object); }

// Tried as bitmap, then brush, then font. A bitmap goes only into a memory DC and resets origin to
// (0, 0) and clip to the whole bitmap. The answer is the handle previously selected, or null for a
// bad DC or object.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  auto context = FindDC(dc);
  if (!context) return nullptr;
  std::lock_guard guard(DrawingLock());
  if (auto bitmap = Find<Bitmap>(object)) {
    if (!context->memory) return nullptr;
    context->surface = bitmap->surface;
    context->clip = bitmap->surface->Bounds();
    context->origin = POINT{0, 0};
    // The DC's own reference keeps the bitmap alive if its handle is later deleted.
    context->bitmap = std::move(bitmap);
    return Swap(context->bitmapHandle, object);
  }
  if (auto brush = Find<Brush>(object)) {
    context->brush = std::move(brush);
    return Swap(context->brushHandle, object);
  }
  if (auto font = Find<Font>(object)) {
    context->font = std::move(font);
    return Swap(context->fontHandle, object);
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  auto found = Find<GdiObject>(object);
  if (!found) return FALSE;
  // Stock objects report success but keep their handles.
  if (found->stock) return TRUE;
  // A DC that still has the object selected keeps its own reference.
  return ce::kernel::Remove(AsHandle(object)) ? TRUE : FALSE;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  // A null buffer asks for the size; a buffer smaller than the structure gets 0 and nothing is
  // copied.
  const auto fill = [&](const auto& value) -> int {
    constexpr int needed = static_cast<int>(sizeof(value));
    if (!buffer) return needed;
    if (size < needed) return 0;
    std::memcpy(buffer, &value, sizeof(value));
    return needed;
  };
  if (auto bitmap = Find<Bitmap>(object)) {
    const Surface& s = *bitmap->surface;
    // Every surface is described as one plane of 24 bits per pixel, with no bits pointer.
    const BITMAP info{0, s.Width(), s.Height(), static_cast<LONG>(s.Stride()), 1, 24, nullptr};
    return fill(info);
  }
  if (auto brush = Find<Brush>(object)) {
    const LOGBRUSH info{brush->null ? UINT{BS_NULL} : UINT{BS_SOLID}, brush->color, 0};
    return fill(info);
  }
  if (auto font = Find<Font>(object)) return fill(font->logFont);
  return 0;
}

// Colour and mode setters answer the previous value, or CLR_INVALID / 0 for a bad DC.
template <class T, class Field>
static T Exchange(HDC dc, Field field, T value, T failed) {
  // Field is a pointer to a DeviceContext member, swapped under the drawing lock.
  auto context = FindDC(dc);
  if (!context) return failed;
  std::lock_guard guard(DrawingLock());
  return Swap((*context).*field, value);
}

template <class T, class Field>
static T Read(HDC dc, Field field, T failed) {
  auto context = FindDC(dc);
  if (!context) return failed;
  std::lock_guard guard(DrawingLock());
  return (*context).*field;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  return Exchange(dc, &DeviceContext::bkColor, COLORREF{color & 0x00FFFFFF}, COLORREF{CLR_INVALID});
}
COLORREF GetBkColor(HDC dc) { return Read(dc, &DeviceContext::bkColor, COLORREF{CLR_INVALID}); }
COLORREF SetTextColor(HDC dc, COLORREF color) {
  return Exchange(dc, &DeviceContext::textColor, COLORREF{color & 0x00FFFFFF}, COLORREF{CLR_INVALID});
}
COLORREF GetTextColor(HDC dc) { return Read(dc, &DeviceContext::textColor, COLORREF{CLR_INVALID}); }
int SetBkMode(HDC dc, int mode) {
  // Any mode besides the two is refused with 0 and the DC is left unchanged, the same answer as
  // for a bad DC.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return Exchange(dc, &DeviceContext::bkMode, mode, 0);
}
int GetBkMode(HDC dc) { return Read(dc, &DeviceContext::bkMode, 0); }
