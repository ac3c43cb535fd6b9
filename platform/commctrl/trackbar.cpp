// The trackbar: a thumb on a sunken channel, horizontal or (TBS_VERT) vertical, the minimum
// at the left or top. The pen drags the thumb (TB_THUMBTRACK while it moves, TB_THUMBPOSITION
// and TB_ENDTRACK when it lifts) or, tapped beside the thumb, pages towards the tap; keys
// step by a line or a page or jump to an end. The thumb moves only on pen moves, never on the
// lift, so the position read before a lift is the position the drag ends with.
#include <algorithm>
#include <cstdlib>

#include "ce/dialogs.h"
#include "ce/trackbar.h"
#include "ce/windows.h"
#include "commctrl/classes.h"
#include "commctrl/control_state.h"
#include "controls/control.h"
#include "controls/look.h"

namespace ce::controls {
namespace {

namespace look = ce::controls::look;

constexpr int kThumbLength = 11;     // along the channel
constexpr int kMaxThumbBreadth = 21;  // across it
constexpr int kChannelBreadth = 4;
constexpr int kMargin = 3;  // between the control's edge and the thumb's farthest travel

enum class Drag { kNone, kThumb, kPage };

struct TrackbarState {
  LONG min = 0;
  LONG max = 100;
  LONG pos = 0;
  LONG line = 1;
  LONG page = 0;  // 0: a fifth of the range
  Drag drag = Drag::kNone;
  int grip = 0;  // during a thumb drag: the pen's distance from the thumb's centre
  bool focused = false;
};

bool IsVertical(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & TBS_VERT) != 0; }

LONG PageSize(const TrackbarState& s) { return s.page > 0 ? s.page : std::max<LONG>(1, (s.max - s.min) / 5); }

// Geometry in "along, across" terms; vertical controls swap x and y.
struct Geometry {
  bool vertical = false;
  int length = 0;   // client extent along the channel
  int breadth = 0;  // across it
  int first = 0;    // thumb centre at the minimum
  int last = 0;     // thumb centre at the maximum
};

Geometry Measure(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  Geometry g;
  g.vertical = IsVertical(window);
  g.length = g.vertical ? client.bottom : client.right;
  g.breadth = g.vertical ? client.right : client.bottom;
  g.first = kMargin + kThumbLength / 2;
  g.last = std::max(g.first, g.length - kMargin - kThumbLength / 2 - 1);
  return g;
}

int CentreOf(const Geometry& g, const TrackbarState& s) {
  if (s.max <= s.min) return g.first;
  const long long span = g.last - g.first;
  return g.first + static_cast<int>((span * (s.pos - s.min) + (s.max - s.min) / 2) / (s.max - s.min));
}

LONG PositionAt(const Geometry& g, const TrackbarState& s, int along) {
  if (g.last <= g.first || s.max <= s.min) return s.min;
  const long long offset = std::clamp(along, g.first, g.last) - g.first;
  const long long span = g.last - g.first;
  return s.min + static_cast<LONG>((offset * (s.max - s.min) + span / 2) / span);
}

// A rectangle given along/across, in client coordinates.
RECT Oriented(const Geometry& g, int alongFrom, int alongTo, int acrossFrom, int acrossTo) {
  return g.vertical ? RECT{acrossFrom, alongFrom, acrossTo, alongTo} : RECT{alongFrom, acrossFrom, alongTo, acrossTo};
}

RECT ThumbRect(const Geometry& g, const TrackbarState& s) {
  const int breadth = std::min(kMaxThumbBreadth, std::max(4, g.breadth - 2 * kMargin));
  const int across = (g.breadth - breadth) / 2;
  const int centre = CentreOf(g, s);
  return Oriented(g, centre - kThumbLength / 2, centre + kThumbLength / 2 + 1, across, across + breadth);
}

RECT ChannelRect(const Geometry& g) {
  const int across = (g.breadth - kChannelBreadth) / 2;
  return Oriented(g, kMargin, g.length - kMargin, across, across + kChannelBreadth);
}

void Paint(HWND window, const TrackbarState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  const Geometry g = Measure(window);
  const bool enabled = IsWindowEnabled(window) != FALSE;
  look::Fill(dc, client, look::kFace);
  look::DrawFrame(dc, ChannelRect(g), look::Frame::kSunken);
  const RECT thumb = ThumbRect(g, state);
  if (enabled) {
    look::Fill(dc, look::DrawFrame(dc, thumb, look::Frame::kRaised), look::kFace);
  } else {
    // Dimmed: a flat grey outline and no lit edge.
    look::Fill(dc, thumb, look::kFace);
    look::Outline(dc, thumb, look::kShadow);
  }
  if (state.focused) look::DrawFocusMark(dc, client);
  EndPaint(window, &paint);
}

// Tells the parent of a change with WM_HSCROLL or WM_VSCROLL.
void Tell(HWND window, WORD code, LONG pos) {
  const WORD high = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(pos) : 0;
  SendMessageW(GetParent(window), IsVertical(window) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, high),
               reinterpret_cast<LPARAM>(window));
}

// Moves the thumb; answers whether the position changed.
bool MoveTo(HWND window, TrackbarState& state, LONG pos, bool redraw) {
  pos = std::clamp(pos, state.min, state.max);
  if (pos == state.pos) return false;
  state.pos = pos;
  if (redraw) InvalidateRect(window, nullptr, TRUE);
  return true;
}

void SetRange(HWND window, TrackbarState& state, LONG min, LONG max, bool redraw) {
  state.min = min;
  state.max = std::max(min, max);
  state.pos = std::clamp(state.pos, state.min, state.max);
  if (redraw) InvalidateRect(window, nullptr, TRUE);
}

int AlongOf(const Geometry& g, POINT p) { return g.vertical ? p.y : p.x; }

void PenDown(HWND window, TrackbarState& state, POINT p) {
  SetFocus(window);
  const Geometry g = Measure(window);
  const RECT thumb = ThumbRect(g, state);
  const int along = AlongOf(g, p);
  if (Contains(thumb, p)) {
    state.drag = Drag::kThumb;
    state.grip = along - CentreOf(g, state);
    SetCapture(window);
    return;
  }
  // Beside the thumb: one page towards the tap, stopping at the tap.
  state.drag = Drag::kPage;
  SetCapture(window);
  const LONG target = PositionAt(g, state, along);
  const bool up = along < CentreOf(g, state);
  const LONG paged = up ? std::max(target, state.pos - PageSize(state)) : std::min(target, state.pos + PageSize(state));
  MoveTo(window, state, paged, true);
  Tell(window, up ? TB_PAGEUP : TB_PAGEDOWN, state.pos);
}

void PenMove(HWND window, TrackbarState& state, POINT p) {
  if (state.drag != Drag::kThumb) return;
  const Geometry g = Measure(window);
  if (MoveTo(window, state, PositionAt(g, state, AlongOf(g, p) - state.grip), true))
    Tell(window, TB_THUMBTRACK, state.pos);
}

void PenUp(HWND window, TrackbarState& state) {
  const Drag drag = state.drag;
  state.drag = Drag::kNone;
  if (drag == Drag::kNone) return;
  if (GetCapture() == window) ReleaseCapture();
  if (drag == Drag::kThumb) Tell(window, TB_THUMBPOSITION, state.pos);
  Tell(window, TB_ENDTRACK, state.pos);
}

// The step a key makes, as a code and a new position; false for keys the trackbar ignores.
bool KeyStep(const TrackbarState& state, WPARAM key, WORD* code, LONG* pos) {
  switch (key) {
    case VK_LEFT:
    case VK_UP:
      *code = TB_LINEUP, *pos = state.pos - state.line;
      return true;
    case VK_RIGHT:
    case VK_DOWN:
      *code = TB_LINEDOWN, *pos = state.pos + state.line;
      return true;
    case VK_PRIOR:
      *code = TB_PAGEUP, *pos = state.pos - PageSize(state);
      return true;
    case VK_NEXT:
      *code = TB_PAGEDOWN, *pos = state.pos + PageSize(state);
      return true;
    case VK_HOME:
      *code = TB_TOP, *pos = state.min;
      return true;
    case VK_END:
      *code = TB_BOTTOM, *pos = state.max;
      return true;
    default:
      return false;
  }
}

LRESULT HandleMessage(HWND window, TrackbarState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(window, state);
      return 0;
    case WM_LBUTTONDOWN:
      PenDown(window, state, PointFrom(lParam));
      return 0;
    case WM_MOUSEMOVE:
      PenMove(window, state, PointFrom(lParam));
      return 0;
    case WM_LBUTTONUP:
      PenUp(window, state);
      return 0;
    case WM_CAPTURECHANGED:
      if (state.drag != Drag::kNone && reinterpret_cast<HWND>(lParam) != window) PenUp(window, state);
      return 0;
    case WM_KEYDOWN: {
      WORD code;
      LONG pos;
      if (!KeyStep(state, wParam, &code, &pos)) return 0;
      MoveTo(window, state, pos, true);
      Tell(window, code, state.pos);
      return 0;
    }
    case WM_KEYUP: {
      WORD code;
      LONG pos;
      if (KeyStep(state, wParam, &code, &pos)) Tell(window, TB_ENDTRACK, state.pos);
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      state.focused = message == WM_SETFOCUS;
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_ENABLE:
    case WM_SIZE:
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case TBM_GETPOS:
      return state.pos;
    case TBM_GETRANGEMIN:
      return state.min;
    case TBM_GETRANGEMAX:
      return state.max;
    case TBM_SETPOS:
      MoveTo(window, state, static_cast<LONG>(lParam), wParam != 0);
      return 0;
    case TBM_SETRANGE:
      SetRange(window, state, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)), wParam != 0);
      return 0;
    case TBM_SETRANGEMIN:
      SetRange(window, state, static_cast<LONG>(lParam), std::max(state.max, static_cast<LONG>(lParam)), wParam != 0);
      return 0;
    case TBM_SETRANGEMAX:
      SetRange(window, state, std::min(state.min, static_cast<LONG>(lParam)), static_cast<LONG>(lParam), wParam != 0);
      return 0;
    case TBM_SETPAGESIZE: {
      const LONG previous = PageSize(state);
      state.page = std::max<LONG>(0, static_cast<LONG>(lParam));
      return previous;
    }
    case TBM_GETPAGESIZE:
      return PageSize(state);
    case TBM_SETLINESIZE: {
      const LONG previous = state.line;
      state.line = std::max<LONG>(0, static_cast<LONG>(lParam));
      return previous;
    }
    case TBM_GETLINESIZE:
      return state.line;
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return 0;
      const Geometry g = Measure(window);
      *rect = message == TBM_GETTHUMBRECT ? ThumbRect(g, state) : ChannelRect(g);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

void RegisterTrackbarClass() {
  commctrl::RegisterStateClass(TRACKBAR_CLASSW, commctrl::StateProcedure<TrackbarState, HandleMessage>);
}

}  // namespace ce::controls
