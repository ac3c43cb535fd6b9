// Single-line edits: a caret and a selection moved by pen and keys, typing (WM_CHAR, any
// UTF-16 text, digits only with ES_NUMBER), deleting, a typing limit, read-only, and
// horizontal scrolling that keeps the caret in view (ES_AUTOHSCROLL; without it typing
// stops where the box ends). The parent hears EN_CHANGE after every change of the text.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "controls/control.h"
#include "controls/look.h"
#include "messages/system_classes.h"

namespace ce::controls {
namespace {

// Used both for the left and right margin (the text area is the client width less twice this) and
// as the x where unscrolled text starts.
constexpr int kPadding = 2;  // pixels between the box's edge and its text
// The typing limit a new box starts with, until EM_LIMITTEXT changes it.
constexpr size_t kDefaultLimit = 30000;
// The cap on any limit EM_LIMITTEXT sets; a limit of 0 also asks for this.
constexpr size_t kLargestLimit = 0x7FFFFFFE;

struct Edit {
  // Both ends are UTF-16 offsets into the window text. They may pass its end after the text
  // shrinks, so every reader clamps them to the length first.
  size_t anchor = 0;  // where the selection started; the caret is its other end
  size_t caret = 0;
  int scroll = 0;  // pixels of text hidden at the left
  size_t limit = kDefaultLimit;
  bool modified = false;
  bool focused = false;
  bool selecting = false;  // the pen holds the capture and drags the selection

  size_t SelStart() const { return std::min(anchor, caret); }
  size_t SelEnd() const { return std::max(anchor, caret); }
};

// A pair is a high unit followed by a low one; a lone surrogate of either kind counts as a
// character of its own.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Caret steps never split a surrogate pair.
size_t StepLeft(const std::u16string& text, size_t at) {
  if (at == 0) return 0;
  --at;
  // From 5 in text "ab" + high + low, the first step reaches 3 (the low unit) and this moves on to
  // 2, before the pair.
  if (at > 0 && IsLowSurrogate(text[at]) && IsHighSurrogate(text[at - 1])) --at;
  return at;
}
size_t StepRight(const std::u16string& text, size_t at) {
  if (at >= text.size()) return text.size();
  ++at;
  if (at < text.size() && IsLowSurrogate(text[at]) && IsHighSurrogate(text[at - 1])) ++at;
  return at;
}

// offsets[i]: pixels from the text's start to before character i.
std::vector<int> Offsets(HDC dc, const std::u16string& text) {
  // offsets[0] stays 0 and offsets.back() is the whole text's width. When measuring fails, every
  // offset stays 0 and the text behaves as if it had no width.
  std::vector<int> offsets(text.size() + 1, 0);
  if (text.empty()) return offsets;
  std::vector<int> dx(text.size(), 0);
  if (GetTextExtentExPointW(dc, text.data(), static_cast<int>(text.size()), INT_MAX, nullptr, dx.data(), nullptr))
    std::copy(dx.begin(), dx.end(), offsets.begin() + 1);
  return offsets;
}

int TextAreaWidth(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return std::max(0, static_cast<int>(client.right) - 2 * kPadding);
}

// Scrolls so the caret shows, and never further right than the text needs.
void KeepCaretInView(HWND window, Edit& state) {
  Measurer m(window);
  if (!m.dc()) return;
  const std::u16string text = TextOf(window);
  const auto offsets = Offsets(m.dc(), text);
  const int width = TextAreaWidth(window);
  const int caretX = offsets[std::min(state.caret, text.size())];
  // With a width of 100 and the caret at pixel 150 while nothing is scrolled, scroll becomes 51
  // and the caret shows in the last column, 99.
  if (caretX - state.scroll > width - 1) state.scroll = caretX - width + 1;
  if (caretX < state.scroll) state.scroll = caretX;
  // The upper bound keeps the text's end at the last column rather than leaving empty space after
  // it, and is 0 when the whole text fits.
  state.scroll = std::clamp(state.scroll, 0, std::max(0, offsets.back() - width + 1));
}

void Redraw(HWND window) { InvalidateRect(window, nullptr, TRUE); }

void SetSelection(HWND window, Edit& state, size_t anchor, size_t caret) {
  // Clamping here keeps the anchor and caret within the text for every caller, including EM_SETSEL
  // with offsets past the end.
  const size_t length = static_cast<size_t>(GetWindowTextLengthW(window));
  state.anchor = std::min(anchor, length);
  state.caret = std::min(caret, length);
  KeepCaretInView(window, state);
  Redraw(window);
}

// Whether the text would still fit the box (only asked without ES_AUTOHSCROLL).
bool Fits(HWND window, const std::u16string& text) {
  Measurer m(window);
  return !m.dc() || look::TextWidth(m.dc(), text) <= TextAreaWidth(window);
}

// Puts `insert` over the selection, within the limit (and the box without
// ES_AUTOHSCROLL); answers whether the text changed.
bool ReplaceSelection(HWND window, Edit& state, std::u16string insert) {
  std::u16string text = TextOf(window);
  const size_t start = std::min(state.SelStart(), text.size()), end = std::min(state.SelEnd(), text.size());
  // The room is the limit less what stays outside the selection. With a limit of 10, 8 characters
  // and 2 selected, 6 stay and 4 may go in.
  const size_t room = state.limit > text.size() - (end - start) ? state.limit - (text.size() - (end - start)) : 0;
  bool cut = false;
  if (insert.size() > room) {
    insert.resize(room);
    // Cutting may leave half a surrogate pair at the end, so its high unit goes too.
    if (!insert.empty() && IsHighSurrogate(insert.back())) insert.pop_back();
    cut = true;
  }
  std::u16string changed = text.substr(0, start) + insert + text.substr(end);
  if (!(StyleOf(window) & ES_AUTOHSCROLL)) {
    while (!insert.empty() && !Fits(window, changed)) {
      // Without ES_AUTOHSCROLL the insertion loses one character (or pair) from its end at a time
      // until the whole text fits the box.
      insert.resize(StepLeft(insert, insert.size()));
      changed = text.substr(0, start) + insert + text.substr(end);
      cut = true;
    }
  }
  if (cut) Notify(window, EN_MAXTEXT);
  // The parent may destroy the box while handling EN_MAXTEXT. A replacement that changes nothing,
  // such as backspace at the start, sends no EN_CHANGE.
  if (!IsWindow(window) || changed == text) return false;
  // DefWindowProcW, not SendMessage, stores the text so that this control's own WM_SETTEXT case,
  // which clears the modified flag and the selection, is skipped.
  DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(changed.c_str()));
  state.modified = true;
  // The caret lands just after what was inserted, with nothing selected.
  SetSelection(window, state, start + insert.size(), start + insert.size());
  Notify(window, EN_CHANGE);
  return true;
}

bool IsReadOnly(HWND window) { return (StyleOf(window) & ES_READONLY) != 0; }

void Type(HWND window, Edit& state, char16_t c) {
  if (IsReadOnly(window)) return;
  if (c == u'\b') {
    // With no selection, backspace first selects the character before the caret, so replacing the
    // selection with nothing deletes it.
    if (state.anchor == state.caret) state.anchor = StepLeft(TextOf(window), state.caret);
    ReplaceSelection(window, state, u"");
    return;
  }
  // Backspace is handled above, so it is not caught by this test.
  if (c < 0x20 || c == 0x7F) return;  // Enter, Tab, Escape and other controls are not text
  if ((StyleOf(window) & ES_NUMBER) && (c < u'0' || c > u'9')) return;
  ReplaceSelection(window, state, std::u16string(1, c));
}

void Key(HWND window, Edit& state, WPARAM key) {
  const std::u16string text = TextOf(window);
  const bool extend = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  size_t caret = state.caret;
  switch (key) {
    case VK_LEFT:
      // Without Shift, Left on a selection drops it at its left end rather than moving a step.
      // With Shift, the caret steps and the anchor stays.
      caret = !extend && state.anchor != state.caret ? state.SelStart() : StepLeft(text, caret);
      break;
    case VK_RIGHT:
      caret = !extend && state.anchor != state.caret ? state.SelEnd() : StepRight(text, caret);
      break;
    case VK_HOME:
      caret = 0;
      break;
    case VK_END:
      caret = text.size();
      break;
    case VK_DELETE:
      if (IsReadOnly(window)) return;
      // With no selection, Delete selects the character after the caret, which the empty
      // replacement then removes; at the end nothing changes.
      if (state.anchor == state.caret) state.anchor = StepRight(text, state.caret);
      ReplaceSelection(window, state, u"");
      return;
    default:
      return;
  }
  // Only Shift keeps the old anchor; any other move collapses the selection onto the caret.
  SetSelection(window, state, extend ? state.anchor : caret, caret);
}

// The character boundary nearest to x (client pixels).
size_t PositionAt(HWND window, const Edit& state, int x) {
  Measurer m(window);
  const std::u16string text = TextOf(window);
  if (!m.dc()) return text.size();
  const auto offsets = Offsets(m.dc(), text);
  // The pixel is turned into an offset along the text itself by undoing the padding and the
  // scroll.
  const int at = x - kPadding + state.scroll;
  size_t best = 0;
  // Stepping with StepRight never stops inside a surrogate pair. On a tie the earlier boundary
  // wins: with offsets 0, 7, 14 and 10.5 wanted, 7 is chosen.
  for (size_t i = 0; i <= text.size(); i = StepRight(text, i)) {
    if (std::abs(offsets[i] - at) < std::abs(offsets[best] - at)) best = i;
    // StepRight answers the end again once it is reached, so the loop must stop here by hand.
    if (i == text.size()) break;
  }
  return best;
}

void Paint(HWND window, const Edit& state) {
  Painter painter(window);
  HDC dc = painter.dc();
  if (!dc) return;
  const RECT client = painter.client();
  const bool enabled = IsEnabledControl(window);
  const bool plain = !enabled || IsReadOnly(window);
  // Read-only and disabled boxes sit on the parent's colours, as statics do.
  COLORREF ink = look::kText;
  if (plain) {
    FillRect(dc, &client, ParentColors(window, dc));
    // Enabled read-only text takes the colour the parent set in WM_CTLCOLORSTATIC.
    ink = enabled ? GetTextColor(dc) : look::kDisabledText;
  } else {
    look::Fill(dc, client, look::kWindow);
  }
  const std::u16string text = TextOf(window);
  const auto offsets = Offsets(dc, text);
  const int height = look::LineHeight(dc);
  // The single line is centred vertically in the client area.
  const int top = (client.bottom - height) / 2;
  const int left = kPadding - state.scroll;
  const bool showSelection = state.focused || (StyleOf(window) & ES_NOHIDESEL);
  const size_t s = std::min(state.SelStart(), text.size()), e = std::min(state.SelEnd(), text.size());
  const UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;
  auto piece = [&](size_t from, size_t to, COLORREF color) {
    if (from >= to) return;
    // Each run is placed at its own measured offsets, so the selected run starts exactly where the
    // highlight does.
    RECT r{left + offsets[from], top, left + offsets[to] + 1, top + height};
    look::DrawLabel(dc, std::u16string_view(text).substr(from, to - from), r, format, color);
  };
  // Without focus, the selection shows only when ES_NOHIDESEL is set.
  if (showSelection && s < e) {
    look::Fill(dc, RECT{left + offsets[s], top, left + offsets[e], top + height}, look::kSelection);
    piece(0, s, ink);
    piece(s, e, look::kSelectedText);
    piece(e, text.size(), ink);
  } else {
    piece(0, text.size(), ink);
  }
  // The caret is a one-pixel bar drawn only in an enabled box that has the focus.
  if (state.focused && enabled) {
    const int x = left + offsets[std::min(state.caret, text.size())];
    look::Fill(dc, RECT{x, top, x + 1, top + height}, look::kText);
  }
}

LRESULT GetSelection(const Edit& state, WPARAM wParam, LPARAM lParam) {
  const auto start = static_cast<DWORD>(state.SelStart()), end = static_cast<DWORD>(state.SelEnd());
  // The pointers get the full offsets; the answer packs both into 16-bit halves, each capped at
  // 0xFFFF.
  if (auto* out = reinterpret_cast<DWORD*>(wParam)) *out = start;
  if (auto* out = reinterpret_cast<DWORD*>(lParam)) *out = end;
  return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)),
                                       static_cast<WORD>(std::min<DWORD>(end, 0xFFFF))));
}

void SelectRange(HWND window, Edit& state, WPARAM wParam, LPARAM lParam) {
  // wParam becomes the anchor and lParam the caret, so a start after the end leaves the caret at
  // the left.
  const auto start = static_cast<int>(static_cast<intptr_t>(wParam));
  const auto end = static_cast<int>(lParam);
  const size_t length = static_cast<size_t>(GetWindowTextLengthW(window));
  // A negative start removes the selection, leaving the caret where it was.
  if (start < 0) {
    SetSelection(window, state, state.caret, state.caret);
    return;
  }
  // A negative end selects through the end of the text.
  const size_t to = end < 0 ? length : static_cast<size_t>(end);
  SetSelection(window, state, static_cast<size_t>(start), to);
}

LRESULT HandleMessage(HWND window, Edit& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      state.modified = false;
      state.scroll = 0;
      // New text starts unmodified, unscrolled, with the caret at the start, and the parent still
      // hears EN_CHANGE.
      SetSelection(window, state, 0, 0);
      Notify(window, EN_CHANGE);
      return result;
    }
    case WM_SETFONT:
    case WM_ENABLE:
    case WM_SIZE: {
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      // A new font, size or enabled state changes the widths or colours, so the scroll is checked
      // again and the box is repainted.
      KeepCaretInView(window, state);
      Redraw(window);
      return result;
    }
    case WM_SETFOCUS:
      state.focused = true;
      Redraw(window);
      Notify(window, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state.focused = false;
      Redraw(window);
      Notify(window, EN_KILLFOCUS);
      return 0;
    case WM_CHAR:
      Type(window, state, static_cast<char16_t>(wParam));
      return 0;
    case WM_KEYDOWN:
      Key(window, state, wParam);
      return 0;
    case WM_LBUTTONDOWN: {
      // Handlers of the focus change may destroy the box, which is checked before its state is
      // used again.
      SetFocus(window);
      if (!IsWindow(window)) return 0;
      const size_t at = PositionAt(window, state, PointFrom(lParam).x);
      const bool extend = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
      SetSelection(window, state, extend ? state.anchor : at, at);
      state.selecting = true;
      // The capture lets WM_MOUSEMOVE keep extending the selection beyond the box until the pen
      // lifts.
      SetCapture(window);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      SetSelection(window, state, 0, static_cast<size_t>(GetWindowTextLengthW(window)));
      return 0;
    case WM_MOUSEMOVE:
      if (state.selecting) SetSelection(window, state, state.anchor, PositionAt(window, state, PointFrom(lParam).x));
      return 0;
    case WM_LBUTTONUP:
      if (state.selecting) {
        state.selecting = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window ends the drag without a WM_LBUTTONUP.
      state.selecting = false;
      return 0;
    case EM_GETSEL:
      return GetSelection(state, wParam, lParam);
    case EM_SETSEL:
      SelectRange(window, state, wParam, lParam);
      return 0;
    case EM_REPLACESEL: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      // A null text deletes the selection.
      ReplaceSelection(window, state, text ? std::u16string(text) : std::u16string());
      return 0;
    }
    case EM_GETMODIFY:
      return state.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      state.modified = wParam != 0;
      return 0;
    case EM_LIMITTEXT:
      state.limit = wParam == 0 ? kLargestLimit : std::min<size_t>(wParam, kLargestLimit);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(state.limit);
    case EM_SETREADONLY: {
      const DWORD style = StyleOf(window);
      // Only the style bit changes; Paint and the typing paths read it each time.
      SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
      Redraw(window);
      return TRUE;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

void RegisterEditClass() { RegisterControlClass(WC_EDIT, ControlProcedure<Edit, Paint, HandleMessage>); }

}  // namespace ce::controls
