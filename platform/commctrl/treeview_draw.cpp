// Where the tree view's rows and their parts lie, and how they are drawn: each level one
// indent further right, the column before an item holding its dotted lines and +/- button,
// then its picture (the selected one for the caret) and its label.
#include <algorithm>

#include "commctrl/treeview.h"
#include "controls/look.h"

namespace ce::commctrl {
namespace {

namespace look = controls::look;

// The gap between the icon and the label and on each side of the label's text; it is also added to
// the row height.
constexpr int kPad = 2;
constexpr int kButtonHalf = 4;  // the button is a 9 × 9 box around the column's middle
constexpr COLORREF kLineColour = look::kShadow;

// Covers the half-open box from x0 to x1 and from y0 to y1; e.g. a horizontal line at y 10 from x
// 0 lights x 0, 2, 4 and so on.
void DottedLine(HDC dc, int x0, int y0, int x1, int y1) {
  // Pixels on a checkerboard, so lines meeting at a corner keep one pattern.
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (((x + y) & 1) == 0) SetPixel(dc, x, y, kLineColour);
    }
  }
}

}  // namespace

void TreeView::FontChanged() {
  // A zero height makes Measure ask for the line height again, and every width, hidden items'
  // included, is measured again when next needed.
  lineHeight_ = 0;
  for (auto& entry : nodes_) entry.second->textWidth = -1;
}

void TreeView::ListRows() {
  shown_.clear();
  // A depth-first walk with a stack of (list, next index) pairs, so deep trees don't recurse; e.g.
  // expanded A with children A1 and A2, then B, gives rows A 0, A1 1, A2 2, B 3.
  std::vector<std::pair<const std::vector<Node*>*, size_t>> stack{{&top_, 0}};
  while (!stack.empty()) {
    const std::vector<Node*>& level = *stack.back().first;
    size_t& next = stack.back().second;
    if (next == level.size()) {
      stack.pop_back();
      continue;
    }
    Node* node = level[next++];
    node->row = static_cast<int>(shown_.size());
    shown_.push_back(node);
    // Only expanded items with children go deeper; items under collapsed branches keep the -1 that
    // DropRows gave them.
    if ((node->state & TVIS_EXPANDED) && !node->children.empty()) stack.push_back({&node->children, 0});
  }
  shownStale_ = false;
}

int TreeView::Level(const Node& node) const {
  const DWORD style = Style();
  // With TVS_LINESATROOT and either lines or buttons, top-level items get a column for their lines
  // and button; items at level 0 have no such column.
  const bool rootColumn = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
  return node.depth + (rootColumn ? 1 : 0);
}

// Example with origin 0, level 2 and 16-pixel icons: itemLeft 32, buttonCentre 24, labelLeft 32 +
// 16 + 2 = 50, labelRight 50 + text width + 4. If the icon size can't be read, the label starts at
// itemLeft.
TreeView::RowParts TreeView::Parts(Node& node, int origin) {
  if (node.textWidth < 0) node.textWidth = TextWidth(node.text);
  RowParts parts{};
  const int itemLeft = origin + Level(node) * kIndentPixels;
  parts.buttonCentre = itemLeft - kIndentPixels / 2;
  parts.iconLeft = itemLeft;
  int cx = 0, cy = 0;
  parts.labelLeft = itemLeft + (ImageList_GetIconSize(images_, &cx, &cy) ? cx + kPad : 0);
  parts.labelRight = parts.labelLeft + node.textWidth + kPad * 2;
  return parts;
}

void TreeView::Measure() {
  if (shownStale_) ListRows();
  if (lineHeight_ == 0) lineHeight_ = LineHeight();
  int cx = 0, cy = 0;
  ImageList_GetIconSize(images_, &cx, &cy);
  int width = 0;
  // The width is the rightmost label edge over the shown rows, taken at origin 0.
  for (Node* node : shown_) width = std::max(width, Parts(*node, 0).labelRight);
  // Rows are as tall as the taller of a line and an icon, plus kPad; e.g. 13-pixel text with
  // 16-pixel icons gives 18.
  LayOut(static_cast<int>(shown_.size()), std::max(lineHeight_, cy) + kPad, width, 0);
}

HTREEITEM TreeView::HitTest(TVHITTESTINFO& info) {
  Measure();
  info.hItem = nullptr;
  const POINT p = info.pt;
  const RECT area = RowArea();
  const int row = RowAt(p.y);
  // Points above or below the row area are reported before any row is checked.
  if (p.y < area.top || p.y >= area.bottom) {
    info.flags = p.y < area.top ? TVHT_ABOVE : TVHT_BELOW;
    return nullptr;
  }
  if (row < 0 || static_cast<size_t>(row) >= shown_.size()) {
    info.flags = TVHT_NOWHERE;
    return nullptr;
  }
  Node& node = *shown_[static_cast<size_t>(row)];
  const RowParts parts = Parts(node, Origin());
  const bool button = (Style() & TVS_HASBUTTONS) && HasButton(node) && Level(node) > 0;
  // The whole indent column left of the icon counts as the button when the item shows one;
  // otherwise it is indent.
  if (p.x < parts.iconLeft)
    info.flags = button && p.x >= parts.iconLeft - kIndentPixels ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  else if (p.x < parts.labelLeft)
    info.flags = TVHT_ONITEMICON;
  else if (p.x < parts.labelRight)
    info.flags = TVHT_ONITEMLABEL;
  else
    info.flags = TVHT_ONITEMRIGHT;
  info.hItem = node.handle;
  return node.handle;
}

void TreeView::DrawLines(HDC dc, const Node& node, int top, const RowParts& parts) {
  if (!(Style() & TVS_HASLINES) || Level(node) == 0) return;
  const int middle = top + RowHeight() / 2, bottom = top + RowHeight();
  // An item that is not the last of its siblings keeps its vertical line running down to the row's
  // bottom.
  const auto hasNext = [&](const Node& n) { return Siblings(n).back() != &n; };
  // The very first top-level item has no line above its middle.
  const bool firstOfAll = !node.parent && top_.front() == &node;
  // The horizontal stub runs from the column's middle to the icon.
  DottedLine(dc, parts.buttonCentre, middle, parts.iconLeft, middle + 1);
  DottedLine(dc, parts.buttonCentre, firstOfAll ? middle : top, parts.buttonCentre + 1, hasNext(node) ? bottom : middle);
  // Each ancestor whose branch goes on below keeps its line running through this row.
  int x = parts.buttonCentre;
  // Stops at ancestors at level 0, which have no column to draw in.
  for (const Node* up = node.parent; up && Level(*up) > 0; up = up->parent) {
    x -= kIndentPixels;
    if (hasNext(*up)) DottedLine(dc, x, top, x + 1, bottom);
  }
}

void TreeView::DrawButton(HDC dc, const Node& node, int middle, const RowParts& parts) {
  // A button is drawn only with TVS_HASBUTTONS, a column to hold it, and children or a children
  // flag of 1.
  if (!(Style() & TVS_HASBUTTONS) || Level(node) == 0 || !HasButton(node)) return;
  const int cx = parts.buttonCentre;
  // The box reaches four pixels each side of the middle; the +1 includes the far edges.
  const RECT box{cx - kButtonHalf, middle - kButtonHalf, cx + kButtonHalf + 1, middle + kButtonHalf + 1};
  look::Fill(dc, box, look::kWindow);
  look::Outline(dc, box, look::kShadow);
  look::Fill(dc, RECT{cx - 2, middle, cx + 3, middle + 1}, look::kText);
  // The vertical bar is drawn only while the item is collapsed, so an expanded item shows a minus.
  if (!(node.state & TVIS_EXPANDED)) look::Fill(dc, RECT{cx, middle - 2, cx + 1, middle + 3}, look::kText);
}

void TreeView::DrawRow(HDC dc, Node& node, int top) {
  const RowParts parts = Parts(node, Origin());
  const int bottom = top + RowHeight();
  DrawLines(dc, node, top, parts);
  DrawButton(dc, node, top + RowHeight() / 2, parts);
  const bool selected = node.state & TVIS_SELECTED;
  int cx = 0, cy = 0;
  if (ImageList_GetIconSize(images_, &cx, &cy))
    ImageList_Draw(images_, selected ? node.selectedImage : node.image, dc, parts.iconLeft, top + (bottom - top - cy) / 2,
                   ILD_NORMAL);
  const bool focused = Focused();
  // The selection is highlighted while the control has focus, or in the inactive colour with
  // TVS_SHOWSELALWAYS.
  const bool shown = selected && (focused || (Style() & TVS_SHOWSELALWAYS));
  const RECT label{parts.labelLeft, top, parts.labelRight, bottom};
  if (shown) look::Fill(dc, label, focused ? look::kSelection : look::kInactiveSelection);
  look::DrawLabel(dc, node.text, RECT{label.left + kPad, top, label.right, bottom},
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, shown && focused ? look::kSelectedText : look::kText);
  if (shown && focused) look::DrawFocusMark(dc, label);
}

void TreeView::Draw(HDC dc, const RECT& area) {
  look::Fill(dc, area, look::kWindow);
  const RECT rows = RowArea();
  // Drawing starts at the first row scrolled into view and stops past the last item or below the
  // row area.
  for (int row = TopRow(); static_cast<size_t>(row) < shown_.size() && RowTop(row) < rows.bottom; ++row)
    DrawRow(dc, *shown_[static_cast<size_t>(row)], RowTop(row));
}

}  // namespace ce::commctrl
