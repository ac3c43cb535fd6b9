#include "lite/player_window_input.h"

#include <ce/messages.h>
#include <ce/trackbar.h>
#include <ce/windows.h>

#include <algorithm>

#include "lite/player_window.h"
#include "lite/status_display.h"

namespace lite {
namespace {

constexpr int kMaxVolume = 127;
constexpr int kPageStep = 4;
constexpr int kMoveStep = 10;
constexpr int kFineMoveStep = 1;

// The arrows' hit rectangles in the window's client pixels, edges included.
constexpr int kArrowLeft = 208, kArrowRight = 218;
constexpr int kUpTop = 68, kUpBottom = 72;
constexpr int kDownTop = 73, kDownBottom = 78;

WNDPROC trackbarProcedure = nullptr;
Placement* placement = nullptr;

void PostVolume(HWND trackbar) {
  PostMessageW(GetParent(trackbar), WM_COMMAND, kCmdVolume, VolumeOf(trackbar));
}

void OnKey(HWND trackbar, WPARAM key) {
  const auto position = static_cast<int>(SendMessageW(trackbar, TBM_GETPOS, 0, 0));
  if (key == VK_PRIOR || key == VK_NEXT) {
    const int moved = key == VK_PRIOR ? std::max(0, position - kPageStep) : std::min(kMaxVolume, position + kPageStep);
    SendMessageW(trackbar, TBM_SETPOS, TRUE, moved);
    PostVolume(trackbar);
    return;
  }
  if (key < VK_LEFT || key > VK_DOWN) return;
  const int step = (GetKeyState(VK_SHIFT) & 0x8000) ? kFineMoveStep : kMoveStep;
  if (key == VK_LEFT) placement->x -= step;
  if (key == VK_UP) placement->y -= step;
  if (key == VK_RIGHT) placement->x += step;
  if (key == VK_DOWN) placement->y += step;
  // Moving by key keeps the window on top whatever "TopMost" says.
  SetWindowPos(GetParent(trackbar), HWND_TOPMOST, placement->x, placement->y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

LRESULT VolumeHook(HWND trackbar, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      OnKey(trackbar, wParam);
      return 1;
    case WM_KEYUP:
      return 0;
    case WM_MOUSEMOVE:
      if (wParam == MK_LBUTTON) PostVolume(trackbar);
      break;
    case WM_LBUTTONUP:
      PostVolume(trackbar);
      break;
    default:
      break;
  }
  return CallWindowProcW(trackbarProcedure, trackbar, message, wParam, lParam);
}

}  // namespace

void InstallVolumeHook(HWND trackbar, Placement& windowPlacement) {
  placement = &windowPlacement;
  SendMessageW(trackbar, TBM_SETRANGE, FALSE, MAKELONG(0, kMaxVolume));
  SendMessageW(trackbar, TBM_SETPOS, TRUE, 0);
  SetFocus(trackbar);
  trackbarProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(trackbar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&VolumeHook)));
}

LPARAM VolumeOf(HWND trackbar) { return kMaxVolume - SendMessageW(trackbar, TBM_GETPOS, 0, 0); }

void StepChannelAt(StatusDisplay& display, LPARAM point) {
  const auto x = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(point)));
  const auto y = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(point)));
  if (x < kArrowLeft || x > kArrowRight) return;
  if (y >= kUpTop && y <= kUpBottom) display.StepChannel(+1);
  if (y >= kDownTop && y <= kDownBottom) display.StepChannel(-1);
}

}  // namespace lite
