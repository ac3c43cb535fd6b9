/*
 * The shared machinery of the views. LayOut divides the client area into a band, a row area, up to
 * two scroll bars and the corner between them. The row helpers convert between client y and row
 * indices, taking the vertical bar's position as the top row. Paint draws the subclass's content
 * and the bars into an off-screen bitmap and copies it to the window. Handle gives the subclass
 * the first chance at each message, then handles painting, focus, pen, key and wheel input, and
 * holds the capture while a bar is dragged. Measure runs before painting and input so that the
 * layout they read is current.
 */
#include "commctrl/view.h"

#include <algorithm>

#include "ce/dialogs.h"
#include "controls/control.h"
#include "controls/look.h"

namespace ce::commctrl {
namespace {

// LVS_NOSCROLL; the tree view's TVS_NOSCROLL is the same bit.
constexpr DWORD kNoScroll = 0x2000;
constexpr int kHorizontalLine = 8;  // pixels an arrow of the horizontal bar scrolls

// A rectangle with no width or no height counts as empty. Bars that are not needed are set to
// RECT{}, so this skips drawing them.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

void View::LayOut(int rows, int rowHeight, int width, int band) {
  RECT client{};
  GetClientRect(window_, &client);
  // At least 1, so that the divisions by rowHeight_ in PageRows and RowAt can never divide by
  // zero.
  rowHeight_ = std::max(1, rowHeight);
  // With the no-scroll style the loop never runs, so neither bar appears and the rows take the
  // whole client area below the band.
  const bool scrolls = (Style() & kNoScroll) == 0;
  const int t = controls::ScrollBar::kThickness;
  bool needV = false, needH = false;
  // Each bar takes room from the other's direction, so settle them in two rounds.
  for (int round = 0; round < 2 && scrolls; ++round) {
    const int roomX = client.right - (needV ? t : 0);
    const int roomY = client.bottom - band - (needH ? t : 0);
    needH = width > roomX;
    // Example: client 100 high, band 20, rows 10 high leaves roomY 80, so 8 rows fit and 9 rows
    // need the bar. If the horizontal bar appeared in the first round, the second round takes its
    // thickness off roomY.
    needV = rows > std::max(1, roomY / rowHeight_);
  }
  const int right = client.right - (needV ? t : 0);
  const int bottom = client.bottom - (needH ? t : 0);
  // The band is clipped so it never reaches past the horizontal bar. The rows start directly under
  // it.
  band_ = {0, 0, right, std::min<LONG>(band, bottom)};
  rows_ = {0, band_.bottom, right, bottom};
  verticalBar_ = needV ? RECT{right, 0, client.right, bottom} : RECT{};
  horizontalBar_ = needH ? RECT{0, bottom, right, client.bottom} : RECT{};
  corner_ = needV && needH ? RECT{right, bottom, client.right, client.bottom} : RECT{};
  // The vertical range and page are counted in rows; the horizontal range and page are counted in
  // pixels, with the visible width as the page.
  vertical_.SetRange(rows, PageRows());
  horizontal_.SetRange(width, right);
  horizontal_.SetLineStep(kHorizontalLine);
}

int View::PageRows() const { return std::max<int>(1, (rows_.bottom - rows_.top) / rowHeight_); }

int View::RowAt(int y) const {
  const int offset = y - rows_.top;
  // This rounds toward minus infinity, so points above the row area map to rows above TopRow. With
  // rows 10 high, offset -5 and -10 give TopRow()-1, and offset -11 gives TopRow()-2.
  return TopRow() + (offset >= 0 ? offset / rowHeight_ : -1 - (-offset - 1) / rowHeight_);
}

int View::RowTop(int row) const { return rows_.top + (row - TopRow()) * rowHeight_; }

// Example: top 10, page 5, row 16. The row is at or past 15, so the view scrolls to 12 and row 16
// becomes the last row shown.
void View::ShowRow(int row) {
  const int top = TopRow();
  if (row < top)
    ScrollToRow(row);
  else if (row >= top + PageRows())
    ScrollToRow(row - PageRows() + 1);
}

void View::ScrollToRow(int row) {
  if (vertical_.SetPosition(row)) Redraw();
}

HFONT View::Font() const { return controls::look::FontOr(font_); }

int View::LineHeight() const {
  // A memory DC with the font selected serves only for measuring. It is deleted before returning.
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, Font());
  const int height = controls::look::LineHeight(dc);
  DeleteDC(dc);
  return height;
}

int View::TextWidth(const std::u16string& text) const {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, Font());
  const int width = controls::look::TextWidth(dc, text);
  DeleteDC(dc);
  return width;
}

void View::Paint() {
  PAINTSTRUCT paint;
  HDC target = BeginPaint(window_, &paint);
  if (!target) return;
  // The layout must match the current size and content before anything is drawn.
  Measure();
  RECT client{};
  GetClientRect(window_, &client);
  // Drawn whole into a buffer and copied at once, so the screen never shows half a frame.
  HDC buffer = CreateCompatibleDC(target);
  HBITMAP pixels = CreateCompatibleBitmap(target, client.right, client.bottom);
  // Drawing happens only when the DC and bitmap exist and the bitmap could be selected. Otherwise
  // BeginPaint and EndPaint still run, and nothing is drawn.
  HGDIOBJ previous = (buffer && pixels) ? SelectObject(buffer, pixels) : nullptr;
  if (previous) {
    SelectObject(buffer, Font());
    // The content area stops at the bars' edges, so Draw never paints under them. It starts at 0,0
    // and therefore includes the band.
    Draw(buffer, RECT{0, 0, rows_.right, rows_.bottom});
    const bool enabled = IsWindowEnabled(window_) != FALSE;
    if (!Empty(verticalBar_)) vertical_.Draw(buffer, verticalBar_, enabled);
    if (!Empty(horizontalBar_)) horizontal_.Draw(buffer, horizontalBar_, enabled);
    controls::look::Fill(buffer, corner_, controls::look::kFace);
    BitBlt(target, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
    // The old bitmap is put back before the buffer bitmap is deleted, so the bitmap is never
    // deleted while it is still selected.
    SelectObject(buffer, previous);
  }
  if (pixels) DeleteObject(pixels);
  if (buffer) DeleteDC(buffer);
  EndPaint(window_, &paint);
}

bool View::BarPenDown(POINT point) {
  controls::ScrollBar* bar = nullptr;
  RECT area{};
  if (controls::Contains(verticalBar_, point)) {
    bar = &vertical_;
    area = verticalBar_;
  } else if (controls::Contains(horizontalBar_, point)) {
    bar = &horizontal_;
    area = horizontalBar_;
  } else {
    // A tap on the corner between the bars is swallowed without any action. The true result keeps
    // it from reaching PenDown.
    return controls::Contains(corner_, point);
  }
  if (bar->PenDown(point, area)) Redraw();
  if (bar->Dragging()) {
    dragging_ = bar;
    // The capture keeps mouse moves and the release reaching this window when the pen leaves it
    // during a drag.
    SetCapture(window_);
  }
  return true;
}

LRESULT View::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto answer = HandleOwn(message, wParam, lParam)) return *answer;
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SIZE:
      // Only a repaint is needed here; Paint calls Measure, which lays the view out again for the
      // new size.
      Redraw();
      break;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      FontChanged();
      // A nonzero lParam asks WM_SETFONT to repaint at once.
      if (lParam) Redraw();
      break;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Redraw();
      commctrl::Notify(window_, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != window_) {
        SetFocus(window_);
        // SetFocus can run handlers that destroy the window, so the view stops if the window is
        // gone.
        if (!IsWindow(window_)) return 0;
      }
      Measure();
      const POINT point = controls::PointFrom(lParam);
      // The bars get the tap first. Rows and band see it only when it missed the bars and the
      // corner.
      if (!BarPenDown(point) && (controls::Contains(rows_, point) || controls::Contains(band_, point)))
        PenDown(point, message == WM_LBUTTONDBLCLK);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (dragging_) {
        const RECT& area = dragging_ == &vertical_ ? verticalBar_ : horizontalBar_;
        if (dragging_->PenMove(controls::PointFrom(lParam), area)) Redraw();
      }
      return 0;
    case WM_LBUTTONUP:
      if (dragging_) {
        dragging_->PenUp();
        dragging_ = nullptr;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (dragging_) dragging_->PenUp();
      // The capture was taken away by something else. The drag ends without ReleaseCapture, since
      // the capture is already gone.
      dragging_ = nullptr;
      return 0;
    case WM_KEYDOWN:
      Measure();
      KeyDown(static_cast<UINT>(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      Measure();
      // WheelRows is negative when the wheel turns away from the user, so the view scrolls up. One
      // notch of 120 gives -3 rows.
      ScrollToRow(TopRow() + controls::WheelRows(wParam));
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace ce::commctrl
