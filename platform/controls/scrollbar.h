// A scroll bar as a part of a control (not a window of its own): the range it scrolls
// over, the visible page and the position, drawn as two arrow buttons, a track and a
// thumb into a rectangle the owner gives, and moved by taps and drags on that rectangle.
// List boxes, list views and tree views keep one per direction.
#pragma once
#include "ce/gdi.h"

namespace ce::controls {

class ScrollBar {
 public:
  enum class Orientation { kVertical, kHorizontal };
  static constexpr int kThickness = 13;  // pixels across; the arrow buttons are square

  explicit ScrollBar(Orientation orientation) : orientation_(orientation) {}

  // The content is `total` units long and `page` of them show at once. The position is
  // kept within 0 .. MaxPosition(). Answers whether the position moved.
  bool SetRange(int total, int page);
  // Units one arrow tap scrolls (a page step is the page, at least one unit).
  void SetLineStep(int units) { line_ = units > 0 ? units : 1; }
  // Clamps into 0 .. MaxPosition(); answers whether the position moved.
  bool SetPosition(int position);

  int Position() const { return position_; }
  int Total() const { return total_; }
  int Page() const { return page_; }
  int MaxPosition() const { return total_ > page_ ? total_ - page_ : 0; }
  // Whether there is anything to scroll.
  bool Needed() const { return total_ > page_; }

  // Draws the whole bar into `area`; a bar with nothing to scroll, or disabled, shows its
  // arrows dimmed and no thumb.
  void Draw(HDC dc, const RECT& area, bool enabled) const;

  // Pen input in the owner's coordinates. PenDown answers false when the point is not in
  // `area`; otherwise an arrow scrolls a line, the track a page towards the point, and
  // the thumb starts a drag that PenMove follows until PenUp. Each answers whether the
  // position moved.
  bool PenDown(POINT point, const RECT& area);
  bool PenMove(POINT point, const RECT& area);
  void PenUp() { dragging_ = false; }
  bool Dragging() const { return dragging_; }

 private:
  struct Parts {
    RECT lessArrow, moreArrow, track, thumb;
  };
  Parts Layout(const RECT& area) const;
  int Along(POINT point) const;  // the point's coordinate along the bar

  Orientation orientation_;
  int total_ = 0;
  int page_ = 0;
  int position_ = 0;
  int line_ = 1;
  bool dragging_ = false;
  int grab_ = 0;  // where in the thumb the drag took hold
};

}  // namespace ce::controls
