// Drawing speed: the main window's whole-face copy from its back buffer (240 × 177,
// SRCCOPY), a glyph-sized copy, and a one-line DrawTextW of the banner.
#include <chrono>
#include <cstdio>

#include "ce/gdi.h"

namespace {

template <class F>
double MicrosecondsPerCall(int calls, F&& call) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) call(i);
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / calls;
}

}  // namespace

int main() {
  HDC window = CreateCompatibleDC(nullptr);
  HBITMAP face = CreateCompatibleBitmap(window, 240, 177);
  SelectObject(window, face);
  HDC back = CreateCompatibleDC(window);
  HBITMAP buffer = CreateCompatibleBitmap(window, 240, 262);
  SelectObject(back, buffer);
  for (int y = 0; y < 262; y += 3)
    for (int x = 0; x < 240; x += 5) SetPixel(back, x, y, RGB(x, y, x ^ y));

  const double face_us = MicrosecondsPerCall(20000, [&](int) { BitBlt(window, 0, 0, 240, 177, back, 0, 0, SRCCOPY); });
  const double glyph_us = MicrosecondsPerCall(200000, [&](int i) { BitBlt(back, 189, 43, 3, 5, back, 3 * (i % 16), 178, SRCCOPY); });
  const double text_us = MicrosecondsPerCall(2000, [&](int) {
    RECT r{0, 0, 240, 16};
    DrawTextW(back, u"Melodeck ver.2.00  再生していません", -1, &r, DT_SINGLELINE);
  });

  std::printf("BitBlt 240x177 SRCCOPY: %.2f us per call (target < 20 us)\n", face_us);
  std::printf("BitBlt 3x5 glyph SRCCOPY: %.3f us per call\n", glyph_us);
  std::printf("DrawTextW banner, one line: %.2f us per call\n", text_us);

  DeleteDC(back);
  DeleteObject(buffer);
  DeleteDC(window);
  DeleteObject(face);
  return face_us < 20.0 ? 0 : 1;
}
