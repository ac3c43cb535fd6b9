/*
 * Default behaviour for every WindowObject operation a class does not override: creation is
 * allowed with fixed parameters, painting only validates, closing ends the message loop, and every
 * other handler does nothing and answers 0.
 */
#include "shell/window_object.h"

namespace {
constexpr DWORD kWindowEdge = 0x100;
}  // namespace

bool WindowObject::PreCreate(CREATESTRUCTW& create) {
  create.x = create.y = create.cx = create.cy = CW_USEDEFAULT;
  create.style = static_cast<LONG>(WS_VISIBLE | WS_CAPTION);
  create.dwExStyle = kWindowEdge;
  create.hwndParent = nullptr;
  return true;
}

LRESULT WindowObject::OnCreate(const CREATESTRUCTW&) { return 0; }

INT_PTR WindowObject::OnInitDialog() { return 0; }

// Without BeginPaint and EndPaint the update region stays invalid and the window keeps receiving
// WM_PAINT.
void WindowObject::OnPaint() {
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
}

LRESULT WindowObject::OnCommand(WORD, WORD, LPARAM) { return 0; }
void WindowObject::OnLButtonDown(WPARAM, LPARAM) {}
void WindowObject::OnLButtonUp(WPARAM, LPARAM) {}
void WindowObject::OnMouseMove(WPARAM, LPARAM) {}
void WindowObject::OnLButtonDblClk(WPARAM, LPARAM) {}
void WindowObject::OnWindowPosChanged(const WINDOWPOS&) {}
void WindowObject::OnTimer(UINT_PTR) {}

// A class that keeps this default ends the whole program's loop with exit code 0 when its window
// closes.
LRESULT WindowObject::OnClose() {
  PostQuitMessage(0);
  return 0;
}
