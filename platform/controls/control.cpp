/*
 * Helpers every control shares. They cover class registration with room for per-window state,
 * style and enabled checks, WM_COMMAND notifications, point and text helpers, parent colours, and
 * passing pen input through to a window beneath. Painter and Measurer each obtain a DC, select the
 * control's font into it, and restore the old font and release the DC when they are destroyed.
 */
#include "controls/control.h"

#include "controls/look.h"
#include "messages/window.h"

namespace ce::controls {
namespace {

HFONT FontOf(HWND window) {
  return look::FontOr(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
}

}  // namespace

void RegisterControlClass(LPCWSTR name, WNDPROC procedure) {
  WNDCLASSW info{};
  // Every control class gets double clicks. The extra window bytes hold the per-window state.
  info.style = CS_DBLCLKS;
  info.lpfnWndProc = procedure;
  info.cbWndExtra = kStateExtraBytes;
  info.lpszClassName = name;
  RegisterClassW(&info);
}

int WheelRows(WPARAM wParam) {
  constexpr int kRowsPerNotch = 3;
  // Example: one notch away from the user (delta 120) gives -3 rows; two notches toward the user
  // (-240) give 6.
  return -GET_WHEEL_DELTA_WPARAM(wParam) * kRowsPerNotch / WHEEL_DELTA;
}

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

// The style bit is read directly rather than going through IsWindowEnabled.
bool IsEnabledControl(HWND window) { return !(StyleOf(window) & WS_DISABLED); }

void Notify(HWND control, WORD code) {
  const HWND parent = GetParent(control);
  if (!parent) return;
  // The control's ID is cut to 16 bits to fit the low word of wParam.
  const auto id = static_cast<WORD>(GetWindowLongW(control, GWL_ID));
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

POINT PointFrom(LPARAM lParam) {
  // The cast to SHORT keeps negative coordinates negative, as happens left of or above the window
  // while it holds the capture.
  return POINT{static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam))),
               static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam)))};
}

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

std::u16string TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One extra character gives room for the terminator. The string is then cut to the count
  // GetWindowTextW copied.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

HBRUSH ParentColors(HWND control, HDC dc) {
  SetTextColor(dc, look::kText);
  SetBkColor(dc, look::kFace);
  const HWND parent = GetParent(control);
  const LRESULT brush =
      parent ? SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)) : 0;
  // When the parent returns no brush, the face colour's brush is used.
  return brush ? reinterpret_cast<HBRUSH>(brush) : look::Brush(look::kFace);
}

bool IsPenMessage(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK ||
         message == WM_MOUSEMOVE;
}

LRESULT PassPenThrough(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND parent = GetParent(control);
  // Only child windows pass pen input on; anything else drops it and returns 0.
  if (!parent || !(StyleOf(control) & WS_CHILD)) return 0;
  POINT screen = PointFrom(lParam);
  ClientToScreen(control, &screen);
  HWND target = parent;
  const auto siblings = messages::ChildWindows(parent);
  bool below = false;
  for (auto s = siblings.rbegin(); s != siblings.rend(); ++s) {
    if (*s == control) {
      below = true;
      continue;
    }
    const DWORD style = StyleOf(*s);
    // Only siblings listed before the control are candidates, nearest first, and they must be
    // visible and enabled. The first whose window rectangle holds the point gets the message;
    // otherwise the parent does.
    if (!below || !(style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
    RECT r;
    if (GetWindowRect(*s, &r) && Contains(r, screen)) {
      target = *s;
      break;
    }
  }
  POINT local = screen;
  ScreenToClient(target, &local);
  // The point is converted to the target's client coordinates before the message is sent.
  return SendMessageW(target, message, wParam,
                      MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(local.x)), static_cast<WORD>(static_cast<SHORT>(local.y))));
}

Painter::Painter(HWND window) : window_(window) {
  BeginPaint(window, &paint_);
  GetClientRect(window, &client_);
  // The font is selected only when BeginPaint gave a DC. The old font is kept so the destructor
  // can put it back.
  if (paint_.hdc) oldFont_ = SelectObject(paint_.hdc, FontOf(window));
}

Painter::~Painter() {
  // The original font is restored before EndPaint releases the DC.
  if (paint_.hdc && oldFont_) SelectObject(paint_.hdc, oldFont_);
  EndPaint(window_, &paint_);
}

Measurer::Measurer(HWND window) : window_(window), dc_(GetDC(window)) {
  if (dc_) oldFont_ = SelectObject(dc_, FontOf(window));
}

Measurer::~Measurer() {
  if (dc_ && oldFont_) SelectObject(dc_, oldFont_);
  if (dc_) ReleaseDC(window_, dc_);
}

}  // namespace ce::controls
