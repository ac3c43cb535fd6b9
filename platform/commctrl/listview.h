// The list view control behind class "SysListView32", in report view: items with texts per
// sub-item, an image index, a parameter and a state; columns that show one sub-item each.
#pragma once
#include <string>
#include <vector>

#include "ce/listview.h"
#include "commctrl/view.h"

namespace ce::commctrl {

class ListView : public View {
 protected:
  std::optional<LRESULT> HandleOwn(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Measure() override;
  void Draw(HDC dc, const RECT& area) override;
  void PenDown(POINT point, bool doubleTap) override;
  void KeyDown(UINT key) override;
  void FontChanged() override { lineHeight_ = 0; }

 private:
  struct Item {
    std::vector<std::u16string> texts;  // by sub-item
    int image = 0;
    LPARAM param = 0;
    UINT state = 0;
  };
  struct Column {
    std::u16string text;
    int width = 0;
    int format = LVCFMT_LEFT;
    int subItem = 0;
  };
  // Where a row's parts lie across, in client x.
  struct RowParts {
    int left;        // the row's left edge
    int right;       // the end of the last column
    int iconLeft;    // the picture of the first column
    int labelLeft;   // the text of the first column
    int labelRight;  // the end of the first column
  };

  // Messages (listview.cpp).
  LRESULT InsertItem(const LVITEMW& item);
  BOOL GetItem(LVITEMW& item) const;
  BOOL SetItem(const LVITEMW& item);
  int GetItemText(int index, LVITEMW& item) const;
  BOOL SetItemText(int index, const LVITEMW& item);
  int InsertColumn(int index, const LVCOLUMNW& column);
  int NextItem(int start, UINT flags) const;
  BOOL Sort(LPARAM sortParam, PFNLVCOMPARE compare);
  bool Valid(int index) const { return index >= 0 && static_cast<size_t>(index) < items_.size(); }

  // States. Each change of an item's state tells the parent with LVN_ITEMCHANGED; a focus,
  // and with LVS_SINGLESEL a selection, taken by one item is first taken from the others.
  void SetState(int index, UINT state, UINT mask);
  void ChangeState(int index, UINT state);
  // The user picks an item: selected and focused alone, and scrolled into view.
  void Pick(int index);

  // Geometry and drawing (listview_draw.cpp).
  // The width that shows the column's widest text whole, with the cell's margins and, in
  // the first column, the picture.
  int FittingWidth(size_t column);
  int RowPixels();     // the height of a row: a line of text or a small picture
  int HeaderHeight();
  int ContentWidth() const;
  RowParts Parts() const;
  BOOL ItemRect(int index, RECT& rect);
  int HitTest(LVHITTESTINFO& info);
  void DrawHeader(HDC dc, const RowParts& parts);
  void DrawRow(HDC dc, int index, const RowParts& parts);

  std::vector<Item> items_;
  std::vector<Column> columns_;
  HIMAGELIST images_[3]{};  // by LVSIL_*
  int lineHeight_ = 0;      // of the font; 0 until measured
};

}  // namespace ce::commctrl
