/*
 * A scroll bar keeps only its range, page, line step, position and drag state. Layout works out
 * all geometry each time from the rectangle the owner passes, so Draw, PenDown and PenMove must be
 * given the same area to agree. SetRange and SetPosition keep the position within 0..MaxPosition.
 * PenDown on the thumb records where it took hold, PenMove turns the thumb's offset back into a
 * position, and PenUp ends the drag.
 */
#include "controls/scrollbar.h"

#include <algorithm>

#include "controls/control.h"
#include "controls/look.h"

namespace ce::controls {
namespace {

// The thumb is never shorter than this, unless the track itself is shorter.
constexpr int kMinThumb = 8;

}  // namespace

bool ScrollBar::SetRange(int total, int page) {
  total_ = std::max(0, total);
  page_ = std::max(0, page);
  // Re-clamps the old position to the new range: from position 90, a change to total 50 and page
  // 10 gives a maximum of 40, so the position becomes 40 and the call answers true.
  return SetPosition(position_);
}

bool ScrollBar::SetPosition(int position) {
  const int clamped = std::clamp(position, 0, MaxPosition());
  if (clamped == position_) return false;
  position_ = clamped;
  return true;
}

int ScrollBar::Along(POINT point) const { return orientation_ == Orientation::kVertical ? point.y : point.x; }

ScrollBar::Parts ScrollBar::Layout(const RECT& area) const {
  Parts p{};
  const bool vertical = orientation_ == Orientation::kVertical;
  const int start = vertical ? area.top : area.left;
  const int end = vertical ? area.bottom : area.right;
  // Arrows are square but share a bar too short for two squares.
  const int arrow = std::min(kThickness, (end - start) / 2);
  const int trackStart = start + arrow, trackEnd = end - arrow;
  const int trackLength = std::max(0, trackEnd - trackStart);
  int thumbStart = trackStart, thumbEnd = trackStart;
  if (Needed() && total_ > 0) {
    // Thumb length is proportional to page over total: track 100, page 10, total 50 gives 20. That
    // leaves room 80, and position 20 of a maximum of 40 starts the thumb 40 pixels in. The long
    // long keeps room × position from overflowing.
    const int length = std::min(trackLength, std::max(kMinThumb, trackLength * page_ / total_));
    const int room = trackLength - length;
    thumbStart = trackStart + (MaxPosition() ? static_cast<int>(static_cast<long long>(room) * position_ / MaxPosition()) : 0);
    thumbEnd = thumbStart + length;
  }
  auto span = [&](int a, int b) {
    return vertical ? RECT{area.left, a, area.right, b} : RECT{a, area.top, b, area.bottom};
  };
  p.lessArrow = span(start, trackStart);
  p.moreArrow = span(trackEnd, end);
  p.track = span(trackStart, trackEnd);
  p.thumb = span(thumbStart, thumbEnd);
  return p;
}

void ScrollBar::Draw(HDC dc, const RECT& area, bool enabled) const {
  const Parts p = Layout(area);
  const bool active = enabled && Needed();
  const bool vertical = orientation_ == Orientation::kVertical;
  look::Fill(dc, p.track, RGB(234, 232, 228));
  const COLORREF ink = active ? look::kText : look::kShadow;
  const look::Direction less = vertical ? look::Direction::kUp : look::Direction::kLeft;
  const look::Direction more = vertical ? look::Direction::kDown : look::Direction::kRight;
  look::DrawArrow(dc, look::DrawButtonFace(dc, p.lessArrow, false, false), less, ink);
  look::DrawArrow(dc, look::DrawButtonFace(dc, p.moreArrow, false, false), more, ink);
  // A thumb squeezed to nothing, or an inactive bar, shows only the track and arrows.
  if (active && p.thumb.right > p.thumb.left && p.thumb.bottom > p.thumb.top)
    look::DrawButtonFace(dc, p.thumb, false, false);
}

bool ScrollBar::PenDown(POINT point, const RECT& area) {
  if (!Contains(area, point)) return false;
  if (!Needed()) return false;
  const Parts p = Layout(area);
  // Arrow steps go through SetPosition, so a tap at either end answers false.
  if (Contains(p.lessArrow, point)) return SetPosition(position_ - line_);
  if (Contains(p.moreArrow, point)) return SetPosition(position_ + line_);
  if (Contains(p.thumb, point)) {
    dragging_ = true;
    grab_ = Along(point) - (orientation_ == Orientation::kVertical ? p.thumb.top : p.thumb.left);
    // Grabbing the thumb starts a drag but does not move the position.
    return false;
  }
  // A tap on the track steps one page towards the point; a page of 0 still steps by 1.
  const int pageStep = std::max(1, page_);
  const int thumbStart = orientation_ == Orientation::kVertical ? p.thumb.top : p.thumb.left;
  return SetPosition(Along(point) < thumbStart ? position_ - pageStep : position_ + pageStep);
}

bool ScrollBar::PenMove(POINT point, const RECT& area) {
  if (!dragging_) return false;
  const Parts p = Layout(area);
  const bool vertical = orientation_ == Orientation::kVertical;
  const int trackStart = vertical ? p.track.top : p.track.left;
  const int trackLength = vertical ? p.track.bottom - p.track.top : p.track.right - p.track.left;
  const int thumbLength = vertical ? p.thumb.bottom - p.thumb.top : p.thumb.right - p.thumb.left;
  const int room = trackLength - thumbLength;
  // When the thumb fills the track there is no room to drag in.
  if (room <= 0) return false;
  // The offset is where the thumb's start would be, relative to the track. For room 80 and maximum
  // 40, offset 79 gives (3160 + 40) / 80 = 40, where plain division would give 39. Values past
  // either end are clamped by SetPosition.
  const long long offset = Along(point) - grab_ - trackStart;
  // Round to the nearest position so that a drag to the track's end reaches the maximum.
  return SetPosition(static_cast<int>((offset * MaxPosition() + room / 2) / room));
}

}  // namespace ce::controls
