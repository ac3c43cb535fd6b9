// Drop-down list combo boxes (CBS_DROPDOWNLIST): a field showing the selected entry and a
// button; a tap or Alt+Down opens the entries in a list box popup below the field (above
// it when the screen ends first), and a pick, a tap outside, Enter or Escape closes it. The
// template's height is the height of field and open list together; the window itself
// keeps the field's height. The parent hears CBN_SELCHANGE when the user picks another
// entry, and CBN_DROPDOWN / CBN_CLOSEUP.
#include <algorithm>

#include "controls/control.h"
#include "controls/dropdown.h"
#include "controls/item_messages.h"
#include "controls/look.h"
#include "controls/scrollbar.h"
#include "messages/system_classes.h"

namespace ce::controls {
namespace {

// The state kept for each combo box window. The items live here; the popup list only shows a copy
// while it is open.
struct ComboBox {
  ItemList items;
  int droppedHeight = 0;  // field and list, as created
  HWND list = nullptr;    // the open drop-down list
  bool focused = false;
};

int FieldHeight(HWND window) {
  Measurer m(window);
  return (m.dc() ? look::LineHeight(m.dc()) : 12) + 6;
}

// TRUE erases the background as well as invalidating.
void Redraw(HWND window) { InvalidateRect(window, nullptr, TRUE); }

// The window keeps the field's height.
void FitField(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  const int height = FieldHeight(window);
  // SetWindowPos is called only when the height differs.
  if (r.bottom - r.top != height)
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Paint(HWND window, const ComboBox& state) {
  Painter painter(window);
  HDC dc = painter.dc();
  if (!dc) return;
  const bool enabled = IsEnabledControl(window);
  const RECT inside = look::DrawFrame(dc, painter.client(), look::Frame::kSunken);
  look::Fill(dc, inside, enabled ? look::kWindow : look::kFace);
  // The button is one scroll bar thick, but never starts left of the inside. A box too narrow for
  // it gets a button as wide as the inside.
  const RECT button{std::max(inside.left, inside.right - ScrollBar::kThickness), inside.top, inside.right, inside.bottom};
  // The button looks pushed for as long as the list is open.
  look::DrawArrow(dc, look::DrawButtonFace(dc, button, state.list != nullptr, false), look::Direction::kDown,
                  enabled ? look::kText : look::kShadow);
  const RECT field{inside.left + 1, inside.top + 1, button.left - 1, inside.bottom - 1};
  COLORREF ink = enabled ? look::kText : look::kDisabledText;
  // The focus highlight is drawn only while the list is closed, since the open list shows the
  // selection itself.
  if (state.focused && !state.list) {
    look::Fill(dc, field, look::kSelection);
    ink = look::kSelectedText;
  }
  // The selected entry's text is drawn only when At finds an entry at the selected index.
  if (const ItemList::Item* item = state.items.At(state.items.Selected()))
    look::DrawLabel(dc, item->text, RECT{field.left + 2, field.top, field.right, field.bottom},
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, ink);
  if (state.focused && !state.list) look::DrawFocusMark(dc, field);
}

void Close(HWND window, ComboBox& state, int picked) {
  if (!state.list) return;
  const HWND list = state.list;
  // The pointer is cleared before DestroyWindow, so a Close reached again during the destruction
  // finds nothing open and returns.
  state.list = nullptr;
  if (GetCapture() == list) ReleaseCapture();
  DestroyWindow(list);
  Redraw(window);
  Notify(window, CBN_CLOSEUP);
  // A cancel (-1), or a pick of the entry already selected, closes the list without CBN_SELCHANGE.
  if (!IsWindow(window) || picked < 0 || picked == state.items.Selected()) return;
  state.items.Select(picked);
  Redraw(window);
  Notify(window, CBN_SELCHANGE);
}

void Open(HWND window, ComboBox& state) {
  if (state.list || !IsEnabledControl(window)) return;
  // The parent hears CBN_DROPDOWN before the list exists and may destroy the combo box in reply.
  Notify(window, CBN_DROPDOWN);
  if (!IsWindow(window)) return;
  RECT field;
  GetWindowRect(window, &field);
  HWND top = window;
  while (StyleOf(top) & WS_CHILD) top = GetParent(top);
  const HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  // The height of 10 is only a placeholder until the item height is known below.
  HWND list = CreateWindowExW(WS_EX_TOPMOST, WC_LISTBOX, u"", WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT,
                              field.left, field.bottom, field.right - field.left, 10, top, nullptr, nullptr, nullptr);
  if (!list) return;
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (int i = 0; i < state.items.Count(); ++i)
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(state.items.At(i)->text.c_str()));
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(state.items.Selected()), 0);
  // As many rows as the entries need and the created height allows, at least one.
  const int row = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  const int room = std::max(row, state.droppedHeight - static_cast<int>(field.bottom - field.top));
  // Example: rows 15 high, droppedHeight 100 and a field 20 high leave room 80, so at most 5 rows
  // fit. Three entries give 3 rows, 47 pixels. No entries still give one row.
  const int rows = std::clamp(state.items.Count(), 1, std::max(1, room / row));
  const int height = rows * row + 2;
  int y = field.bottom;
  // The list opens above the field only when it runs past the bottom of the screen and fits above.
  if (y + height > GetSystemMetrics(SM_CYSCREEN) && field.top - height >= 0) y = field.top - height;
  SetWindowPos(list, HWND_TOPMOST, field.left, y, field.right - field.left, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  state.list = list;
  // This tells the list which combo box to report a pick to, through kDropDownPicked.
  SendMessageW(list, kDropDownAttach, reinterpret_cast<WPARAM>(window), 0);
  // The capture sends taps outside the list to the list as well.
  SetCapture(list);
  Redraw(window);
}

// Keys while closed move the selection; while open they move within the list, and Enter
// or Escape close it.
void Key(HWND window, ComboBox& state, WPARAM key) {
  // The high bit of GetKeyState is set while Alt is held.
  const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  if (alt && (key == VK_DOWN || key == VK_UP)) {
    if (state.list)
      Close(window, state, static_cast<int>(SendMessageW(state.list, LB_GETCURSEL, 0, 0)));
    else
      Open(window, state);
    return;
  }
  if (state.list) {
    if (key == VK_RETURN)
      Close(window, state, static_cast<int>(SendMessageW(state.list, LB_GETCURSEL, 0, 0)));
    else if (key == VK_ESCAPE)
      Close(window, state, -1);
    else
      SendMessageW(state.list, WM_KEYDOWN, key, 0);
    return;
  }
  const int count = state.items.Count(), current = state.items.Selected();
  int next;
  switch (key) {
    case VK_UP: case VK_LEFT: next = current - 1; break;
    case VK_DOWN: case VK_RIGHT: next = current + 1; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    // Keys other than these are ignored while the list is closed.
    default: return;
  }
  if (count == 0) return;
  // Example: with nothing selected (-1), Up gives -2, which is clamped to 0.
  next = std::clamp(next, 0, count - 1);
  if (next == current) return;
  state.items.Select(next);
  Redraw(window);
  Notify(window, CBN_SELCHANGE);
}

LRESULT HandleMessage(HWND window, ComboBox& state, UINT message, WPARAM wParam, LPARAM lParam) {
  // The shared item messages are handled first; the ones below are what remains.
  if (const auto answer = HandleItemMessage(window, state.items, kComboBoxItems, Redraw, message, wParam, lParam))
    return *answer;
  const int index = static_cast<int>(static_cast<intptr_t>(wParam));
  switch (message) {
    case WM_NCCREATE:
      // The created height is kept before FitField shrinks the window to the field.
      if (const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam)) state.droppedHeight = create->cy;
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CREATE:
      FitField(window);
      return 0;
    case WM_DESTROY:
      Close(window, state, -1);
      return 0;
    case WM_GETDLGCODE:
      // An open list keeps Enter and Escape from the dialog.
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (state.list ? DLGC_WANTALLKEYS : 0);
    case WM_SETFONT: {
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      FitField(window);
      Redraw(window);
      return result;
    }
    case WM_ENABLE:
      if (!wParam) Close(window, state, -1);
      Redraw(window);
      return 0;
    case WM_SETFOCUS:
      state.focused = true;
      Redraw(window);
      Notify(window, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state.focused = false;
      // Close can notify the parent, which may destroy the window.
      Close(window, state, -1);
      if (!IsWindow(window)) return 0;
      Redraw(window);
      Notify(window, CBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(window);
      // The window is checked again because SetFocus can destroy it.
      if (IsWindow(window) && !state.list) Open(window, state);
      return 0;
    case WM_KEYDOWN:
      Key(window, state, wParam);
      return 0;
    case kDropDownPicked:
      // The list reports the picked index in wParam; Close applies it.
      Close(window, state, index);
      return 0;
    case CB_RESETCONTENT:
      state.items.Clear();
      Redraw(window);
      return CB_OKAY;
    case CB_SETCURSEL:
      // When Select rejects the index, CB_ERR is returned. An accepted negative index also returns
      // CB_ERR.
      if (!state.items.Select(index)) return CB_ERR;
      Redraw(window);
      return index >= 0 ? index : CB_ERR;
    case CB_SHOWDROPDOWN:
      if (wParam)
        Open(window, state);
      else
        Close(window, state, -1);
      // TRUE is returned whether or not the list actually opened or closed.
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return state.list ? TRUE : FALSE;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

void RegisterComboBoxClass() { RegisterControlClass(WC_COMBOBOX, ControlProcedure<ComboBox, Paint, HandleMessage>); }

}  // namespace ce::controls
