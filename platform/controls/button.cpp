// Buttons: push and default push buttons, check boxes, radio buttons and group boxes. A
// tap (pen down and up on the button) or the space bar clicks it: automatic check boxes
// toggle, automatic radio buttons check themselves and clear their group, and the parent
// gets BN_CLICKED.
#include <algorithm>

#include "controls/control.h"
#include "controls/look.h"
#include "messages/system_classes.h"
#include "messages/window.h"

namespace ce::controls {
namespace {

// The state kept for each button window. ControlProcedure hands it to Paint and HandleMessage.
struct Button {
  // One of BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE. BM_SETCHECK keeps it in that range.
  WPARAM check = BST_UNCHECKED;
  bool pushed = false;    // the pushed look: pen held on it, space held, or BM_SETSTATE
  bool tracking = false;  // the pen went down on it and holds the capture
  bool focused = false;
};

// The type bits of the style select the look, the dialog code and what a click does.
DWORD Kind(HWND window) { return StyleOf(window) & BS_TYPEMASK; }
bool IsPush(DWORD kind) { return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON; }
bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsCheck(DWORD kind) {
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}

void Redraw(HWND window) { InvalidateRect(window, nullptr, FALSE); }

// The button repaints only when the check actually changes.
void SetCheck(HWND window, Button& state, WPARAM check) {
  if (state.check == check) return;
  state.check = check;
  Redraw(window);
}

// The automatic radio buttons of the button's group: the siblings from the nearest
// WS_GROUP at or before it up to the next WS_GROUP.
void ClearGroup(HWND window) {
  const auto siblings = messages::ChildWindows(GetParent(window));
  // The first loop finds the group's start. Each WS_GROUP seen before the button moves first, and
  // the first WS_GROUP after it ends the scan. Example: siblings A(group) B C(group) D E(group)
  // with the button at D give first = 2 and stop at E.
  size_t first = 0;
  size_t at = siblings.size();
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (StyleOf(siblings[i]) & WS_GROUP) {
      if (at != siblings.size()) break;
      first = i;
    }
    if (siblings[i] == window) at = i;
  }
  for (size_t i = first; i < siblings.size(); ++i) {
    // The walk stops at the next group start. The group's first window itself is skipped here by
    // the i > first test.
    if (i > first && (StyleOf(siblings[i]) & WS_GROUP)) break;
    if (siblings[i] != window && (StyleOf(siblings[i]) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
      // Only other buttons of this class are ours to clear.
      if (StateOf<Button>(siblings[i]) && SendMessageW(siblings[i], WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
        SendMessageW(siblings[i], BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

void Click(HWND window) {
  Button* state = StateOf<Button>(window);
  // A window without Button state has nothing to click.
  if (!state) return;
  switch (Kind(window)) {
    case BS_AUTOCHECKBOX:
      SendMessageW(window, BM_SETCHECK, state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      // This cycles unchecked (0) to checked (1) to indeterminate (2) and back to 0.
      SendMessageW(window, BM_SETCHECK, (state->check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      SendMessageW(window, BM_SETCHECK, BST_CHECKED, 0);
      // BM_SETCHECK goes through the window procedure, which can destroy the window, so the window
      // is checked again before touching the group.
      if (IsWindow(window)) ClearGroup(window);
      break;
    default:
      break;
  }
  // The parent hears BN_CLICKED after the check has changed, so it reads the new state.
  if (IsWindow(window)) Notify(window, BN_CLICKED);
}

void PaintPush(HWND window, const Button& state, HDC dc, const RECT& client, bool enabled) {
  const bool isDefault = Kind(window) == BS_DEFPUSHBUTTON;
  // DrawButtonFace returns the inner face. The label is centred in it, and the focus mark sits one
  // pixel inside it.
  const RECT face = look::DrawButtonFace(dc, client, state.pushed, isDefault);
  look::DrawLabel(dc, TextOf(window), face, DT_CENTER | DT_VCENTER | DT_SINGLELINE, look::kText, enabled);
  if (state.focused) look::DrawFocusMark(dc, RECT{face.left + 1, face.top + 1, face.right - 1, face.bottom - 1});
}

void PaintMark(HWND window, const Button& state, HDC dc, const RECT& client, bool enabled) {
  // ParentColors sets the text colour and lets the parent change it, so the ink is read
  // afterwards.
  FillRect(dc, &client, ParentColors(window, dc));
  const COLORREF ink = GetTextColor(dc);
  // BS_LEFTTEXT puts the text first and the mark at the right edge.
  const bool markRight = (StyleOf(window) & BS_LEFTTEXT) != 0;
  const int size = look::kCheckSize;
  const int y = client.top + (client.bottom - client.top - size) / 2;
  const int x = markRight ? client.right - size : client.left;
  if (IsRadio(Kind(window)))
    look::DrawRadio(dc, POINT{x, y}, state.check == BST_CHECKED, enabled);
  else
    look::DrawCheckBox(dc, POINT{x, y}, state.check != BST_UNCHECKED, enabled);
  const std::u16string text = TextOf(window);
  // The text is placed 3 pixels away from the mark on whichever side it sits.
  RECT label = markRight ? RECT{client.left, client.top, x - 3, client.bottom}
                         : RECT{x + size + 3, client.top, client.right, client.bottom};
  look::DrawLabel(dc, text, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE, ink, enabled);
  if (state.focused && !text.empty()) {
    // The focus mark hugs the text, clipped to the label. Text 50 wide in a label 40 wide gives
    // 40.
    const int width = std::min<int>(look::TextWidth(dc, text), label.right - label.left);
    const int height = look::LineHeight(dc);
    const int top = client.top + (client.bottom - client.top - height) / 2;
    look::DrawFocusMark(dc, RECT{label.left - 1, top - 1, label.left + width + 2, top + height + 1});
  }
}

void PaintGroup(HWND window, HDC dc, const RECT& client, bool enabled) {
  // The frame runs through the middle of the caption line; the caption sits on the
  // parent's background, and the inside is left to the windows within.
  const HBRUSH background = ParentColors(window, dc);
  const COLORREF ink = GetTextColor(dc);
  const std::u16string text = TextOf(window);
  const int height = look::LineHeight(dc);
  // The frame's top edge runs half a line down, so it passes through the middle of the caption.
  look::DrawFrame(dc, RECT{client.left, client.top + height / 2, client.right, client.bottom}, look::Frame::kEtched);
  if (text.empty()) return;
  // The caption leaves 6 pixels of frame at each side. Example: client 100 wide with text 120 wide
  // gives width 88 and a caption box from 6 to 98.
  const int width = std::min<int>(look::TextWidth(dc, text), client.right - client.left - 12);
  const RECT caption{client.left + 6, client.top, client.left + 6 + width + 4, client.top + height};
  FillRect(dc, &caption, background);
  look::DrawLabel(dc, text, RECT{caption.left + 2, caption.top, caption.right, caption.bottom},
                  DT_LEFT | DT_TOP | DT_SINGLELINE, ink, enabled);
}

void Paint(HWND window, const Button& state) {
  Painter painter(window);
  // Nothing is painted when BeginPaint gave no DC.
  if (!painter.dc()) return;
  const bool enabled = IsEnabledControl(window);
  const DWORD kind = Kind(window);
  if (kind == BS_GROUPBOX)
    PaintGroup(window, painter.dc(), painter.client(), enabled);
  else if (IsPush(kind))
    PaintPush(window, state, painter.dc(), painter.client(), enabled);
  else
    PaintMark(window, state, painter.dc(), painter.client(), enabled);
}

LRESULT DialogCode(HWND window) {
  const DWORD kind = Kind(window);
  if (kind == BS_GROUPBOX) return DLGC_STATIC;
  if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  // ClearGroup relies on DLGC_RADIOBUTTON to recognise the radio buttons of this class.
  if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  return DLGC_BUTTON;
}

void SetPushed(HWND window, Button& state, bool pushed) {
  // The button repaints only when the pushed look changes.
  if (state.pushed == pushed) return;
  state.pushed = pushed;
  Redraw(window);
}

LRESULT HandleMessage(HWND window, Button& state, UINT message, WPARAM wParam, LPARAM lParam) {
  // Pen input on a group box goes to the window beneath it, so controls inside the frame still get
  // taps.
  if (Kind(window) == BS_GROUPBOX && IsPenMessage(message)) return PassPenThrough(window, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE:
      return DialogCode(window);
    case WM_SETTEXT: {
      // The default procedure stores the text first; the repaint then shows it.
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      Redraw(window);
      return result;
    }
    case WM_ENABLE:
      Redraw(window);
      return 0;
    case WM_SETFOCUS:
      state.focused = true;
      Redraw(window);
      return 0;
    case WM_KILLFOCUS:
      state.focused = false;
      // A push look held by the space bar ends with the focus. A pen-held push is left alone,
      // since the capture ends it.
      if (!state.tracking) SetPushed(window, state, false);
      Redraw(window);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!IsEnabledControl(window)) return 0;
      SetFocus(window);
      // SetFocus can destroy the window through other handlers.
      if (!IsWindow(window)) return 0;
      state.tracking = true;
      SetCapture(window);
      SetPushed(window, state, true);
      return 0;
    case WM_MOUSEMOVE:
      if (state.tracking) {
        RECT client;
        GetClientRect(window, &client);
        // The pushed look follows whether the pen is over the button, so dragging off and letting
        // go does not click.
        SetPushed(window, state, Contains(client, PointFrom(lParam)));
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!state.tracking) return 0;
      RECT client;
      GetClientRect(window, &client);
      // Inside is read before the capture is released. Tracking is cleared first, so the
      // WM_CAPTURECHANGED that ReleaseCapture causes finds nothing to reset.
      const bool inside = Contains(client, PointFrom(lParam));
      state.tracking = false;
      SetPushed(window, state, false);
      ReleaseCapture();
      if (inside && IsWindow(window)) Click(window);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (state.tracking) {
        state.tracking = false;
        SetPushed(window, state, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && IsEnabledControl(window)) SetPushed(window, state, true);
      return 0;
    case WM_KEYUP:
      // The space bar clicks only when it did the pushing, and never while the pen is tracking.
      if (wParam == VK_SPACE && state.pushed && !state.tracking) {
        SetPushed(window, state, false);
        Click(window);
      }
      return 0;
    case BM_GETCHECK:
      return static_cast<LRESULT>(state.check);
    case BM_SETCHECK:
      if (IsCheck(Kind(window)) || IsRadio(Kind(window)))
        SetCheck(window, state, wParam > BST_INDETERMINATE ? BST_CHECKED : wParam);
      return 0;
    case BM_GETSTATE:
      return static_cast<LRESULT>(state.check | (state.pushed ? BST_PUSHED : 0) | (state.focused ? BST_FOCUS : 0));
    case BM_SETSTATE:
      SetPushed(window, state, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      // Only the type bits are replaced; the other style bits stay.
      const DWORD style = (StyleOf(window) & ~static_cast<DWORD>(BS_TYPEMASK)) | (wParam & BS_TYPEMASK);
      SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(style));
      // The low word of lParam asks for a repaint.
      if (LOWORD(static_cast<uintptr_t>(lParam))) Redraw(window);
      return 0;
    }
    case BM_CLICK:
      if (IsEnabledControl(window) && Kind(window) != BS_GROUPBOX) Click(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

void RegisterButtonClass() { RegisterControlClass(WC_BUTTON, ControlProcedure<Button, Paint, HandleMessage>); }

}  // namespace ce::controls
