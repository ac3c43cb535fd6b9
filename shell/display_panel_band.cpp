/*
 * Renders a text once into an off-screen image, a memory DC holding a bitmap of the text's width.
 * Each scroll step then copies only the visible slice of that image into the band. Next advances
 * the position and wraps it, CopyAt works out which image columns land where, and Show copies
 * them.
 */
#include "shell/display_panel_band.h"

#include <ce/gdi.h>
#include <ce/text.h>

#include "shell/display_panel_layout.h"
#include "shell/main_window.h"

namespace {

constexpr COLORREF kTextColour = RGB(0x37, 0xCB, 0xFF);
constexpr COLORREF kTextBackground = RGB(0x00, 0x01, 0x67);

}  // namespace

TextBand::TextBand(const MainWindow& window, HBRUSH background, LPCWSTR text) : window_(window) {
  const int length = static_cast<int>(wcslen(text));
  SIZE extent = {};
  GetTextExtentExPointW(window.windowDC, text, length, 0, nullptr, nullptr, &extent);
  width_ = extent.cx;
  image_ = CreateCompatibleDC(window.windowDC);
  bitmap_ = CreateCompatibleBitmap(window.windowDC, width_ + 2, lcd::kBandHeight);
  // The DC's previous bitmap is kept, so the destructor can select it back before deleting the DC
  // and the bitmap.
  previous_ = SelectObject(image_, bitmap_);
  RECT whole = {0, 0, width_ + 2, lcd::kBandHeight};
  FillRect(image_, &whole, background);
  SetBkColor(image_, kTextBackground);
  SetTextColor(image_, kTextColour);
  DrawTextW(image_, text, length, &whole, DT_SINGLELINE);
}

TextBand::~TextBand() {
  SelectObject(image_, previous_);
  DeleteDC(image_);
  DeleteObject(bitmap_);
}

int32_t TextBand::Next(int32_t position) const {
  // For example, with width_ 100 the position runs 0 to 311 and then wraps to 0; at 311 the text
  // is entirely left of the band.
  return position >= width_ + lcd::kBandRight ? 0 : position + 1;
}

TextBand::Copy TextBand::CopyAt(int32_t position) {
  const int x = lcd::kBandRight - position;
  // While the text is still entering, position 50 gives x 161, source 0 and width 49. Position 0
  // gives width -1, so nothing is copied.
  if (x >= lcd::kBandLeft) return {x, 0, position - 1};
  // Once the text's left edge passes x 31, it is clipped there. Position 200 gives image column
  // 20, shown from x 31 across 179 columns.
  return {lcd::kBandLeft, position - (lcd::kBandRight - lcd::kBandLeft), lcd::kBandShown};
}

void TextBand::Show(int32_t position) const {
  const Copy copy = CopyAt(position);
  for (HDC surface : {window_.windowDC, window_.backBuffer}) {
    // The slice is copied to both surfaces, so a repaint from the back buffer shows the same
    // frame.
    BitBlt(surface, copy.x, lcd::kBandTop, copy.width, lcd::kBandHeight, image_, copy.sourceX, 0, SRCCOPY);
  }
}
