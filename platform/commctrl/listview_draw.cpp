// Where the list view's header, rows and cells lie, and how they are drawn: the first
// column holds the small picture and the label, which shows the selection; the others hold
// sub-item texts aligned as their column says.
#include <algorithm>

#include "commctrl/listview.h"
#include "controls/look.h"

namespace ce::commctrl {
namespace {

namespace look = controls::look;

constexpr int kPad = 2;          // pixels between a cell's edge, its picture and its text
constexpr int kHeaderExtra = 6;  // header height beyond one line of text
constexpr UINT kCellFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;

UINT AlignmentOf(int format) {
  if (format & LVCFMT_CENTER) return DT_CENTER;
  if (format & LVCFMT_RIGHT) return DT_RIGHT;
  return DT_LEFT;
}

}  // namespace

int ListView::RowPixels() {
  if (lineHeight_ == 0) lineHeight_ = LineHeight();
  int cx = 0, cy = 0;
  ImageList_GetIconSize(images_[LVSIL_SMALL], &cx, &cy);
  return std::max(lineHeight_, cy) + kPad;
}

int ListView::FittingWidth(size_t column) {
  const Column& shown = columns_[column];
  const size_t sub = static_cast<size_t>(shown.subItem);
  int widest = TextWidth(shown.text);
  for (const Item& item : items_)
    if (sub < item.texts.size()) widest = std::max(widest, TextWidth(item.texts[sub]));
  // As DrawRow lays the cells out: sub-items inset 2 pads on the left and 1 on the right, the
  // first column's text after its picture and a pad either side of the label.
  if (column > 0) return widest + 3 * kPad;
  const RowParts parts = Parts();
  return parts.labelLeft - parts.left + widest + 2 * kPad;
}

int ListView::HeaderHeight() {
  if (Style() & LVS_NOCOLUMNHEADER) return 0;
  if (lineHeight_ == 0) lineHeight_ = LineHeight();
  return lineHeight_ + kHeaderExtra;
}

int ListView::ContentWidth() const {
  int width = 0;
  for (const Column& column : columns_) width += column.width;
  return width;
}

ListView::RowParts ListView::Parts() const {
  RowParts parts{};
  parts.left = RowArea().left - ScrollX();
  parts.right = parts.left + ContentWidth();
  parts.labelRight = parts.left + (columns_.empty() ? 0 : columns_.front().width);
  int cx = 0, cy = 0;
  const bool pictures = ImageList_GetIconSize(images_[LVSIL_SMALL], &cx, &cy);
  parts.iconLeft = parts.left + kPad;
  parts.labelLeft = parts.iconLeft + (pictures ? cx + kPad : 0);
  return parts;
}

BOOL ListView::ItemRect(int index, RECT& rect) {
  Measure();
  if (!Valid(index)) return FALSE;
  const RowParts parts = Parts();
  const LONG top = RowTop(index), bottom = top + RowHeight();
  switch (rect.left) {
    case LVIR_BOUNDS:
      rect = {parts.left, top, parts.right, bottom};
      return TRUE;
    case LVIR_ICON:
      rect = {parts.iconLeft, top, parts.labelLeft, bottom};
      return TRUE;
    case LVIR_LABEL:
      rect = {parts.labelLeft, top, parts.labelRight, bottom};
      return TRUE;
    default:
      return FALSE;
  }
}

int ListView::HitTest(LVHITTESTINFO& info) {
  Measure();
  info.iItem = -1;
  const POINT p = info.pt;
  const RECT rows = RowArea();
  if (p.y < rows.top || p.y >= rows.bottom) {
    info.flags = p.y < rows.top ? LVHT_ABOVE : LVHT_BELOW;
    return -1;
  }
  const RowParts parts = Parts();
  const int row = RowAt(p.y);
  if (!Valid(row) || p.x < parts.left || p.x >= parts.right) {
    info.flags = LVHT_NOWHERE;
    return -1;
  }
  info.flags = p.x >= parts.iconLeft && p.x < parts.labelLeft ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
  info.iItem = row;
  return row;
}

void ListView::DrawHeader(HDC dc, const RowParts& parts) {
  const RECT band = BandArea();
  if (band.bottom <= band.top) return;
  look::Fill(dc, band, look::kFace);
  int x = parts.left;
  for (const Column& column : columns_) {
    const RECT face{x, band.top, x + column.width, band.bottom};
    RECT text = look::DrawButtonFace(dc, face, false, false);
    text.left += kPad;
    text.right -= kPad;
    look::DrawLabel(dc, column.text, text, kCellFormat | AlignmentOf(column.format), look::kText);
    x = face.right;
  }
}

void ListView::DrawRow(HDC dc, int index, const RowParts& parts) {
  const Item& item = items_[static_cast<size_t>(index)];
  const int top = RowTop(index), bottom = top + RowHeight();
  const auto textOf = [&](const Column& column) {
    const size_t sub = static_cast<size_t>(column.subItem);
    return sub < item.texts.size() ? std::u16string_view(item.texts[sub]) : std::u16string_view();
  };
  int x = parts.left;
  for (size_t c = 0; c < columns_.size(); ++c) {
    const Column& column = columns_[c];
    const int right = x + column.width;
    if (c > 0) {
      look::DrawLabel(dc, textOf(column), RECT{x + kPad * 2, top, right - kPad, bottom},
                      kCellFormat | AlignmentOf(column.format), look::kText);
      x = right;
      continue;
    }
    if (HIMAGELIST small = images_[LVSIL_SMALL]) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(small, &cx, &cy);
      ImageList_Draw(small, item.image, dc, parts.iconLeft, top + (bottom - top - cy) / 2, ILD_NORMAL);
    }
    const std::u16string_view text = textOf(column);
    const RECT label{parts.labelLeft, top, std::min(parts.labelLeft + TextWidth(std::u16string(text)) + kPad * 2, right),
                     bottom};
    // The selection shows in the label: strong while the control has the focus, pale
    // without it when it is always to be shown.
    const bool focused = Focused();
    const bool selected = (item.state & LVIS_SELECTED) && (focused || (Style() & LVS_SHOWSELALWAYS));
    if (selected) look::Fill(dc, label, focused ? look::kSelection : look::kInactiveSelection);
    look::DrawLabel(dc, text, RECT{label.left + kPad, top, right - kPad, bottom}, kCellFormat,
                    selected && focused ? look::kSelectedText : look::kText);
    if (focused && (item.state & LVIS_FOCUSED)) look::DrawFocusMark(dc, label);
    x = right;
  }
}

void ListView::Draw(HDC dc, const RECT& area) {
  look::Fill(dc, area, look::kWindow);
  const RowParts parts = Parts();
  DrawHeader(dc, parts);
  const RECT rows = RowArea();
  for (int i = TopRow(); Valid(i) && RowTop(i) < rows.bottom; ++i) DrawRow(dc, i, parts);
}

}  // namespace ce::commctrl
