// The tab control: a row of tabs over a raised body. Picking a tab (pen or arrow keys) asks
// the parent with TCN_SELCHANGING, selects it, invalidates the tab row and tells the parent
// with TCN_SELCHANGE; the repaint that follows is what pages that follow the selection
// (subclassing WM_PAINT) rely on. Only the tab row is invalidated: the body belongs to the
// pages and windows laid over it.
#include <algorithm>
#include <string>
#include <vector>

#include "ce/dialogs.h"
#include "ce/tabcontrol.h"
#include "ce/windows.h"
#include "commctrl/classes.h"
#include "commctrl/control_state.h"
#include "controls/control.h"
#include "controls/look.h"

namespace ce::controls {
namespace {

namespace look = ce::controls::look;

constexpr int kRowLeft = 2;     // the first tab starts this far in
constexpr int kTabPadding = 6;  // either side of a tab's text
constexpr int kMinTabWidth = 24;
constexpr int kRaise = 2;       // the selected tab stands this much taller and wider

struct Item {
  std::u16string text;
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
};

struct TabState {
  std::vector<Item> items;
  int selected = -1;
  bool focused = false;
};

// The layout of the row, measured with the control's font.
struct Layout {
  int rowHeight = 0;            // tabs stand from y kRaise to rowHeight; the body starts there
  std::vector<RECT> tabs;       // unselected rectangles
};

Layout Measure(HWND window, const TabState& state) {
  Layout layout;
  HDC dc = GetDC(window);
  HGDIOBJ oldFont = SelectObject(dc, look::FontOr(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0))));
  layout.rowHeight = look::LineHeight(dc) + 6 + kRaise;
  int x = kRowLeft;
  for (const Item& item : state.items) {
    const int width = std::max(kMinTabWidth, look::TextWidth(dc, item.text) + 2 * kTabPadding);
    layout.tabs.push_back(RECT{x, kRaise, x + width, layout.rowHeight});
    x += width;
  }
  SelectObject(dc, oldFont);
  ReleaseDC(window, dc);
  return layout;
}

// The tab under a point (client coordinates), the selected one first as it stands raised; -1 for none.
int HitTab(const Layout& layout, int selected, POINT p) {
  auto raised = [&](int i) {
    RECT r = layout.tabs[i];
    return RECT{r.left - kRaise, 0, r.right + kRaise, r.bottom};
  };
  if (selected >= 0 && selected < static_cast<int>(layout.tabs.size()) && Contains(raised(selected), p)) return selected;
  for (int i = 0; i < static_cast<int>(layout.tabs.size()); ++i)
    if (Contains(layout.tabs[i], p)) return i;
  return -1;
}

void InvalidateRow(HWND window) {
  auto state = commctrl::States<TabState>().Find(window);
  if (!state) return;
  RECT client;
  GetClientRect(window, &client);
  const Layout layout = Measure(window, *state);
  // The body's top frame joins the selected tab, so it is redrawn with the row.
  RECT row{0, 0, client.right, layout.rowHeight + look::FrameWidth(look::Frame::kRaised)};
  InvalidateRect(window, &row, TRUE);
}

// The user picks tab `index`: the parent may refuse; the selection changes and the row repaints.
void Pick(HWND window, int index) {
  {
    auto state = commctrl::States<TabState>().Find(window);
    if (!state || index == state->selected || index < 0 || index >= static_cast<int>(state->items.size())) return;
  }
  if (commctrl::Notify(window, TCN_SELCHANGING)) return;
  auto state = commctrl::States<TabState>().Find(window);
  if (!state || index >= static_cast<int>(state->items.size())) return;
  state->selected = index;
  InvalidateRow(window);
  commctrl::Notify(window, TCN_SELCHANGE);
}

void DrawTab(HDC dc, const RECT& r, const Item& item, bool selected, bool focused, bool enabled) {
  look::Fill(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom}, look::kFace);
  look::Fill(dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom}, look::kHighlight);        // left edge
  look::Fill(dc, RECT{r.left + 1, r.top, r.right - 1, r.top + 1}, look::kHighlight);      // top edge
  look::Fill(dc, RECT{r.right - 2, r.top + 1, r.right - 1, r.bottom}, look::kShadow);     // right edge
  look::Fill(dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom}, look::kDarkShadow);
  RECT text{r.left + kTabPadding / 2, r.top + 1, r.right - kTabPadding / 2, r.bottom};
  look::DrawLabel(dc, item.text, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, look::kText, enabled);
  if (selected && focused) look::DrawFocusMark(dc, RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 1});
}

void Paint(HWND window, const TabState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  const Layout layout = Measure(window, state);
  HGDIOBJ oldFont = SelectObject(dc, look::FontOr(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0))));
  const bool enabled = IsWindowEnabled(window) != FALSE;
  look::Fill(dc, RECT{0, 0, client.right, layout.rowHeight}, look::kFace);
  // The body is filled too: what a page hidden since the last paint covered must go.
  const RECT body{0, layout.rowHeight, client.right, client.bottom};
  look::Fill(dc, body, look::kFace);
  look::DrawFrame(dc, body, look::Frame::kRaised);
  for (int i = 0; i < static_cast<int>(state.items.size()); ++i)
    if (i != state.selected) DrawTab(dc, layout.tabs[i], state.items[i], false, false, enabled);
  if (state.selected >= 0 && state.selected < static_cast<int>(layout.tabs.size())) {
    const RECT r = layout.tabs[state.selected];
    // Raised and wider, and open at the bottom into the body.
    DrawTab(dc, RECT{r.left - kRaise, 0, r.right + kRaise, r.bottom + look::FrameWidth(look::Frame::kRaised)},
            state.items[state.selected], true, state.focused, enabled);
  }
  SelectObject(dc, oldFont);
  EndPaint(window, &paint);
}

LRESULT InsertItem(HWND window, TabState& state, WPARAM index, const TCITEMW* item) {
  if (!item || index > state.items.size()) return -1;
  Item made;
  if ((item->mask & TCIF_TEXT) && item->pszText) made.text = item->pszText;
  if (item->mask & TCIF_IMAGE) made.image = item->iImage;
  if (item->mask & TCIF_PARAM) made.param = item->lParam;
  const int at = static_cast<int>(index);
  state.items.insert(state.items.begin() + at, std::move(made));
  if (state.selected < 0)
    state.selected = 0;  // the first tab is selected
  else if (at <= state.selected)
    ++state.selected;  // the selection stays with its tab
  InvalidateRect(window, nullptr, TRUE);
  return at;
}

LRESULT GetItem(const TabState& state, WPARAM index, TCITEMW* item) {
  if (!item || index >= state.items.size()) return FALSE;
  const Item& source = state.items[index];
  if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
    const size_t n = std::min(source.text.size(), static_cast<size_t>(item->cchTextMax - 1));
    std::copy_n(source.text.begin(), n, item->pszText);
    item->pszText[n] = u'\0';
  }
  if (item->mask & TCIF_IMAGE) item->iImage = source.image;
  if (item->mask & TCIF_PARAM) item->lParam = source.param;
  if (item->mask & TCIF_STATE) item->dwState = source.state & item->dwStateMask;
  return TRUE;
}

LRESULT SetItem(HWND window, TabState& state, WPARAM index, const TCITEMW* item) {
  if (!item || index >= state.items.size()) return FALSE;
  Item& target = state.items[index];
  if (item->mask & TCIF_TEXT) target.text = item->pszText ? item->pszText : u"";
  if (item->mask & TCIF_IMAGE) target.image = item->iImage;
  if (item->mask & TCIF_PARAM) target.param = item->lParam;
  if (item->mask & TCIF_STATE) target.state = (target.state & ~item->dwStateMask) | (item->dwState & item->dwStateMask);
  InvalidateRect(window, nullptr, TRUE);
  return TRUE;
}

LRESULT DeleteItem(HWND window, TabState& state, WPARAM index) {
  if (index >= state.items.size()) return FALSE;
  const int at = static_cast<int>(index);
  state.items.erase(state.items.begin() + at);
  if (at < state.selected || (at == state.selected && at == static_cast<int>(state.items.size())))
    --state.selected;
  InvalidateRect(window, nullptr, TRUE);
  return TRUE;
}

LRESULT HandleMessage(HWND window, TabState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(window, state);
      return 0;
    case WM_LBUTTONDOWN: {
      const int index = HitTab(Measure(window, state), state.selected, PointFrom(lParam));
      if (GetWindowLongW(window, GWL_STYLE) & WS_TABSTOP) SetFocus(window);
      if (index >= 0) Pick(window, index);
      return 0;
    }
    case WM_KEYDOWN: {
      const int count = static_cast<int>(state.items.size());
      if (count == 0) return 0;
      if (wParam == VK_LEFT) Pick(window, std::max(0, state.selected - 1));
      if (wParam == VK_RIGHT) Pick(window, std::min(count - 1, state.selected + 1));
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      state.focused = message == WM_SETFOCUS;
      InvalidateRow(window);
      return 0;
    case WM_ENABLE:
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(state.items.size());
    case TCM_INSERTITEMW:
      return InsertItem(window, state, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_GETITEMW:
      return GetItem(state, wParam, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_SETITEMW:
      return SetItem(window, state, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_DELETEITEM:
      return DeleteItem(window, state, wParam);
    case TCM_DELETEALLITEMS:
      state.items.clear();
      state.selected = -1;
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case TCM_GETCURSEL:
      return state.selected;
    case TCM_SETCURSEL: {
      if (wParam >= state.items.size()) return -1;
      const int previous = state.selected;
      state.selected = static_cast<int>(wParam);
      if (previous != state.selected) InvalidateRow(window);
      return previous;
    }
    case TCM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      const Layout layout = Measure(window, state);
      if (!rect || wParam >= layout.tabs.size()) return FALSE;
      *rect = layout.tabs[wParam];
      return TRUE;
    }
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (!info) return -1;
      const int index = HitTab(Measure(window, state), state.selected, info->pt);
      info->flags = index < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
      return index;
    }
    case TCM_ADJUSTRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return 0;
      const int frame = look::FrameWidth(look::Frame::kRaised);
      const int top = Measure(window, state).rowHeight + frame;
      const int sign = wParam ? -1 : 1;  // TRUE: from the display area out to the window
      rect->left += sign * frame;
      rect->top += sign * top;
      rect->right -= sign * frame;
      rect->bottom -= sign * frame;
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

void RegisterTabControlClass() {
  commctrl::RegisterStateClass(WC_TABCONTROLW, commctrl::StateProcedure<TabState, HandleMessage>);
}

}  // namespace ce::controls
