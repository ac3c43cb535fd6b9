// The layer's own frame and caption bar: a one-pixel frame, and for WS_CAPTION a dark bar
// with the title in white, a close box at the right and, for WS_EX_CAPTIONOKBTN, an OK
// button left of it. A title too long for the bar ends in "…" before the buttons. Input on
// them is handled by the layer (input.cpp).
#include <algorithm>
#include <string>

#include "gdi/gdi.h"
#include "messages/window.h"

namespace ce::messages {
namespace {

// Colours used for the frame, the caption bar, the title text, the button faces, and the outlines
// and glyphs.
constexpr COLORREF kFrameColour = RGB(64, 64, 64);
constexpr COLORREF kBarColour = RGB(0, 0, 128);
constexpr COLORREF kTitleColour = RGB(255, 255, 255);
constexpr COLORREF kButtonColour = RGB(192, 192, 192);
constexpr COLORREF kInkColour = RGB(0, 0, 0);
// Side of the square close box; the OK button has this height and kOkWidth as its width.
constexpr LONG kBoxSide = 16;
constexpr LONG kOkWidth = 24;

// Both WS_CAPTION bits must be set; a window with only one of them gets a frame but no bar.
bool IsCaptioned(const Window& window) { return (window.style & WS_CAPTION) == WS_CAPTION; }

// The caption bar, close box and OK button in window coordinates.
struct CaptionLayout {
  RECT bar;
  RECT close;
  RECT ok;
};
CaptionLayout LayOut(const Window& window) {
  const RECT in = ClientInsets(window.style, window.exStyle);
  const LONG width = window.rect.right - window.rect.left;
  // The bar runs between the left and right frame insets, from the frame's thickness down to the
  // top client inset. Example: a 200-wide window with border and caption has insets {1, 21, 1, 1},
  // which gives a bar of {1, 1, 199, 21}.
  const RECT bar{in.left, in.left, width - in.right, in.top};
  // Centres the buttons vertically. With the bar above, (20 - 16) / 2 = 2, so boxTop is 3; the
  // close box is {181, 3, 197, 19} and the OK button is {153, 3, 177, 19}.
  const LONG boxTop = bar.top + (bar.bottom - bar.top - kBoxSide) / 2;
  const RECT close{bar.right - 2 - kBoxSide, boxTop, bar.right - 2, boxTop + kBoxSide};
  const RECT ok{close.left - 4 - kOkWidth, boxTop, close.left - 4, boxTop + kBoxSide};
  return {bar, close, ok};
}

// Half-open test: the right and bottom edges lie outside.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

HFONT CaptionFont(LONG weight, LONG height) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  // Asks for a Shift JIS character set so the title can show Japanese text.
  font.lfCharSet = SHIFTJIS_CHARSET;
  return CreateFontIndirectW(&font);
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void Outline(HDC dc, const RECT& r, COLORREF colour) {
  // Four one-pixel strips along the inner edges of r.
  Fill(dc, {r.left, r.top, r.right, r.top + 1}, colour);
  Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, colour);
  Fill(dc, {r.left, r.top, r.left + 1, r.bottom}, colour);
  Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, colour);
}

void DrawButtonBox(HDC dc, const RECT& r) {
  Fill(dc, r, kButtonColour);
  Outline(dc, r, kInkColour);
}

void DrawCross(HDC dc, const RECT& box) {
  // Two diagonals running from 4 to 11 pixels into the 16-pixel box; each is drawn two pixels wide
  // by setting a neighbouring pixel as well.
  for (LONG i = 4; i < kBoxSide - 4; ++i) {
    for (LONG thick = 0; thick < 2; ++thick) {
      SetPixel(dc, box.left + i + thick, box.top + i, kInkColour);
      SetPixel(dc, box.right - 1 - i - thick, box.top + i, kInkColour);
    }
  }
}

// The text as much of it fits `width` in the DC's font: a text too long is cut and ends in "…".
std::u16string Fitted(HDC dc, std::u16string_view text, LONG width) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  // The whole text is kept if its extent is no wider than the width.
  if (size.cx <= width) return std::u16string(text);
  constexpr char16_t kEllipsis[] = u"…";
  SIZE dots{};
  GetTextExtentPoint32W(dc, kEllipsis, 1, &dots);
  int fit = 0;
  // Counts how many characters fit in the width left after the ellipsis; clamped at zero so a very
  // narrow bar still shows the ellipsis alone.
  GetTextExtentExPointW(dc, text.data(), static_cast<int>(text.size()), std::max(0, static_cast<int>(width - dots.cx)),
                        &fit, nullptr, &size);
  // Drops a trailing high surrogate so the cut never splits a surrogate pair.
  if (fit > 0 && text[fit - 1] >= 0xD800 && text[fit - 1] <= 0xDBFF) --fit;
  return std::u16string(text.substr(0, static_cast<size_t>(std::max(fit, 0)))) + kEllipsis;
}

void DrawText(HDC dc, HFONT font, std::u16string_view text, RECT r, COLORREF colour, UINT format) {
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  // Measured with the font just selected, so fitting matches what DrawTextW draws.
  const std::u16string shown = Fitted(dc, text, r.right - r.left);
  DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &r, format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // Restores the previous font so the static font does not stay selected in the DC.
  SelectObject(dc, old);
}

}  // namespace

void DrawNonClient(const Window& window) {
  // Fonts for the layer's own drawing live as long as the process.
  static const HFONT titleFont = CaptionFont(FW_BOLD, -12);
  static const HFONT buttonFont = CaptionFont(FW_NORMAL, -11);
  HDC dc;
  RECT frame;
  CaptionLayout layout;
  bool captioned, okButton;
  std::u16string title;
  {
    std::lock_guard lock(WindowLock());
    const RECT in = ClientInsets(window.style, window.exStyle);
    // With neither frame nor caption there is no non-client area to paint.
    if (in.left == 0 && in.top == 0) return;
    auto self = FindWindowObject(window.handle);
    auto top = self ? TopLevelOf(self) : nullptr;
    if (!top || !top->surface) return;
    // Window fields are copied under the lock and the drawing below happens after the lock is
    // released. The DC draws into the top-level surface at this window's offset, clipped to what
    // its ancestors show.
    dc = gdi::CreateSurfaceDC(top->surface, WindowOrigin(window), VisibleClip(window));
    frame = RECT{0, 0, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top};
    layout = LayOut(window);
    captioned = IsCaptioned(window);
    okButton = (window.exStyle & WS_EX_CAPTIONOKBTN) != 0;
    title = window.text;
  }
  // The DC can be null; nothing has been drawn yet at this point.
  if (!dc) return;
  Outline(dc, frame, kFrameColour);
  if (captioned) {
    Fill(dc, layout.bar, kBarColour);
    // The title stops 2 pixels short of the OK button when there is one, otherwise short of the
    // close box.
    const LONG titleRight = okButton ? layout.ok.left : layout.close.left;
    DrawText(dc, titleFont, title, {layout.bar.left + 4, layout.bar.top, titleRight - 2, layout.bar.bottom},
             kTitleColour, DT_LEFT);
    DrawButtonBox(dc, layout.close);
    DrawCross(dc, layout.close);
    if (okButton) {
      DrawButtonBox(dc, layout.ok);
      DrawText(dc, buttonFont, u"OK", layout.ok, kInkColour, DT_CENTER);
    }
  }
  DeleteDC(dc);
}

Part CaptionPart(const Window& window, POINT p) {
  const RECT whole{0, 0, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top};
  if (!Contains(whole, p)) return Part::kNone;
  const RECT in = ClientInsets(window.style, window.exStyle);
  // The client area in window coordinates, placed inside the frame and caption insets.
  const RECT client{in.left, in.top, whole.right - in.right, whole.bottom - in.bottom};
  if (Contains(client, p)) return Part::kClient;
  // Without a caption, everything outside the client area is frame.
  if (!IsCaptioned(window)) return Part::kFrame;
  const CaptionLayout layout = LayOut(window);
  if (Contains(layout.close, p)) return Part::kCloseBox;
  // The OK rectangle is always laid out, so only the style bit decides whether a point on it
  // counts as the button.
  if ((window.exStyle & WS_EX_CAPTIONOKBTN) && Contains(layout.ok, p)) return Part::kOkButton;
  // The rest of the caption bar is kCaption; frame edges outside the bar are kFrame.
  return Contains(layout.bar, p) ? Part::kCaption : Part::kFrame;
}

POINT CaptionPartCentre(const Window& window, Part part) {
  const CaptionLayout layout = LayOut(window);
  // Every part other than kOkButton gets the close box centre; with the example layout this is
  // (189, 11).
  const RECT& r = part == Part::kOkButton ? layout.ok : layout.close;
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace ce::messages
