/*
 * Draws the controls' shared look with GDI. Every fill goes through a per-process cache of solid
 * brushes keyed by colour, and lines and bevels are just one-pixel fills. Frames are stacks of
 * bevels or outlines that answer the rectangle left inside them, which button faces, check boxes
 * and callers then fill or draw into. The text helpers set the DC's background mode and text
 * colour for one draw and put the old values back afterwards.
 */
#include "controls/look.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace ce::controls::look {
namespace {

void HLine(HDC dc, int x0, int x1, int y, COLORREF color) {
  const RECT r{x0, y, x1, y + 1};
  Fill(dc, r, color);
}
void VLine(HDC dc, int x, int y0, int y1, COLORREF color) {
  const RECT r{x, y0, x + 1, y1};
  Fill(dc, r, color);
}

// Lit colour on the top and left edges, shaded on the bottom and right.
void Bevel(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  // An empty or inverted rectangle draws nothing. The top and left lines stop one pixel short so
  // the bottom and right lines own two corners: for {0,0,10,10} the top row covers x 0..8 and the
  // right column covers y 0..9, so pixels (9,0) and (0,9) get the shaded colour.
  if (r.right <= r.left || r.bottom <= r.top) return;
  HLine(dc, r.left, r.right - 1, r.top, topLeft);
  VLine(dc, r.left, r.top, r.bottom - 1, topLeft);
  HLine(dc, r.left, r.right, r.bottom - 1, bottomRight);
  VLine(dc, r.right - 1, r.top, r.bottom, bottomRight);
}

RECT Inset(RECT r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }
RECT Shift(RECT r, int by) { return RECT{r.left + by, r.top + by, r.right + by, r.bottom + by}; }

}  // namespace

// The map's entry starts null on first lookup, so each colour's brush is created once and reused.
// If CreateSolidBrush fails, the entry stays null and the next call tries again. The mutex guards
// the shared map across threads.
HBRUSH Brush(COLORREF color) {
  static std::mutex lock;
  static std::map<COLORREF, HBRUSH> brushes;
  std::lock_guard guard(lock);
  HBRUSH& brush = brushes[color];
  if (!brush) brush = CreateSolidBrush(color);
  return brush;
}

void Fill(HDC dc, const RECT& rect, COLORREF color) { FillRect(dc, &rect, Brush(color)); }

void Outline(HDC dc, const RECT& rect, COLORREF color) { Bevel(dc, rect, color, color); }

// Must match the rings DrawFrame paints: kRaised and kSunken draw two bevels, and kEtched draws
// two outlines offset by one pixel, so each takes two pixels per side.
int FrameWidth(Frame frame) { return frame == Frame::kFlat || frame == Frame::kPressed ? 1 : 2; }

RECT DrawFrame(HDC dc, const RECT& rect, Frame frame) {
  switch (frame) {
    case Frame::kRaised:
      Bevel(dc, rect, kHighlight, kDarkShadow);
      Bevel(dc, Inset(rect, 1), kFace, kShadow);
      break;
    case Frame::kPressed:
      Outline(dc, rect, kShadow);
      break;
    case Frame::kSunken:
      Bevel(dc, rect, kShadow, kHighlight);
      Bevel(dc, Inset(rect, 1), kDarkShadow, kFace);
      break;
    case Frame::kFlat:
      Outline(dc, rect, kDarkShadow);
      break;
    case Frame::kEtched:
      // The lit outline is drawn first, offset down and right, and the shaded one second, so the
      // shaded line wins where they cross. Each side becomes a shaded line with a lit line just
      // below or to its right.
      Outline(dc, RECT{rect.left + 1, rect.top + 1, rect.right, rect.bottom}, kHighlight);
      Outline(dc, RECT{rect.left, rect.top, rect.right - 1, rect.bottom - 1}, kShadow);
      break;
  }
  // For example, kRaised on {0,0,20,10} answers {2,2,18,8}.
  return Inset(rect, FrameWidth(frame));
}

RECT DrawButtonFace(HDC dc, const RECT& rect, bool pressed, bool isDefault) {
  RECT r = rect;
  // A default button's dark ring sits outside the frame, so the frame and caption area move in by
  // one more pixel.
  if (isDefault) {
    Outline(dc, r, kText);
    r = Inset(r, 1);
  }
  RECT inside = DrawFrame(dc, r, pressed ? Frame::kPressed : Frame::kRaised);
  Fill(dc, inside, kFace);
  // A pressed face keeps its size but moves one pixel right and down, so the caption appears
  // pushed in.
  return pressed ? Shift(inside, 1) : inside;
}

void DrawFocusMark(HDC dc, const RECT& rect) {
  const RECT& r = rect;
  // Rectangles under two pixels across draw nothing. Dots fall on every second pixel from the left
  // and top edges; a width of 5 dots x = 0, 2 and 4.
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
  for (int x = r.left; x < r.right; x += 2) {
    SetPixel(dc, x, r.top, kText);
    SetPixel(dc, x, r.bottom - 1, kText);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    SetPixel(dc, r.left, y, kText);
    SetPixel(dc, r.right - 1, y, kText);
  }
}

void DrawCheckBox(HDC dc, POINT at, bool checked, bool enabled) {
  const RECT box{at.x, at.y, at.x + kCheckSize, at.y + kCheckSize};
  // The two-pixel sunken frame leaves a 9 × 9 well, from offset 2 to 10 inside the 13-pixel box.
  const RECT inside = DrawFrame(dc, box, Frame::kSunken);
  Fill(dc, inside, enabled ? kWindow : kFace);
  if (!checked) return;
  // A tick: down three columns, then up four, each stroke three pixels thick.
  static constexpr int kTop[] = {5, 6, 7, 6, 5, 4, 3};
  const COLORREF ink = enabled ? kText : kDisabledText;
  // The seven columns run from x + 3 to x + 9, and the lowest stroke ends at row 9, so the tick
  // stays inside the well.
  for (int i = 0; i < 7; ++i) VLine(dc, at.x + 3 + i, at.y + kTop[i], at.y + kTop[i] + 3, ink);
}

void DrawRadio(HDC dc, POINT at, bool checked, bool enabled) {
  // Pixels by their distance from the centre: an outer shaded/lit ring, a dark inner ring,
  // the white well and, when checked, the dot.
  constexpr double kCentre = 5.5;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      const double dx = x - kCentre, dy = y - kCentre, d2 = dx * dx + dy * dy;
      // Splits along the anti-diagonal through the centre, so the upper-left half of each ring
      // takes the shaded colour.
      const bool upperLeft = dx + dy < 0;
      COLORREF c;
      if (d2 > 36.0) continue;
      if (d2 > 25.0)
        c = upperLeft ? kShadow : kHighlight;
      else if (d2 > 16.0)
        c = upperLeft ? kDarkShadow : kFace;
      else if (checked && d2 <= 4.5)
        c = enabled ? kText : kDisabledText;
      else
        c = enabled ? kWindow : kFace;
      SetPixel(dc, at.x + x, at.y + y, c);
    }
  }
}

void DrawArrow(HDC dc, const RECT& rect, Direction direction, COLORREF color) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // For a 9 × 9 rect, n is 3, the centre is (4,4) and along runs -1, 0, 1; an up arrow draws rows
  // y = 3, 4, 5 that are 1, 3 and 5 pixels wide.
  const int n = std::max(2, std::min(w, h) / 3);  // rows of the triangle
  const int cx = rect.left + w / 2, cy = rect.top + h / 2;
  for (int i = 0; i < n; ++i) {
    // Down and right arrows reverse the half-widths so the widest row comes first.
    const int half = (direction == Direction::kUp || direction == Direction::kLeft) ? i : n - 1 - i;
    const int along = i - n / 2;
    if (direction == Direction::kUp || direction == Direction::kDown)
      HLine(dc, cx - half, cx + half + 1, cy + along, color);
    else
      VLine(dc, cx + along, cy - half, cy + half + 1, color);
  }
}

void DrawLabel(HDC dc, std::u16string_view text, RECT rect, UINT format, COLORREF color, bool enabled) {
  const int mode = SetBkMode(dc, TRANSPARENT);
  const int count = static_cast<int>(text.size());
  if (!enabled) {
    // Disabled text is drawn twice: a highlight copy one pixel down and right, then grey on top,
    // giving an embossed look.
    RECT lit = Shift(rect, 1);
    const COLORREF old = SetTextColor(dc, kHighlight);
    DrawTextW(dc, text.data(), count, &lit, format);
    SetTextColor(dc, old);
    color = kDisabledText;
  }
  const COLORREF old = SetTextColor(dc, color);
  DrawTextW(dc, text.data(), count, &rect, format);
  SetTextColor(dc, old);
  SetBkMode(dc, mode);
}

void DrawLabelAt(HDC dc, std::u16string_view text, int x, int y, const RECT& clip, COLORREF color) {
  const int mode = SetBkMode(dc, TRANSPARENT);
  const COLORREF old = SetTextColor(dc, color);
  ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, text.data(), static_cast<UINT>(text.size()), nullptr);
  SetTextColor(dc, old);
  SetBkMode(dc, mode);
}

int LineHeight(HDC dc) {
  TEXTMETRICW metrics{};
  // Falls back to 12 pixels when the DC's metrics cannot be read.
  return GetTextMetricsW(dc, &metrics) ? metrics.tmHeight : 12;
}

int TextWidth(HDC dc, std::u16string_view text) {
  SIZE size{};
  // Empty text, or a failed measure, counts as zero width.
  if (text.empty() || !GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size)) return 0;
  return size.cx;
}

HFONT FontOr(HFONT chosen) { return chosen ? chosen : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

}  // namespace ce::controls::look
