// What every standard control shares: its state object kept in the window's extra bytes,
// registration of its class, notifications to the parent, and painting with its font.
#pragma once
#include <memory>
#include <string>

#include "ce/controls.h"
#include "ce/dialogs.h"
#include "ce/gdi.h"

namespace ce::controls {

// The state object of a control lives in the first extra slot of its window from
// WM_NCCREATE to WM_NCDESTROY.
inline constexpr int kStateExtraBytes = sizeof(void*);

template <class State>
State* StateOf(HWND window) {
  return reinterpret_cast<State*>(GetWindowLongPtrW(window, 0));
}
template <class State>
void AttachState(HWND window, std::unique_ptr<State> state) {
  SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(state.release()));
}
template <class State>
void DetachState(HWND window) {
  delete StateOf<State>(window);
  SetWindowLongPtrW(window, 0, 0);
}

// The window procedure of a control class. A fresh State is attached at WM_NCCREATE and
// detached at WM_NCDESTROY, after `handle` has had its last look at it; WM_PAINT goes to
// `paint(window, state)` and erasing is left to painting. Every other message, WM_NCCREATE
// and WM_NCDESTROY included, goes to `handle(window, state, message, wParam, lParam)`.
template <class State, auto paint, auto handle>
LRESULT ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) AttachState(window, std::make_unique<State>());
  State* state = StateOf<State>(window);
  if (!state) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY: {
      const LRESULT result = handle(window, *state, message, wParam, lParam);
      DetachState<State>(window);
      return result;
    }
    case WM_PAINT:
      paint(window, *state);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return handle(window, *state, message, wParam, lParam);
  }
}

// Registers a control class: its procedure, room for the state and double taps.
void RegisterControlClass(LPCWSTR name, WNDPROC procedure);

// The rows a WM_MOUSEWHEEL scrolls by: three a notch, down for a turn towards the user.
int WheelRows(WPARAM wParam);

DWORD StyleOf(HWND window);
bool IsEnabledControl(HWND window);  // its own WS_DISABLED only
// Sends WM_COMMAND (MAKEWPARAM(id, code), the control) to the control's parent.
void Notify(HWND control, WORD code);
POINT PointFrom(LPARAM lParam);
bool Contains(const RECT& rect, POINT point);
std::u16string TextOf(HWND window);

// Asks the parent for the control's colours with WM_CTLCOLORSTATIC, the DC's text colour
// set to the usual ink first; answers the parent's brush, or the face colour's when the
// parent gives none.
HBRUSH ParentColors(HWND control, HDC dc);

// Hands a pen message on as if the control were not there: to the highest visible,
// enabled sibling below it under the point, else to the parent, in that window's client
// coordinates. Statics and group boxes let taps through this way.
LRESULT PassPenThrough(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
bool IsPenMessage(UINT message);

// BeginPaint with the control's font selected; EndPaint and the old font on leaving.
class Painter {
 public:
  explicit Painter(HWND window);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;
  HDC dc() const { return paint_.hdc; }
  RECT client() const { return client_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  RECT client_{};
  HGDIOBJ oldFont_ = nullptr;
};

// A client DC with the control's font selected, for measuring outside WM_PAINT.
class Measurer {
 public:
  explicit Measurer(HWND window);
  ~Measurer();
  Measurer(const Measurer&) = delete;
  Measurer& operator=(const Measurer&) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
  HGDIOBJ oldFont_ = nullptr;
};

}  // namespace ce::controls
