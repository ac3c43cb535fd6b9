// The tree view control behind class "SysTreeView32": items in a hierarchy, found by
// handles that go stale when their item is deleted, one of them the caret (selected).
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ce/treeview.h"
#include "commctrl/view.h"

namespace ce::commctrl {

class TreeView : public View {
 public:
  static constexpr int kIndentPixels = 16;  // how far each level moves right

 protected:
  std::optional<LRESULT> HandleOwn(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Measure() override;
  void Draw(HDC dc, const RECT& area) override;
  void PenDown(POINT point, bool doubleTap) override;
  void KeyDown(UINT key) override;
  void FontChanged() override;

 private:
  struct Node {
    HTREEITEM handle = nullptr;
    Node* parent = nullptr;
    std::vector<Node*> children;  // owned by nodes_
    std::u16string text;
    int image = 0;
    int selectedImage = 0;
    LPARAM param = 0;
    UINT state = 0;
    int childrenFlag = 0;  // TVIF_CHILDREN: 1 shows a button even before children exist
    int depth = 0;         // 0 for the top level
    int row = -1;          // among the shown rows; -1 when hidden in a collapsed branch
    int textWidth = -1;    // measured with the current font; -1 until then
  };
  // Where a row's parts lie across, in client x.
  struct RowParts {
    int buttonCentre;  // the middle of the column before the item (lines and button)
    int iconLeft;
    int labelLeft;
    int labelRight;
  };

  // Items and messages (treeview.cpp). Each operation that tells the parent finds its
  // items again by handle afterwards: the parent may have deleted them meanwhile.
  Node* Find(HTREEITEM handle) const;
  std::vector<Node*>& Siblings(const Node& node) { return node.parent ? node.parent->children : top_; }
  HTREEITEM Insert(const TVINSERTSTRUCTW& insert);
  void Delete(HTREEITEM handle);
  void Forget(Node* node);
  BOOL GetItem(TVITEMW& item) const;
  BOOL SetItem(const TVITEMW& item);
  HTREEITEM Next(UINT relation, HTREEITEM handle);
  static bool HasButton(const Node& node) { return !node.children.empty() || node.childrenFlag == 1; }
  static TVITEMW Describe(const Node* node);
  // TVM_EXPAND tells the parent only the first time an item expands; the user's expanding
  // and collapsing always does.
  BOOL Expand(HTREEITEM handle, UINT action, bool byUser);
  BOOL Select(HTREEITEM handle, UINT cause);
  // Expands the item's collapsed ancestors and scrolls it into view; `atTop` makes it the
  // first row shown.
  bool Reveal(HTREEITEM handle, bool atTop);
  void DropRows();  // the shown rows are to be worked out again

  // Geometry and drawing (treeview_draw.cpp).
  void ListRows();
  int Level(const Node& node) const;
  // Parts of the item's row for rows starting at x = origin; measures the label once.
  RowParts Parts(Node& node, int origin);
  int Origin() const { return RowArea().left - ScrollX(); }
  HTREEITEM HitTest(TVHITTESTINFO& info);
  void DrawLines(HDC dc, const Node& node, int top, const RowParts& parts);
  void DrawButton(HDC dc, const Node& node, int middle, const RowParts& parts);
  void DrawRow(HDC dc, Node& node, int top);

  std::unordered_map<HTREEITEM, std::unique_ptr<Node>> nodes_;
  std::vector<Node*> top_;   // the top-level items
  std::vector<Node*> shown_;  // the shown items in order; empty while stale
  bool shownStale_ = true;
  HTREEITEM caret_ = nullptr;
  HIMAGELIST images_ = nullptr;
  int lineHeight_ = 0;  // of the font; 0 until measured
};

}  // namespace ce::commctrl
