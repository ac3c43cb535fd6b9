/*
 * Registers a window class whose procedure hands every message to DefWindowProcW, then creates one
 * visible 240 × 177 window at the top left from it.
 */
#include "player_window.h"

namespace {

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND MakePlayerSizedWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.lpszClassName = u"PlayerSizedWindow";
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, u"PlayerSizedWindow", u"bench", WS_VISIBLE, 0, 0, 240, 177, nullptr, nullptr, nullptr,
                         nullptr);
}
