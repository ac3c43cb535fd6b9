// The tree view under the pen and keys: a tap on a +/- button expands or collapses its
// item, a tap elsewhere on a row selects the item, a double tap also expands or collapses
// it; up, down, page, home and end move the caret over the shown rows, left collapses or
// goes to the parent, right expands or goes to the first child.
#include <algorithm>

#include "commctrl/treeview.h"

namespace ce::commctrl {

void TreeView::PenDown(POINT point, bool doubleTap) {
  TVHITTESTINFO hit{};
  hit.pt = point;
  const HTREEITEM item = HitTest(hit);
  if (item && (hit.flags & TVHT_ONITEMBUTTON)) {
    Expand(item, TVE_TOGGLE, true);
  } else if (item) {
    Select(item, TVC_BYMOUSE);
    if (doubleTap && IsWindow(window_)) Expand(item, TVE_TOGGLE, true);
  }
  if (!IsWindow(window_)) return;
  NMHDR header{};
  Notify(header, doubleTap ? NM_DBLCLK : NM_CLICK);
}

void TreeView::KeyDown(UINT key) {
  if (key == VK_RETURN) {
    NMHDR header{};
    Notify(header, NM_RETURN);
    return;
  }
  if (shown_.empty()) return;
  const Node* caret = Find(caret_);
  const int last = static_cast<int>(shown_.size()) - 1;
  const int row = caret && caret->row >= 0 ? caret->row : -1;
  const int page = std::max(1, PageRows() - 1);
  int target;
  switch (key) {
    case VK_UP:
      target = row - 1;
      break;
    case VK_DOWN:
      target = row + 1;
      break;
    case VK_PRIOR:
      target = row - page;
      break;
    case VK_NEXT:
      target = row + page;
      break;
    case VK_HOME:
      target = 0;
      break;
    case VK_END:
      target = last;
      break;
    case VK_LEFT:
      if (!caret) return;
      if ((caret->state & TVIS_EXPANDED) && HasButton(*caret))
        Expand(caret_, TVE_COLLAPSE, true);
      else if (caret->parent)
        Select(caret->parent->handle, TVC_BYKEYBOARD);
      return;
    case VK_RIGHT:
      if (!caret || !HasButton(*caret)) return;
      if (!(caret->state & TVIS_EXPANDED))
        Expand(caret_, TVE_EXPAND, true);
      else if (!caret->children.empty())
        Select(caret->children.front()->handle, TVC_BYKEYBOARD);
      return;
    default:
      return;
  }
  Select(shown_[static_cast<size_t>(std::clamp(target, 0, last))]->handle, TVC_BYKEYBOARD);
}

}  // namespace ce::commctrl
