// The default window procedure and the call through a stored procedure (subclassing).
#include <algorithm>
#include <cstdint>

#include "messages/window.h"

LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  auto window = ce::messages::FindWindowObject(handle);
  if (!window) return 0;
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (create && create->lpszName) ce::messages::SetText(*window, create->lpszName);
      return TRUE;
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      ce::messages::SetText(*window, text ? text : u"");
      return TRUE;
    }
    case WM_GETTEXT:
      // wParam is the buffer's size in characters, terminator included.
      return ce::messages::CopyText(*window, reinterpret_cast<LPWSTR>(lParam),
                                    static_cast<int>(std::min<WPARAM>(wParam, INT32_MAX)));
    case WM_GETTEXTLENGTH: {
      std::lock_guard lock(ce::messages::WindowLock());
      return static_cast<LRESULT>(window->text.size());
    }
    case WM_CLOSE:
      DestroyWindow(handle);
      return 0;
    default:
      return 0;
  }
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}
