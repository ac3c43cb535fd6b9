// Drawing speed: the player's whole-face copy from its back buffer (240 × 177, SRCCOPY) to
// its window, through the window DC and its clipping as the player makes it, beside the
// same copy memory to memory; a glyph-sized copy; and a one-line DrawTextW of the banner.
// The window is on the layer's headless screen, so the figures are the layer's drawing.
//   gdi_bench [--short]
#include <stdlib.h>

#include <chrono>
#include <cstdio>

#include "bench_mode.h"
#include "ce/gdi.h"
#include "player_window.h"

namespace {

template <class F>
double MicrosecondsPerCall(int calls, F&& call) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) call(i);
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / calls;
}

}  // namespace

int main(int argc, char** argv) {
  ReadBenchMode(argc, argv);
  const int scale = ByMode(10, 1);  // a short run makes a tenth of the calls
  setenv("CE_DISPLAY", "headless", 1);
  HWND player = MakePlayerSizedWindow();
  if (!player) {
    std::printf("gdi: cannot make a window\n");
    return 1;
  }
  HDC window = GetWindowDC(player);
  HDC memory = CreateCompatibleDC(window);
  HBITMAP face = CreateCompatibleBitmap(window, 240, 177);
  SelectObject(memory, face);
  HDC back = CreateCompatibleDC(window);
  HBITMAP buffer = CreateCompatibleBitmap(window, 240, 262);
  SelectObject(back, buffer);
  for (int y = 0; y < 262; y += 3)
    for (int x = 0; x < 240; x += 5) SetPixel(back, x, y, RGB(x, y, x ^ y));

  const double window_us =
      MicrosecondsPerCall(20000 / scale, [&](int) { BitBlt(window, 0, 0, 240, 177, back, 0, 0, SRCCOPY); });
  const double memory_us =
      MicrosecondsPerCall(20000 / scale, [&](int) { BitBlt(memory, 0, 0, 240, 177, back, 0, 0, SRCCOPY); });
  const double glyph_us = MicrosecondsPerCall(
      200000 / scale, [&](int i) { BitBlt(back, 189, 43, 3, 5, back, 3 * (i % 16), 178, SRCCOPY); });
  const double text_us = MicrosecondsPerCall(2000 / scale, [&](int) {
    RECT r{0, 0, 240, 16};
    DrawTextW(back, u"Melodeck ver.2.00  再生していません", -1, &r, DT_SINGLELINE);
  });

  const bool met = window_us < 20.0;
  std::printf("BitBlt 240x177 SRCCOPY to the player's window: %.2f us per call (target < 20 us): %s\n", window_us,
              Verdict(met));
  std::printf("BitBlt 240x177 SRCCOPY memory to memory: %.2f us per call\n", memory_us);
  std::printf("BitBlt 3x5 glyph SRCCOPY: %.3f us per call\n", glyph_us);
  std::printf("DrawTextW banner, one line: %.2f us per call\n", text_us);

  DeleteDC(back);
  DeleteObject(buffer);
  DeleteDC(memory);
  DeleteObject(face);
  ReleaseDC(player, window);
  DestroyWindow(player);
  return Outcome(met);
}
