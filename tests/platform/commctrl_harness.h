// What the list view and tree view tests share: a headless screen, a parent window that
// keeps the controls' notifications, pen and key input sent to a control, pixels read back
// from it, and icon 301 of the test resources (a red 8 × 8 square at (4, 4) on a
// transparent 16 × 16 ground; at 32 × 32 a blue 16 × 16 square at (8, 8)).
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <utility>
#include <vector>

#include "ce/platform.h"

namespace harness {

inline const bool kHeadless = (setenv("CE_DISPLAY", "headless", 1), unsetenv("CE_SCRIPT"), true);

inline void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// A top-level window standing for a dialog. It keeps the code of every WM_NOTIFY and hands
// each notification to `onNotify`, whose answer it gives.
class Parent {
 public:
  Parent() {
    static const ATOM registered = [] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = Procedure;
      windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
      windowClass.lpszClassName = u"CommctrlParent";
      return RegisterClassW(&windowClass);
    }();
    (void)registered;
    window = CreateWindowExW(0, u"CommctrlParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 300, nullptr, nullptr,
                             nullptr, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~Parent() { DestroyWindow(window); }
  Parent(const Parent&) = delete;
  Parent& operator=(const Parent&) = delete;

  // A child control of the parent with the identifier 7, shown.
  HWND Make(LPCWSTR className, DWORD style, int width, int height) {
    return CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, window,
                           reinterpret_cast<HMENU>(7), nullptr, nullptr);
  }
  // Codes kept since the last call, and forgets them.
  std::vector<UINT> Take() { return std::exchange(codes, {}); }

  HWND window = nullptr;
  std::vector<UINT> codes;
  std::function<LRESULT(NMHDR&)> onNotify;

 private:
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Parent*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NOTIFY && self) {
      auto& header = *reinterpret_cast<NMHDR*>(lParam);
      if (header.idFrom != wParam || header.idFrom != 7) ADD_FAILURE() << "notification without the control's id";
      self->codes.push_back(header.code);
      return self->onNotify ? self->onNotify(header) : 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
};

inline LPARAM At(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }
inline void Tap(HWND control, POINT p) {
  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, At(p));
  SendMessageW(control, WM_LBUTTONUP, 0, At(p));
}
inline void DoubleTap(HWND control, POINT p) {
  Tap(control, p);
  SendMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, At(p));
  SendMessageW(control, WM_LBUTTONUP, 0, At(p));
}
inline void Key(HWND control, UINT key) { SendMessageW(control, WM_KEYDOWN, key, 0); }

// The control's client pixel after every pending paint.
inline COLORREF Pixel(HWND control, int x, int y) {
  Pump();
  HDC dc = GetDC(control);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(control, dc);
  return colour;
}

inline HICON TestIcon(int size) {
  return reinterpret_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(301), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace harness
