// The screen: where top-level windows are shown and where pen and keys come from. Two
// kinds: the SDL screen shows each visible top-level window as a host window of its own,
// scaled by a whole factor; the headless screen keeps them in memory only. Chosen once per
// process: CE_DISPLAY=headless, or no DISPLAY/WAYLAND_DISPLAY, or a display SDL cannot open,
// gives the headless screen.
#pragma once
#include <memory>

#include "ce/types.h"
#include "gdi/surface.h"

namespace ce::screen {

class Screen {
 public:
  virtual ~Screen() = default;
  // The screen's size in device pixels (GetSystemMetrics).
  virtual SIZE Size() = 0;
  // Top-level windows were shown, hidden, moved, resized, restacked or destroyed.
  // Call without any window lock held.
  virtual void WindowsChanged() = 0;
  virtual DWORD PresentedFrames() = 0;
};

Screen& Current();

// The headless screen's size: CE_SCREEN=WxH, else 640 × 480.
SIZE HeadlessSize();
std::unique_ptr<Screen> MakeHeadlessScreen();
// An SDL screen that opens the display when first needed; it answers as the headless
// screen does when the display cannot be opened.
std::unique_ptr<Screen> MakeSdlScreen();

// The picture of the screen: every visible top-level window where it stands, in z-order,
// unscaled, on black. Null when no memory.
std::shared_ptr<gdi::Surface> Compose(SIZE size);

}  // namespace ce::screen
