// List boxes: a column of text entries with one selection, vertical and horizontal scroll
// bars (WS_VSCROLL, WS_HSCROLL; the horizontal one scrolls over LB_SETHORIZONTALEXTENT),
// pen and arrow-key selection. With LBS_NOTIFY the parent hears LBN_SELCHANGE when the
// user moves the selection and LBN_DBLCLK on a double tap. A list box can also serve as a
// combo box's drop-down list (dropdown.h).
#include <algorithm>

#include "controls/control.h"
#include "controls/dropdown.h"
#include "controls/item_messages.h"
#include "controls/look.h"
#include "controls/scrollbar.h"
#include "messages/system_classes.h"

namespace ce::controls {
namespace {

// Also passed to the horizontal bar as its arrow step.
constexpr int kLineStep = 8;  // pixels a horizontal arrow tap or key scrolls

struct ListBox {
  ItemList items;
  ScrollBar vertical{ScrollBar::Orientation::kVertical};      // in entries
  ScrollBar horizontal{ScrollBar::Orientation::kHorizontal};  // in pixels
  // The entries' scrollable width in pixels, as set by LB_SETHORIZONTALEXTENT; it is never worked
  // out from the text.
  int extent = 0;
  bool focused = false;
  // What the pen holds between WM_LBUTTONDOWN and WM_LBUTTONUP: the entries, or one of the bars.
  enum class Drag { kNone, kItems, kVertical, kHorizontal } drag = Drag::kNone;
  HWND combo = nullptr;  // set while the list is a combo box's drop-down
};

struct Layout {
  RECT items;  // where the entries show
  RECT vertical;
  RECT horizontal;
  bool showVertical = false;
  bool showHorizontal = false;
};

int ItemHeight(HWND window) {
  Measurer m(window);
  // One pixel more than the font's line height, at least 1. Without a DC the fixed 14 is used.
  return m.dc() ? std::max(1, look::LineHeight(m.dc()) + 1) : 14;
}

// Which bars show depends on the room the other leaves; the page sizes follow.
Layout LayOut(HWND window, ListBox& state) {
  RECT client;
  GetClientRect(window, &client);
  const DWORD style = StyleOf(window);
  const bool always = (style & LBS_DISABLENOSCROLL) != 0;
  const int height = ItemHeight(window);
  Layout l{};
  // Showing one bar takes room from the other, so a second pass decides again with the first
  // pass's answer. With 5 entries in a client 50 high at 10 per row, all rows fit until a wide
  // extent shows the horizontal bar; then fewer than 5 fit and the vertical bar shows as well.
  for (int pass = 0; pass < 2; ++pass) {
    const int width = client.right - (l.showVertical ? ScrollBar::kThickness : 0);
    const int rows = (client.bottom - (l.showHorizontal ? ScrollBar::kThickness : 0)) / height;
    l.showVertical = (style & WS_VSCROLL) && (always || state.items.Count() > rows);
    l.showHorizontal = (style & WS_HSCROLL) && (always || state.extent > width);
  }
  const int right = client.right - (l.showVertical ? ScrollBar::kThickness : 0);
  const int bottom = client.bottom - (l.showHorizontal ? ScrollBar::kThickness : 0);
  l.items = RECT{0, 0, std::max(0, right), std::max(0, bottom)};
  l.vertical = RECT{right, 0, client.right, bottom};
  l.horizontal = RECT{0, bottom, right, client.bottom};
  // The vertical bar counts in entries, with a page of the whole rows that fit (at least 1). The
  // horizontal bar counts in pixels, with a page of the entries' width.
  state.vertical.SetRange(state.items.Count(), std::max(1, (l.items.bottom - l.items.top) / height));
  state.horizontal.SetRange(state.extent, l.items.right - l.items.left);
  state.horizontal.SetLineStep(kLineStep);
  return l;
}

void Redraw(HWND window) {
  // With LBS_NOREDRAW nothing is repainted here, but the state still changes.
  if (!(StyleOf(window) & LBS_NOREDRAW)) InvalidateRect(window, nullptr, TRUE);
}

void ScrollIntoView(HWND window, ListBox& state, int index) {
  // The bars' ranges are brought up to date before reading their page and position.
  LayOut(window, state);
  const int top = state.vertical.Position(), page = std::max(1, state.vertical.Page());
  // Showing rows 3 to 7 (page 5), index 9 sets the top to 5, making 9 the last row; index 1
  // becomes the top row.
  if (index < top)
    state.vertical.SetPosition(index);
  else if (index >= top + page)
    state.vertical.SetPosition(index - page + 1);
}

void Paint(HWND window, ListBox& state) {
  Painter painter(window);
  HDC dc = painter.dc();
  if (!dc) return;
  const Layout l = LayOut(window, state);
  const bool enabled = IsEnabledControl(window);
  look::Fill(dc, l.items, enabled ? look::kWindow : look::kFace);
  const int height = ItemHeight(window);
  const int left = l.items.left + 2 - state.horizontal.Position();
  const int first = state.vertical.Position();
  for (int i = first; i < state.items.Count(); ++i) {
    const int top = l.items.top + (i - first) * height;
    if (top >= l.items.bottom) break;
    const RECT row{l.items.left, top, l.items.right, std::min<LONG>(top + height, l.items.bottom)};
    COLORREF ink = enabled ? look::kText : look::kDisabledText;
    if (i == state.items.Selected()) {
      // A drop-down list has no focus of its own, yet its selection is painted as active.
      const bool active = state.focused || state.combo;
      look::Fill(dc, row, active ? look::kSelection : look::kInactiveSelection);
      ink = active ? look::kSelectedText : look::kText;
      if (state.focused) look::DrawFocusMark(dc, row);
    }
    look::DrawLabelAt(dc, state.items.At(i)->text, left, top, row, ink);
  }
  if (l.showVertical) state.vertical.Draw(dc, l.vertical, enabled);
  if (l.showHorizontal) state.horizontal.Draw(dc, l.horizontal, enabled);
  // The square between two shown bars belongs to neither and is filled with the face colour.
  if (l.showVertical && l.showHorizontal)
    look::Fill(dc, RECT{l.vertical.left, l.horizontal.top, l.vertical.right, l.horizontal.bottom}, look::kFace);
}

// The entry under a point of the entries' area, clamped to the entries; -1 when empty.
int ItemAt(HWND window, ListBox& state, const Layout& l, POINT p) {
  if (state.items.Count() == 0) return -1;
  const int row = (p.y - l.items.top) / ItemHeight(window);
  // Integer division rounds a point just above the area to row 0, so the row above the top is
  // chosen explicitly; clamping then keeps the index within the entries.
  const int index = state.vertical.Position() + (p.y < l.items.top ? -1 : row);
  return std::clamp(index, 0, state.items.Count() - 1);
}

void Tell(HWND window, const ListBox& state, WORD code) {
  // A drop-down list never notifies; it reports to the combo with kDropDownPicked instead.
  if (!state.combo && (StyleOf(window) & LBS_NOTIFY)) Notify(window, code);
}

// Selects an entry for the user; answers whether the selection moved.
bool Choose(HWND window, ListBox& state, int index) {
  // Choosing the selected entry again only scrolls it into view and sends no LBN_SELCHANGE.
  if (index < 0 || index == state.items.Selected()) {
    if (index >= 0) ScrollIntoView(window, state, index);
    return false;
  }
  state.items.Select(index);
  ScrollIntoView(window, state, index);
  Redraw(window);
  Tell(window, state, LBN_SELCHANGE);
  return true;
}

void Key(HWND window, ListBox& state, WPARAM key) {
  const int count = state.items.Count();
  const int page = std::max(1, state.vertical.Page());
  const int current = state.items.Selected();
  int next;
  switch (key) {
    case VK_UP: next = current < 0 ? 0 : current - 1; break;
    case VK_DOWN: next = current + 1; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    // Page keys move one row less than a page, so one row stays in view: from 10 with a page of 5,
    // Page Down gives 14 and Page Up gives 6.
    case VK_PRIOR: next = current < 0 ? 0 : current - page + 1; break;
    case VK_NEXT: next = current < 0 ? 0 : current + page - 1; break;
    case VK_LEFT:
    case VK_RIGHT:
      LayOut(window, state);
      if (state.horizontal.SetPosition(state.horizontal.Position() + (key == VK_LEFT ? -kLineStep : kLineStep)))
        Redraw(window);
      return;
    default: return;
  }
  // The clamp makes Up on the first entry and Down on the last choose the selected entry again,
  // which changes nothing.
  if (count == 0) return;
  Choose(window, state, std::clamp(next, 0, count - 1));
}

// Pen down (or the second tap of a double tap) on the list.
void PenDown(HWND window, ListBox& state, POINT p, bool doubleTap) {
  const Layout l = LayOut(window, state);
  RECT client;
  GetClientRect(window, &client);
  if (state.combo && !Contains(client, p)) {
    // A tap outside a drop-down cancels it.
    SendMessageW(state.combo, kDropDownPicked, static_cast<WPARAM>(-1), 0);
    return;  // the combo has destroyed the list
  }
  // A drop-down does not take the focus.
  if (!state.combo) SetFocus(window);
  // Handlers of the focus change may destroy the list.
  if (!IsWindow(window)) return;
  if (l.showVertical && Contains(l.vertical, p)) {
    if (state.vertical.PenDown(p, l.vertical)) Redraw(window);
    state.drag = ListBox::Drag::kVertical;
  } else if (l.showHorizontal && Contains(l.horizontal, p)) {
    if (state.horizontal.PenDown(p, l.horizontal)) Redraw(window);
    state.drag = ListBox::Drag::kHorizontal;
  } else if (Contains(l.items, p)) {
    const int row = (p.y - l.items.top) / ItemHeight(window);
    const int index = state.vertical.Position() + row;
    // A tap below the last entry neither selects nor takes the capture.
    if (!state.items.Valid(index)) return;
    state.drag = ListBox::Drag::kItems;
    Choose(window, state, index);
    if (!IsWindow(window)) return;
    // The second tap of a double tap holds nothing and takes no capture; it only tells the parent
    // LBN_DBLCLK.
    if (doubleTap) {
      state.drag = ListBox::Drag::kNone;
      Tell(window, state, LBN_DBLCLK);
      return;
    }
  } else {
    return;
  }
  // Only a drag on a bar or on the entries reaches here, so PenUp releases the capture exactly
  // when a drag was set.
  SetCapture(window);
}

void PenMove(HWND window, ListBox& state, POINT p) {
  const Layout l = LayOut(window, state);
  switch (state.drag) {
    case ListBox::Drag::kItems:
      // Dragging past either edge selects the first or last entry, and Choose scrolls it into
      // view.
      if (state.items.Count() > 0) Choose(window, state, ItemAt(window, state, l, p));
      break;
    case ListBox::Drag::kVertical:
      if (state.vertical.PenMove(p, l.vertical)) Redraw(window);
      break;
    case ListBox::Drag::kHorizontal:
      if (state.horizontal.PenMove(p, l.horizontal)) Redraw(window);
      break;
    case ListBox::Drag::kNone:
      break;
  }
}

void PenUp(ListBox& state) {
  const ListBox::Drag drag = state.drag;
  state.drag = ListBox::Drag::kNone;
  state.vertical.PenUp();
  state.horizontal.PenUp();
  // A drop-down keeps the capture after the pen lifts, since the combo ends it by destroying the
  // list.
  if (!state.combo) {
    if (drag != ListBox::Drag::kNone) ReleaseCapture();
    return;
  }
  // This send comes last because the combo destroys the list in answer. A lift after dragging a
  // bar leaves the drop-down open.
  if (drag == ListBox::Drag::kItems)
    SendMessageW(state.combo, kDropDownPicked, static_cast<WPARAM>(state.items.Selected()), 0);
}

LRESULT GetItemRect(HWND window, ListBox& state, int index, RECT* out) {
  if (!out || !state.items.Valid(index)) return LB_ERR;
  const Layout l = LayOut(window, state);
  const int height = ItemHeight(window);
  // Entries scrolled out of view get rectangles above or below the entries' area.
  const int top = l.items.top + (index - state.vertical.Position()) * height;
  *out = RECT{l.items.left, top, l.items.right, top + height};
  return LB_OKAY;
}

LRESULT HandleMessage(HWND window, ListBox& state, UINT message, WPARAM wParam, LPARAM lParam) {
  // The shared entry messages come first; the switch below answers only the rest.
  if (const auto answer = HandleItemMessage(window, state.items, kListBoxItems, Redraw, message, wParam, lParam))
    return *answer;
  const int index = static_cast<int>(static_cast<intptr_t>(wParam));
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
    case WM_SIZE:
    case WM_ENABLE: {
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      Redraw(window);
      return result;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      state.focused = message == WM_SETFOCUS;
      Redraw(window);
      Tell(window, state, state.focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      Key(window, state, wParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      PenDown(window, state, PointFrom(lParam), message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE:
      if (wParam & MK_LBUTTON) PenMove(window, state, PointFrom(lParam));
      return 0;
    case WM_LBUTTONUP:
      PenUp(state);
      return 0;
    case WM_MOUSEWHEEL:
      LayOut(window, state);
      if (state.vertical.SetPosition(state.vertical.Position() + WheelRows(wParam))) Redraw(window);
      return 0;
    case WM_CAPTURECHANGED:
      state.drag = ListBox::Drag::kNone;
      // A drop-down that loses the pen to another window closes.
      if (state.combo && reinterpret_cast<HWND>(lParam) != window)
        PostMessageW(state.combo, kDropDownPicked, static_cast<WPARAM>(-1), 0);
      return 0;
    case kDropDownAttach:
      state.combo = reinterpret_cast<HWND>(wParam);
      // Opening the drop-down shows the entry already selected.
      if (state.items.Selected() >= 0) ScrollIntoView(window, state, state.items.Selected());
      return 0;
    case LB_RESETCONTENT:
      state.items.Clear();
      state.vertical.SetPosition(0);
      Redraw(window);
      return 0;
    case LB_SETCURSEL:
      // -1 clears the selection and still answers LB_ERR; a bad index leaves the selection alone.
      if (!state.items.Select(index)) return LB_ERR;
      if (index >= 0) ScrollIntoView(window, state, index);
      Redraw(window);
      return index >= 0 ? index : LB_ERR;
    case LB_GETTOPINDEX:
      LayOut(window, state);
      return state.vertical.Position();
    case LB_SETTOPINDEX:
      if (!state.items.Valid(index)) return LB_ERR;
      LayOut(window, state);
      if (state.vertical.SetPosition(index)) Redraw(window);
      return LB_OKAY;
    case LB_FINDSTRINGEXACT:
      // wParam is the entry to search after; -1 searches from the start.
      return state.items.FindExact(index, TextParam(lParam));
    case LB_GETHORIZONTALEXTENT:
      return state.extent;
    case LB_SETHORIZONTALEXTENT:
      // The extent is capped at 0x7FFF pixels.
      state.extent = static_cast<int>(std::min<WPARAM>(wParam, 0x7FFF));
      Redraw(window);
      return 0;
    case LB_GETITEMRECT:
      return GetItemRect(window, state, index, reinterpret_cast<RECT*>(lParam));
    case LB_GETITEMHEIGHT:
      return ItemHeight(window);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

// Registers WC_EDIT's list box counterpart, WC_LISTBOX, with this file's painting and message
// handling over a ListBox state.
void RegisterListBoxClass() { RegisterControlClass(WC_LISTBOX, ControlProcedure<ListBox, Paint, HandleMessage>); }

}  // namespace ce::controls
