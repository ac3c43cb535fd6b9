/*
 * Handles the player window's pen and key input. A subclass hook on the volume trackbar turns
 * drags and page keys into posted volume commands. The arrow keys move the whole window instead,
 * through the shared `Placement`. Taps on the face's channel arrows step the display's channel.
 * The trackbar is upside down: position 0 is volume 127.
 */
#include "lite/player_window_input.h"

#include <ce/messages.h>
#include <ce/trackbar.h>
#include <ce/windows.h>

#include <algorithm>

#include "lite/player_window.h"
#include "lite/status_display.h"
#include "window_state/window_state.h"

namespace lite {
namespace {

// The trackbar's top position, and the highest volume.
constexpr int kMaxVolume = 127;
constexpr int kPageStep = 4;
// Pixels per arrow key, without and with Shift.
constexpr int kMoveStep = 10;
constexpr int kFineMoveStep = 1;

// The arrows' hit rectangles in the window's client pixels, edges included.
constexpr int kArrowLeft = 208, kArrowRight = 218;
// The up and down rows touch but do not overlap, so a tap steps by at most one.
constexpr int kUpTop = 68, kUpBottom = 72;
constexpr int kDownTop = 73, kDownBottom = 78;

// Posts the volume, not the raw position, as `lParam` of kCmdVolume.
void PostVolume(HWND trackbar) {
  PostMessageW(GetParent(trackbar), WM_COMMAND, kCmdVolume, VolumeOf(trackbar));
}

void OnKey(HWND trackbar, WPARAM key, Placement& placement) {
  const auto position = static_cast<int>(SendMessageW(trackbar, TBM_GETPOS, 0, 0));
  if (key == VK_PRIOR || key == VK_NEXT) {
    // Page Up lowers the position, which raises the volume. Position 2 becomes max(0, -2) = 0,
    // which is volume 127. Position 125 with Page Down becomes min(127, 129) = 127, which is
    // volume 0.
    const int moved = key == VK_PRIOR ? std::max(0, position - kPageStep) : std::min(kMaxVolume, position + kPageStep);
    SendMessageW(trackbar, TBM_SETPOS, TRUE, moved);
    PostVolume(trackbar);
    return;
  }
  // The four arrow keys have adjacent virtual-key codes. Any other key is dropped, since the hook
  // still answers 1.
  if (key < VK_LEFT || key > VK_DOWN) return;
  // The high bit is set while Shift is held.
  const int step = (GetKeyState(VK_SHIFT) & 0x8000) ? kFineMoveStep : kMoveStep;
  Placement moved = placement;
  if (key == VK_LEFT) moved.x -= step;
  if (key == VK_UP) moved.y -= step;
  if (key == VK_RIGHT) moved.x += step;
  if (key == VK_DOWN) moved.y += step;
  // The window stops at the screen's edges.
  HWND window = GetParent(trackbar);
  placement = OnScreen(window, moved);
  // Moving by key keeps the window on top whatever "TopMost" says.
  SetWindowPos(window, HWND_TOPMOST, placement.x, placement.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

LRESULT VolumeHook(Placement& placement, const window_state::Subclass& self, HWND trackbar, UINT message,
                   WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      OnKey(trackbar, wParam, placement);
      // Key downs never reach the trackbar, so its own key handling never moves it.
      return 1;
    case WM_KEYUP:
      return 0;
    case WM_MOUSEMOVE:
      // Posts only while the left button alone is held.
      if (wParam == MK_LBUTTON) PostVolume(trackbar);
      break;
    case WM_LBUTTONUP:
      PostVolume(trackbar);
      break;
    default:
      break;
  }
  return self.PassOn(trackbar, message, wParam, lParam);
}

}  // namespace

void InstallVolumeHook(HWND trackbar, Placement& placement) {
  SendMessageW(trackbar, TBM_SETRANGE, FALSE, MAKELONG(0, kMaxVolume));
  SendMessageW(trackbar, TBM_SETPOS, TRUE, 0);
  SetFocus(trackbar);
  window_state::Subclass::Install(trackbar, [&placement](const window_state::Subclass& self, HWND control,
                                                         UINT message, WPARAM wParam, LPARAM lParam) {
    return VolumeHook(placement, self, control, message, wParam, lParam);
  });
}

// With a 240-pixel screen and a 100-pixel window, x is clamped to 0–140, so 200 becomes 140. A
// window wider than the screen is pinned at 0.
Placement OnScreen(HWND window, Placement wanted) {
  RECT frame{};
  GetWindowRect(window, &frame);
  const LONG width = frame.right - frame.left, height = frame.bottom - frame.top;
  const LONG right = std::max<LONG>(0, GetSystemMetrics(SM_CXSCREEN) - width);
  const LONG bottom = std::max<LONG>(0, GetSystemMetrics(SM_CYSCREEN) - height);
  return {std::clamp<LONG>(wanted.x, 0, right), std::clamp<LONG>(wanted.y, 0, bottom)};
}

// Position 0 gives 127, and position 127 gives 0.
LPARAM VolumeOf(HWND trackbar) { return kMaxVolume - SendMessageW(trackbar, TBM_GETPOS, 0, 0); }

void SetVolumeOf(HWND trackbar, int volume) {
  // An out-of-range volume is clamped first: 200 becomes 127, which is position 0.
  SendMessageW(trackbar, TBM_SETPOS, TRUE, kMaxVolume - std::clamp(volume, 0, kMaxVolume));
  PostVolume(trackbar);
}

void StepChannelAt(StatusDisplay& display, LPARAM point) {
  // The casts through SHORT keep negative coordinates negative.
  const auto x = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(point)));
  const auto y = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(point)));
  if (x < kArrowLeft || x > kArrowRight) return;
  if (y >= kUpTop && y <= kUpBottom) display.StepChannel(+1);
  if (y >= kDownTop && y <= kDownBottom) display.StepChannel(-1);
}

}  // namespace lite
