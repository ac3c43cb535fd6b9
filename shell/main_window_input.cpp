// The main window's pen handling: presses tested against the skin's hit areas, the pressed
// looks, capture and release, the knob and window dragging.
#include <ce/windows.h>

#include "shell/main_window.h"
#include "shell/main_window_layout.h"

namespace {

// Coordinates come out unsigned; callers cast them to SHORT so that places left of or above the
// window, reported while the pen is captured, become negative.
WORD PointX(LPARAM point) { return LOWORD(static_cast<uintptr_t>(point)); }
WORD PointY(LPARAM point) { return HIWORD(static_cast<uintptr_t>(point)); }

}  // namespace

void MainWindow::OnLButtonDown(WPARAM, LPARAM point) {
  if (closed) return;
  const WORD x = PointX(point);
  const WORD y = PointY(point);
  const layout::Area& area = layout::FindArea(x, y);
  switch (area.press) {
    case layout::Press::kButton:
    case layout::Press::kKnob:
      // A press inside the rectangle but outside the circle presses nothing; the capture
      // still keeps the pen until its release.
      if (layout::Contains(area, x, y)) {
        pressedArea = area.id;
        DrawButton(area.id, false);
      }
      // Capture makes the release arrive here even when the pen has left the window.
      SetCapture(window);
      return;
    case layout::Press::kCorner:
      // The corner counts as pressed anywhere in its rectangle, with no circle test.
      pressedArea = area.id;
      SetCapture(window);
      return;
    case layout::Press::kChannelUp:
      StepChannel(+1);
      return;
    case layout::Press::kChannelDown:
      StepChannel(-1);
      return;
    case layout::Press::kChannelColumn:
      return;
    case layout::Press::kDisplay:
      SetCapture(window);
      return;
    case layout::Press::kWindowDrag:
      pressedArea = kWindowDrag;
      // The origin is the pen's place inside the window.
      dragOriginX = static_cast<SHORT>(x);
      dragOriginY = static_cast<SHORT>(y);
      SetCapture(window);
      return;
  }
}

void MainWindow::OnMouseMove(WPARAM, LPARAM point) {
  // Only the knob and the window drag follow the pen; a pressed button waits for its release.
  if (pressedArea == kKnob) {
    SetVolumeAt(point);
  } else if (pressedArea == kWindowDrag) {
    // Moving by the pen's offset brings the pen back to the origin inside the window: origin (10,
    // 10) and pen at (15, 12) move the window 5 right and 2 down.
    MoveWindowBy(static_cast<SHORT>(PointX(point)) - dragOriginX, static_cast<SHORT>(PointY(point)) - dragOriginY);
  }
}

void MainWindow::OnLButtonUp(WPARAM, LPARAM point) {
  if (closed) return;
  const WORD id = pressedArea;
  if (id == kKnob) {
    SetVolumeAt(point);
  } else if (id == kWindowDrag) {
    MoveWindowBy(static_cast<SHORT>(PointX(point)) - dragOriginX, static_cast<SHORT>(PointY(point)) - dragOriginY);
  } else if (const layout::Area* area = layout::AreaOf(id); area != nullptr && layout::Contains(*area, PointX(point), PointY(point))) {
    PressButton(id);
  }
  // After the exit button the surfaces are gone, and drawing on them does nothing.
  DrawButton(id, true);
  // Cleared so that later moves neither drag the window nor turn the knob.
  pressedArea = 0;
  ReleaseCapture();
}

void MainWindow::PressButton(WORD id) {
  switch (id) {
    case kPlayCommand:
      // A lit play button means a song is playing or paused; of those, only the paused case plays
      // again.
      if (!playLit || IsPaused()) Play();
      break;
    case kPauseCommand:
      if (pauseLit) Pause();
      break;
    case kStopCommand:
      if (stopLit) Stop();
      break;
    case kPrevious:
      if (previousEnabled) Previous();
      break;
    case kNext:
      if (nextEnabled) Next();
      break;
    case kRepeat:
      // Only the flag flips here; OnLButtonUp redraws the button's released look right after.
      repeat = !repeat;
      break;
    case kRandom:
      random = !random;
      break;
    case kOpen:
      OpenFile();
      break;
    case kSettings:
      OpenSettings();
      break;
    case kExit:
      Stop();
      OnClose();
      break;
    default:
      break;
  }
}

void MainWindow::OnLButtonDblClk(WPARAM, LPARAM) {}

void MainWindow::MoveWindowBy(LONG dx, LONG dy) {
  // The tracked position is updated instead of being read back from the window, so each move
  // builds on the last.
  windowX += dx;
  windowY += dy;
  SetWindowPos(window, nullptr, windowX, windowY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void MainWindow::DrawKnob(int indicatorX, int indicatorY) {
  using namespace layout;
  // The clean knob image covers the face's knob, erasing the previous dot.
  BitBlt(backBuffer, kKnobPlaceX, kKnobPlaceY, kKnobImageSize, kKnobImageSize, backBuffer, kKnobImageX, kKnobImageY,
         SRCCOPY);
  // The dot's top-left corner is its centre less kDotOffset.
  const int dotX = indicatorX - kDotOffset;
  const int dotY = indicatorY - kDotOffset;
  // The mask is ANDed and the colour ORed, so around the dot the knob beneath stays visible.
  BitBlt(backBuffer, dotX, dotY, kDotSize, kDotSize, backBuffer, kDotMaskX, kDotMaskY, SRCAND);
  BitBlt(backBuffer, dotX, dotY, kDotSize, kDotSize, backBuffer, kDotColourX, kDotColourY, SRCPAINT);
  ShowFromBackBuffer(kKnobPlaceX, kKnobPlaceY, kKnobImageSize, kKnobImageSize);
}
