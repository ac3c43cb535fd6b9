// The tree view's items, expansion and caret, and the messages that reach them.
#include "commctrl/treeview.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "ce/text.h"
#include "commctrl/classes.h"

namespace ce::commctrl {
namespace {

// The state bits the tree keeps for an item; Insert, SetItem and Describe drop any other bits a
// caller passes.
constexpr UINT kStates = TVIS_FOCUSED | TVIS_SELECTED | TVIS_CUT | TVIS_DROPHILITED | TVIS_BOLD | TVIS_EXPANDED |
                         TVIS_EXPANDEDONCE;

// Item handles are numbers never reused in the process, so a stale one finds nothing in
// any tree.
HTREEITEM NewHandle() {
  // The counter is shared by every tree in the process and starts at 1, so no handle is ever null.
  // Being atomic, trees on different threads still never get the same number.
  static std::atomic<uintptr_t> next{1};
  return reinterpret_cast<HTREEITEM>(next++);
}

// Null and TVI_ROOT both stand for the top level, whether as an insert parent or as the target of
// a delete.
bool IsTopLevel(HTREEITEM handle) { return !handle || handle == TVI_ROOT; }

std::u16string TextOf(LPCWSTR text) {
  // Both a null pointer and the all-ones pointer give empty text rather than being read as a
  // string.
  if (!text || text == reinterpret_cast<LPCWSTR>(static_cast<intptr_t>(-1))) return {};
  return text;
}

}  // namespace

// Any handle that is not a key in nodes_, such as a deleted item's, gives null; callers use this
// to tell whether an item still exists.
TreeView::Node* TreeView::Find(HTREEITEM handle) const {
  const auto found = nodes_.find(handle);
  return found == nodes_.end() ? nullptr : found->second.get();
}

void TreeView::DropRows() {
  // Rows are reset to -1 so that Next and Reveal see no stale row until Measure calls ListRows
  // again.
  for (Node* node : shown_) node->row = -1;
  shown_.clear();
  shownStale_ = true;
  Redraw();
}

HTREEITEM TreeView::Insert(const TVINSERTSTRUCTW& insert) {
  Node* parent = IsTopLevel(insert.hParent) ? nullptr : Find(insert.hParent);
  // A parent handle that is neither top level nor a live item fails with null, and no item is
  // created.
  if (!parent && !IsTopLevel(insert.hParent)) return nullptr;
  auto node = std::make_unique<Node>();
  const TVITEMW& item = insert.item;
  node->handle = NewHandle();
  node->parent = parent;
  // The depth feeds Level, which sets how far right the row is drawn.
  node->depth = parent ? parent->depth + 1 : 0;
  if (item.mask & TVIF_TEXT) node->text = TextOf(item.pszText);
  if (item.mask & TVIF_IMAGE) node->image = item.iImage;
  if (item.mask & TVIF_SELECTEDIMAGE) node->selectedImage = item.iSelectedImage;
  if (item.mask & TVIF_PARAM) node->param = item.lParam;
  if (item.mask & TVIF_CHILDREN) node->childrenFlag = item.cChildren;
  // Only bits both in the caller's stateMask and in kStates are kept, and TVIS_SELECTED is removed
  // because only Select marks the caret item.
  if (item.mask & TVIF_STATE) node->state = item.state & item.stateMask & kStates & ~TVIS_SELECTED;

  std::vector<Node*>& siblings = parent ? parent->children : top_;
  auto at = siblings.end();
  if (insert.hInsertAfter == TVI_FIRST) {
    at = siblings.begin();
  } else if (insert.hInsertAfter == TVI_SORT) {
    // The item goes before the first sibling whose text compares greater, ignoring case, so equal
    // texts land after existing ones; e.g. "banana" among "apple", "Cherry" goes before "Cherry".
    at = std::find_if(siblings.begin(), siblings.end(),
                      [&](const Node* s) { return _wcsicmp(s->text.c_str(), node->text.c_str()) > 0; });
  } else if (insert.hInsertAfter != TVI_LAST) {
    // After the sibling named; a handle that is no sibling puts the item last.
    const auto sibling = std::find(siblings.begin(), siblings.end(), Find(insert.hInsertAfter));
    // A found sibling at index 2 gives an insert position at index 3.
    if (sibling != siblings.end()) at = sibling + 1;
  }
  // The handle is read before the unique_ptr moves into nodes_, which leaves node empty.
  const HTREEITEM handle = node->handle;
  siblings.insert(at, node.get());
  nodes_.emplace(handle, std::move(node));
  // The new item may change the rows, so they are listed again on the next Measure.
  DropRows();
  return handle;
}

void TreeView::Forget(Node* node) {
  // Children are forgotten before the node itself is erased, because erasing it destroys the node
  // whose children list is being walked.
  for (Node* child : node->children) Forget(child);
  nodes_.erase(node->handle);
}

void TreeView::Delete(HTREEITEM handle) {
  // This runs before any node is freed, because DropRows writes to every node in shown_.
  DropRows();
  if (IsTopLevel(handle)) {
    // Deleting at the top level clears every item and the caret, and sends no notifications.
    top_.clear();
    nodes_.clear();
    caret_ = nullptr;
    return;
  }
  Node* node = Find(handle);
  if (!node) return;
  auto& siblings = Siblings(*node);
  // The item leaves its parent's list before its subtree is freed, so no list keeps a pointer to a
  // freed node.
  siblings.erase(std::find(siblings.begin(), siblings.end(), node));
  Forget(node);
  // If the caret was in the deleted subtree, its handle no longer finds anything and the caret is
  // cleared.
  if (!Find(caret_)) caret_ = nullptr;
}

// Builds the item passed in notifications, without text; a null node gives an all-zero item whose
// hItem is null.
TVITEMW TreeView::Describe(const Node* node) {
  TVITEMW item{};
  if (!node) return item;
  item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = node->handle;
  item.state = node->state;
  item.stateMask = kStates;
  item.iImage = node->image;
  item.iSelectedImage = node->selectedImage;
  item.lParam = node->param;
  return item;
}

BOOL TreeView::GetItem(TVITEMW& item) const {
  const Node* node = Find(item.hItem);
  if (!node) return FALSE;
  if ((item.mask & TVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
    // The text is cut to leave room for the terminator; e.g. "Folder" with cchTextMax 4 copies
    // "Fol" and writes 0 at index 3.
    const size_t n = std::min(node->text.size(), static_cast<size_t>(item.cchTextMax - 1));
    node->text.copy(item.pszText, n);
    item.pszText[n] = 0;
  }
  if (item.mask & TVIF_IMAGE) item.iImage = node->image;
  if (item.mask & TVIF_SELECTEDIMAGE) item.iSelectedImage = node->selectedImage;
  if (item.mask & TVIF_PARAM) item.lParam = node->param;
  if (item.mask & TVIF_STATE) item.state = node->state & item.stateMask;
  // An item with real children reports 1; otherwise the value stored through TVIF_CHILDREN is
  // reported.
  if (item.mask & TVIF_CHILDREN) item.cChildren = node->children.empty() ? node->childrenFlag : 1;
  return TRUE;
}

BOOL TreeView::SetItem(const TVITEMW& item) {
  Node* node = Find(item.hItem);
  if (!node) return FALSE;
  if (item.mask & TVIF_TEXT) {
    node->text = TextOf(item.pszText);
    // Resetting the width makes Parts measure the new label.
    node->textWidth = -1;
  }
  if (item.mask & TVIF_IMAGE) node->image = item.iImage;
  if (item.mask & TVIF_SELECTEDIMAGE) node->selectedImage = item.iSelectedImage;
  if (item.mask & TVIF_PARAM) node->param = item.lParam;
  if (item.mask & TVIF_CHILDREN) node->childrenFlag = item.cChildren;
  // The selection moves only with the caret; expansion set here tells nobody.
  if (item.mask & TVIF_STATE) {
    const UINT mask = item.stateMask & kStates & ~TVIS_SELECTED;
    // Only the bits in the mask change; e.g. stateMask TVIS_BOLD with state 0 clears bold and
    // keeps every other bit.
    node->state = (node->state & ~mask) | (item.state & mask);
  }
  // Text, children and expansion can all change rows or widths.
  DropRows();
  return TRUE;
}

HTREEITEM TreeView::Next(UINT relation, HTREEITEM handle) {
  // ROOT and CARET are answered without measuring; CARET gives null once the caret item is gone.
  if (relation == TVGN_ROOT) return top_.empty() ? nullptr : top_.front()->handle;
  if (relation == TVGN_CARET) return Find(caret_) ? caret_ : nullptr;
  if (relation == TVGN_CHILD && IsTopLevel(handle)) return Next(TVGN_ROOT, nullptr);
  // Measure brings shown_ and each node's row up to date before the visible relations read them.
  Measure();
  if (relation == TVGN_FIRSTVISIBLE) {
    return static_cast<size_t>(TopRow()) < shown_.size() ? shown_[static_cast<size_t>(TopRow())]->handle : nullptr;
  }
  Node* node = Find(handle);
  if (!node) return nullptr;
  const auto& siblings = Siblings(*node);
  // An item is always in its own siblings list, because Insert puts it there and Delete removes it
  // together with the item.
  const auto self = std::find(siblings.begin(), siblings.end(), node);
  // Gives null for a row before the first or past the last, so the first and last shown items have
  // no neighbour on that side.
  const auto shown = [&](int row) { return row >= 0 && static_cast<size_t>(row) < shown_.size() ? shown_[static_cast<size_t>(row)]->handle : nullptr; };
  switch (relation) {
    case TVGN_NEXT:
      return self + 1 != siblings.end() ? self[1]->handle : nullptr;
    case TVGN_PREVIOUS:
      return self != siblings.begin() ? self[-1]->handle : nullptr;
    case TVGN_PARENT:
      return node->parent ? node->parent->handle : nullptr;
    case TVGN_CHILD:
      return node->children.empty() ? nullptr : node->children.front()->handle;
    case TVGN_NEXTVISIBLE:
      // An item hidden in a collapsed branch has row -1 and so has no visible neighbour.
      return node->row < 0 ? nullptr : shown(node->row + 1);
    case TVGN_PREVIOUSVISIBLE:
      return node->row < 0 ? nullptr : shown(node->row - 1);
    default:
      return nullptr;
  }
}

BOOL TreeView::Expand(HTREEITEM handle, UINT action, bool byUser) {
  Node* node = Find(handle);
  if (!node) return FALSE;
  const bool expanded = node->state & TVIS_EXPANDED;
  // Keeps only the collapse and expand bits, so kind is a collapse, an expand or a toggle.
  const UINT kind = action & TVE_TOGGLE;
  // Toggle flips the current state; otherwise the item ends up expanded only for an expand.
  const bool want = kind == TVE_TOGGLE ? !expanded : kind == TVE_EXPAND;
  // Reset applies only when collapsing.
  const bool reset = !want && (action & TVE_COLLAPSERESET);
  // If nothing would change, the call succeeds without notifying the parent.
  if (want == expanded && !reset) return TRUE;
  // An item without a button can't be expanded.
  if (want && !HasButton(*node)) return FALSE;
  // Once an item has expanded, calls from TVM_EXPAND skip both notifications; expanding or
  // collapsing by the user always sends them.
  const bool tell = byUser || !(node->state & TVIS_EXPANDEDONCE);
  NMTREEVIEWW change{};
  change.action = want ? TVE_EXPAND : TVE_COLLAPSE;
  change.itemNew = Describe(node);
  // A nonzero reply from the parent to TVN_ITEMEXPANDING vetoes the change.
  if (tell && Notify(change.hdr, TVN_ITEMEXPANDINGW)) return FALSE;
  // The parent may have deleted the item while handling the notification.
  if (!(node = Find(handle))) return FALSE;
  // Expanding also sets TVIS_EXPANDEDONCE, which silences later TVM_EXPAND calls on this item.
  node->state = want ? node->state | TVIS_EXPANDED | TVIS_EXPANDEDONCE : node->state & ~TVIS_EXPANDED;
  // A collapse with reset deletes the children from the last one back and clears
  // TVIS_EXPANDEDONCE, so the next expand notifies again.
  if (reset) {
    while (!node->children.empty()) Delete(node->children.back()->handle);
    node->state &= ~TVIS_EXPANDEDONCE;
  }
  DropRows();
  // A caret hidden by the collapse moves up to the collapsed item.
  if (!want) {
    // Walks up from the caret; reaching the collapsed item means the caret now lies in the hidden
    // branch.
    Node* caret = Find(caret_);
    while (caret && caret != node) caret = caret->parent;
    if (caret && caret_ != handle) Select(handle, byUser ? TVC_BYMOUSE : TVC_UNKNOWN);
  }
  // The item is found again because Select may have notified the parent, which can delete it; the
  // parent gets the new state.
  if (tell && (node = Find(handle))) {
    change.itemNew = Describe(node);
    Notify(change.hdr, TVN_ITEMEXPANDEDW);
  }
  return TRUE;
}

bool TreeView::Reveal(HTREEITEM handle, bool atTop) {
  Node* node = Find(handle);
  if (!node) return false;
  std::vector<HTREEITEM> ancestors;
  // Handles are collected first because each Expand notifies the parent, which may delete nodes.
  for (Node* up = node->parent; up; up = up->parent) ancestors.push_back(up->handle);
  // Ancestors are expanded from the outermost inwards, each found again by handle.
  for (auto up = ancestors.rbegin(); up != ancestors.rend(); ++up) {
    Node* ancestor = Find(*up);
    if (ancestor && !(ancestor->state & TVIS_EXPANDED)) Expand(*up, TVE_EXPAND, false);
  }
  if (!(node = Find(handle))) return false;
  Measure();
  // The row stays -1 when the parent vetoed expanding some ancestor.
  if (node->row < 0) return false;
  if (atTop)
    ScrollToRow(node->row);
  else
    ShowRow(node->row);
  return true;
}

BOOL TreeView::Select(HTREEITEM handle, UINT cause) {
  // A null handle is allowed and clears the caret.
  if (handle && !Find(handle)) return FALSE;
  // Choosing the caret item again sends no notifications.
  if (handle == caret_) return TRUE;
  NMTREEVIEWW change{};
  change.action = cause;
  change.itemOld = Describe(Find(caret_));
  change.itemNew = Describe(Find(handle));
  // A nonzero reply from the parent to TVN_SELCHANGING vetoes the move.
  if (Notify(change.hdr, TVN_SELCHANGINGW)) return FALSE;
  if (handle && !Find(handle)) return FALSE;
  if (Node* old = Find(caret_)) old->state &= ~TVIS_SELECTED;
  caret_ = handle;
  if (Node* now = Find(handle)) now->state |= TVIS_SELECTED;
  Redraw();
  // If the item can't be revealed and has also been deleted, TVN_SELCHANGED isn't sent; an item
  // that is still present but can't be revealed stays selected.
  if (handle && !Reveal(handle, false) && !Find(handle)) return FALSE;
  // The old item is described again by its handle, so one deleted meanwhile is sent as an all-zero
  // item.
  change.itemOld = Describe(Find(change.itemOld.hItem));
  change.itemNew = Describe(Find(handle));
  Notify(change.hdr, TVN_SELCHANGEDW);
  return TRUE;
}

std::optional<LRESULT> TreeView::HandleOwn(UINT message, WPARAM wParam, LPARAM lParam) {
  // Most messages here take an item handle in lParam.
  const auto handle = reinterpret_cast<HTREEITEM>(lParam);
  switch (message) {
    case TVM_INSERTITEMW:
      return reinterpret_cast<LRESULT>(lParam ? Insert(*reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)) : nullptr);
    case TVM_DELETEITEM:
      // An unknown handle fails; a top-level handle deletes every item.
      if (!IsTopLevel(handle) && !Find(handle)) return FALSE;
      Delete(handle);
      return TRUE;
    case TVM_EXPAND:
      return Expand(handle, static_cast<UINT>(wParam), false);
    case TVM_SELECTITEM:
      // Only the caret and the first-visible row can be set; any other wParam fails.
      if (wParam == TVGN_CARET) return Select(handle, TVC_UNKNOWN);
      if (wParam == TVGN_FIRSTVISIBLE) return Reveal(handle, true) ? TRUE : FALSE;
      return FALSE;
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(Next(static_cast<UINT>(wParam), handle));
    case TVM_GETITEMW:
      return lParam ? GetItem(*reinterpret_cast<TVITEMW*>(lParam)) : FALSE;
    case TVM_SETITEMW:
      return lParam ? SetItem(*reinterpret_cast<const TVITEMW*>(lParam)) : FALSE;
    case TVM_GETCOUNT:
      // The count covers items at every level, including hidden ones.
      return static_cast<LRESULT>(nodes_.size());
    case TVM_GETINDENT:
      return kIndentPixels;
    case TVM_SETIMAGELIST: {
      // Only the normal image list is kept; for any other list 0 is returned and nothing changes.
      if (wParam != TVSIL_NORMAL) return 0;
      HIMAGELIST previous = images_;
      images_ = reinterpret_cast<HIMAGELIST>(lParam);
      // The icon size moves every label and can change the row height.
      DropRows();
      return reinterpret_cast<LRESULT>(previous);
    }
    case TVM_GETIMAGELIST:
      return wParam == TVSIL_NORMAL ? reinterpret_cast<LRESULT>(images_) : 0;
    case TVM_ENSUREVISIBLE:
      return Reveal(handle, false) ? TRUE : FALSE;
    case TVM_GETVISIBLECOUNT:
      Measure();
      return PageRows();
    case TVM_HITTEST:
      return reinterpret_cast<LRESULT>(lParam ? HitTest(*reinterpret_cast<TVHITTESTINFO*>(lParam)) : nullptr);
    case TVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return FALSE;
      HTREEITEM item;
      // The caller puts the item handle at the start of the rectangle.
      std::memcpy(&item, rect, sizeof item);  // the item comes in the rectangle's place
      Node* node = Find(item);
      Measure();
      if (!node || node->row < 0) return FALSE;
      const RowParts parts = Parts(*node, Origin());
      const int top = RowTop(node->row);
      *rect = wParam ? RECT{parts.labelLeft, top, parts.labelRight, top + RowHeight()}
                     : RECT{RowArea().left, top, RowArea().right, top + RowHeight()};
      return TRUE;
    }
    default:
      // Any other message is left unanswered here.
      return std::nullopt;
  }
}

}  // namespace ce::commctrl

namespace ce::controls {

// Registers the tree view's window class under WC_TREEVIEWW.
void RegisterTreeViewClass() { commctrl::RegisterViewClass<commctrl::TreeView>(WC_TREEVIEWW); }

}  // namespace ce::controls
