// The default window procedure and the call through a stored procedure (subclassing).
#include <algorithm>
#include <cstdint>

#include "messages/window.h"

LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  // An unknown handle answers 0 to every message.
  auto window = ce::messages::FindWindowObject(handle);
  if (!window) return 0;
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // The creation title becomes the window text; returning TRUE lets creation go on.
      if (create && create->lpszName) ce::messages::SetText(*window, create->lpszName);
      return TRUE;
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      // A null text clears the window text to empty.
      ce::messages::SetText(*window, text ? text : u"");
      return TRUE;
    }
    // Sizes above INT32_MAX are clamped so the cast to int cannot turn negative.
    case WM_GETTEXT:
      // wParam is the buffer's size in characters, terminator included.
      return ce::messages::CopyText(*window, reinterpret_cast<LPWSTR>(lParam),
                                    static_cast<int>(std::min<WPARAM>(wParam, INT32_MAX)));
    case WM_GETTEXTLENGTH: {
      std::lock_guard lock(ce::messages::WindowLock());
      // Length in UTF-16 units, terminator not counted.
      return static_cast<LRESULT>(window->text.size());
    }
    case WM_CLOSE:
      // Closing destroys the window by default; a procedure that handles WM_CLOSE itself can keep
      // the window.
      DestroyWindow(handle);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // Pairs BeginPaint with EndPaint and draws nothing in between.
      if (BeginPaint(handle, &paint)) EndPaint(handle, &paint);
      return 0;
    }
    case WM_ERASEBKGND: {
      // The class brush fills what the paint DC reaches; without one the window erases nothing.
      HBRUSH brush = window->windowClass->info.hbrBackground;
      RECT client;
      if (!brush || !GetClientRect(handle, &client)) return 0;
      // A nonzero answer tells the caller that the background was erased.
      return FillRect(reinterpret_cast<HDC>(wParam), &client, brush) ? 1 : 0;
    }
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      RECT client;
      POINT origin{0, 0};
      GetClientRect(handle, &client);
      ClientToScreen(handle, &origin);
      // A child's position is reported relative to its parent's client area; a top-level window's
      // stays in screen coordinates.
      if (HWND parent = GetParent(handle); parent && (GetWindowLongW(handle, GWL_STYLE) & WS_CHILD))
        ScreenToClient(parent, &origin);
      if (!(pos->flags & SWP_NOMOVE))
        SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
      if (!(pos->flags & SWP_NOSIZE))
        SendMessageW(handle, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
      return 0;
    }
    case WM_SETICON:
    case WM_GETICON: {
      // Only ICON_SMALL (0) and ICON_BIG (1) index the icons; any other index answers 0.
      if (wParam != ICON_SMALL && wParam != ICON_BIG) return 0;
      std::lock_guard lock(ce::messages::WindowLock());
      HICON& icon = window->icons[wParam];
      const HICON previous = icon;
      // Both messages answer the previous icon; WM_GETICON leaves it as it is.
      if (message == WM_SETICON) icon = reinterpret_cast<HICON>(lParam);
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_SETFONT: {
      {
        std::lock_guard lock(ce::messages::WindowLock());
        window->font = reinterpret_cast<HFONT>(wParam);
      }
      // A nonzero low word of lParam asks for a redraw, which happens after the lock is released.
      if (LOWORD(static_cast<uintptr_t>(lParam))) InvalidateRect(handle, nullptr, TRUE);
      return 0;
    }
    case WM_GETFONT: {
      std::lock_guard lock(ce::messages::WindowLock());
      return reinterpret_cast<LRESULT>(window->font);
    }
    default:
      return 0;
  }
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null procedure answers 0.
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}
