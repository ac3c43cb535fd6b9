// Repainting the player's 240 × 177 window in full 60 times a second on the SDL screen:
// the CPU the whole process spends (drawing, presenting, its threads), as a share of one
// core. Without a display it runs itself again under `xvfb-run -a`; when neither works it
// says it was skipped.
//   window_repaint_bench [--short]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "bench_mode.h"
#include "ce/gdi.h"
#include "ce/threads.h"
#include "ce/windows.h"
#include "player_window.h"

namespace {

// A pass needs the process to use less than 10% of one core.
constexpr double kTargetPercent = 10.0;

// User plus system time of the whole process, covering all of its threads; seconds and
// microseconds are summed separately, then the microseconds are divided by 1e6.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A display counts only when DISPLAY or WAYLAND_DISPLAY is set and not empty.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

// Dispatches every message already queued and returns once none is left, without waiting for more.
void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

}  // namespace

int main(int argc, char** argv) {
  ReadBenchMode(argc, argv);
  const int frameCount = ByMode(30, 240);  // half a second, or four
  constexpr const char* kRelaunched = "WINDOW_REPAINT_BENCH_UNDER_XVFB";
  // The variable marks the relaunched child, so a child that still has no display prints the skip
  // message instead of relaunching again; execvp returns only on failure, which also ends at the
  // skip message.
  if (!HasDisplay()) {
    if (!std::getenv(kRelaunched)) {
      setenv(kRelaunched, "1", 1);
      char* const command[] = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), argv[0],
                               const_cast<char*>(ShortRun() ? "--short" : nullptr), nullptr};
      execvp("xvfb-run", command);
    }
    std::printf("window repaint: skipped (no display, and xvfb-run did not give one)\n");
    return 0;
  }
  unsetenv("CE_DISPLAY");

  HWND window = MakePlayerSizedWindow();
  HDC dc = GetWindowDC(window);
  HDC frames[2];
  HBITMAP bitmaps[2];
  // Two off-screen frames carry different patterns, with green at 0 in frame 0 and equal to y in
  // frame 1, so alternating blits change the picture; only every third column of every second row
  // is drawn.
  for (int i = 0; i < 2; ++i) {
    frames[i] = CreateCompatibleDC(dc);
    bitmaps[i] = CreateCompatibleBitmap(dc, 240, 177);
    SelectObject(frames[i], bitmaps[i]);
    for (int y = 0; y < 177; y += 2)
      for (int x = 0; x < 240; x += 3) SetPixel(frames[i], x, y, RGB(x, y * i, 255 - x));
  }

  // Wait for the display to show the window.
  const auto opened = std::chrono::steady_clock::now();
  // Polls every 5 ms, for at most 5 s, until the first frame has been presented.
  while (ce::PresentedFrames() == 0 && std::chrono::steady_clock::now() - opened < std::chrono::seconds(5)) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (ce::PresentedFrames() == 0) {
    std::printf("window repaint: skipped (the display could not be opened)\n");
    return 0;
  }

  // The counters start only after the first present, so the time spent opening the display is left
  // out of the figures.
  const DWORD presentedBefore = ce::PresentedFrames();
  const double cpuBefore = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const auto period = std::chrono::microseconds(16667);
  for (int frame = 0; frame < frameCount; ++frame) {
    BitBlt(dc, 0, 0, 240, 177, frames[frame % 2], 0, 0, SRCCOPY);
    Pump();
    // Each frame sleeps to an absolute deadline, start plus (frame + 1) × 16667 µs, so a late
    // frame does not push the later ones back; 240 frames end near 4.0 s.
    std::this_thread::sleep_until(start + period * (frame + 1));
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // For example, 0.2 s of CPU over 4.0 s of wall time gives 5%.
  const double percent = 100.0 * (CpuSeconds() - cpuBefore) / wall;
  const DWORD presented = ce::PresentedFrames() - presentedBefore;

  // At least 90% of frames must also be presented: 216 of 240, or 27 of 30 with --short.
  const bool met = percent < kTargetPercent && presented >= static_cast<DWORD>(frameCount * 9 / 10);
  std::printf("full repaint of a 240x177 window at 60 fps: %.1f%% of one core (target < %.0f%%), %lu of %d frames "
              "presented: %s\n",
              percent, kTargetPercent, static_cast<unsigned long>(presented), frameCount, Verdict(met));
  for (int i = 0; i < 2; ++i) {
    DeleteDC(frames[i]);
    DeleteObject(bitmaps[i]);
  }
  ReleaseDC(window, dc);
  DestroyWindow(window);
  return Outcome(met);
}
