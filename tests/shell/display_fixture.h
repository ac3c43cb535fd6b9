// The main window's two drawing surfaces without a window: a 240 x 177 screen stand-in as
// the window DC and a 240 x 262 back buffer holding the skin, as the main window makes them;
// the glyph strip for comparison; and pixel probes.
#pragma once
#include <ce/platform.h>

#include "shell/main_window.h"

class DisplaySurfaces {
 public:
  static constexpr COLORREF kLcd = RGB(0x00, 0x01, 0x67);

  explicit DisplaySurfaces(MainWindow& window) : window_(window) {
    window.windowDC = Surface(240, 177, LoadBitmapW(nullptr, MAKEINTRESOURCEW(123)), screen_);
    window.backBuffer = Surface(240, 262, LoadBitmapW(nullptr, MAKEINTRESOURCEW(123)), back_);
    glyphs_ = Surface(48, 5, LoadBitmapW(nullptr, MAKEINTRESOURCEW(106)), glyphStrip_);
    skin_ = Surface(240, 262, LoadBitmapW(nullptr, MAKEINTRESOURCEW(123)), skinBitmap_);
  }
  ~DisplaySurfaces() {
    for (HDC dc : {window_.windowDC, window_.backBuffer, glyphs_, skin_}) DeleteDC(dc);
    for (HBITMAP b : {screen_, back_, glyphStrip_, skinBitmap_}) DeleteObject(b);
    window_.windowDC = window_.backBuffer = nullptr;
  }
  DisplaySurfaces(const DisplaySurfaces&) = delete;
  DisplaySurfaces& operator=(const DisplaySurfaces&) = delete;

  // The skin as loaded, untouched by drawing.
  HDC Skin() const { return skin_; }
  HDC Glyphs() const { return glyphs_; }

  // Whether the w x h block at (ax, ay) of `a` equals the one at (bx, by) of `b`.
  static bool SameBlock(HDC a, int ax, int ay, HDC b, int bx, int by, int w, int h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (GetPixel(a, ax + x, ay + y) != GetPixel(b, bx + x, by + y)) return false;
    return true;
  }
  // Whether glyph k of the strip stands at (x, y) on both the back buffer and the screen.
  bool GlyphAt(int x, int y, int k) const {
    return SameBlock(window_.backBuffer, x, y, glyphs_, 3 * k, 0, 3, 5) &&
           SameBlock(window_.windowDC, x, y, glyphs_, 3 * k, 0, 3, 5);
  }
  // Whether every pixel of the rectangle on `dc` has `colour`.
  static bool Filled(HDC dc, RECT r, COLORREF colour) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (GetPixel(dc, x, y) != colour) return false;
    return true;
  }

 private:
  // A memory DC on a new w x h bitmap, with `picture` copied in when there is one.
  static HDC Surface(int w, int h, HBITMAP picture, HBITMAP& bitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, w, h);
    SelectObject(dc, bitmap);
    if (picture != nullptr) {
      HDC source = CreateCompatibleDC(nullptr);
      SelectObject(source, picture);
      BitBlt(dc, 0, 0, w, h, source, 0, 0, SRCCOPY);
      DeleteDC(source);
      DeleteObject(picture);
    }
    return dc;
  }

  MainWindow& window_;
  HBITMAP screen_ = nullptr, back_ = nullptr, glyphStrip_ = nullptr, skinBitmap_ = nullptr;
  HDC glyphs_ = nullptr, skin_ = nullptr;
};
