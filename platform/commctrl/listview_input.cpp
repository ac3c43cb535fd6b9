// The list view under the pen and keys: a tap picks the item under it (or clears the
// selection below the last row) and reports NM_CLICK, a double tap NM_DBLCLK; the arrow,
// page, home and end keys move the selection, each key first reported as LVN_KEYDOWN.
#include <algorithm>

#include "commctrl/listview.h"

namespace ce::commctrl {

void ListView::PenDown(POINT point, bool doubleTap) {
  if (point.y < RowArea().top) return;  // the header does not react
  LVHITTESTINFO hit{};
  hit.pt = point;
  const int index = HitTest(hit);
  if (index >= 0) {
    Pick(index);
  } else if (!doubleTap) {
    for (int i = 0; Valid(i); ++i) {
      const UINT state = items_[static_cast<size_t>(i)].state;
      if (state & LVIS_SELECTED) ChangeState(i, state & ~LVIS_SELECTED);
    }
  }
  if (!IsWindow(window_)) return;
  NMITEMACTIVATE tap{};
  tap.iItem = Valid(index) ? index : -1;
  tap.ptAction = point;
  if (Valid(index)) {
    tap.uNewState = tap.uOldState = items_[static_cast<size_t>(index)].state;
    tap.lParam = items_[static_cast<size_t>(index)].param;
  }
  Notify(tap.hdr, doubleTap ? NM_DBLCLK : NM_CLICK);
}

void ListView::KeyDown(UINT key) {
  NMLVKEYDOWN press{};
  press.wVKey = static_cast<WORD>(key);
  Notify(press.hdr, LVN_KEYDOWN);
  if (!IsWindow(window_)) return;
  if (key == VK_RETURN) {
    NMHDR header{};
    Notify(header, NM_RETURN);
    return;
  }
  const int count = static_cast<int>(items_.size());
  if (count == 0) return;
  Measure();
  int current = NextItem(-1, LVNI_FOCUSED);
  if (current < 0) current = NextItem(-1, LVNI_SELECTED);
  const int page = std::max(1, PageRows() - 1);
  int target;
  switch (key) {
    case VK_UP:
      target = current < 0 ? 0 : current - 1;
      break;
    case VK_DOWN:
      target = current + 1;
      break;
    case VK_PRIOR:
      target = current - page;
      break;
    case VK_NEXT:
      target = current < 0 ? page : current + page;
      break;
    case VK_HOME:
      target = 0;
      break;
    case VK_END:
      target = count - 1;
      break;
    default:
      return;
  }
  Pick(std::clamp(target, 0, count - 1));
}

}  // namespace ce::commctrl
