// A plain parent window on the headless screen for the control tests: it records the
// WM_COMMAND notifications and taps that reach it, and drives real pen and key input
// through the layer's input path.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "ce/controls.h"
#include "ce/dialogs.h"
#include "ce/gdi.h"
#include "ce/windows.h"
#include "messages/window.h"

namespace controls_test {

inline const bool kHeadless = (setenv("CE_DISPLAY", "headless", 1), unsetenv("CE_SCRIPT"), true);

struct Command {
  int id;
  int code;
  bool operator==(const Command&) const = default;
};
inline void PrintTo(const Command& c, std::ostream* out) { *out << "{" << c.id << ", " << c.code << "}"; }

inline std::vector<Command> commands;
inline std::vector<POINT> hostTaps;  // WM_LBUTTONDOWN reaching the host, client coordinates

inline LRESULT HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) commands.push_back({LOWORD(wParam), HIWORD(wParam)});
  if (message == WM_LBUTTONDOWN)
    hostTaps.push_back({static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam))),
                        static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam)))});
  return DefWindowProcW(window, message, wParam, lParam);
}

inline void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

class Host : public testing::Test {
 protected:
  void SetUp() override {
    static const ATOM atom = [] {
      WNDCLASSW info{};
      info.lpfnWndProc = HostProcedure;
      info.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
      info.lpszClassName = u"ControlsTestHost";
      return RegisterClassW(&info);
    }();
    ASSERT_NE(atom, 0);
    host = CreateWindowExW(0, u"ControlsTestHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    Pump();
    commands.clear();
    hostTaps.clear();
  }
  void TearDown() override {
    DestroyWindow(host);
    Pump();
  }

  HWND Make(LPCWSTR className, LPCWSTR text, DWORD style, int x, int y, int cx, int cy, int id) {
    HWND control = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, host,
                                   reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    Pump();
    commands.clear();
    return control;
  }

  // Pen input at a point of the host's client area (the host sits at the screen's origin).
  static void Down(int x, int y) { ce::messages::PenDown({x, y}), Pump(); }
  static void Move(int x, int y) { ce::messages::PenMove({x, y}), Pump(); }
  static void Up(int x, int y) { ce::messages::PenUp({x, y}), Pump(); }
  static void Tap(int x, int y) { Down(x, y), Up(x, y); }
  static void Key(UINT key) {
    ce::messages::KeyInput(key, true, 0);
    ce::messages::KeyInput(key, false, 0);
    Pump();
  }
  static void Type(std::u16string_view text) {
    for (char16_t c : text) ce::messages::CharInput(c);
    Pump();
  }
  // A pixel of a window's client area as it stands on its surface.
  static COLORREF Pixel(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return color;
  }
  static std::u16string Text(HWND window) {
    WCHAR buffer[256]{};
    GetWindowTextW(window, buffer, 256);
    return buffer;
  }

  HWND host = nullptr;
};

}  // namespace controls_test
