// The list view's items, columns and states, and the messages that reach them.
#include "commctrl/listview.h"

#include <algorithm>
#include <list>

#include "commctrl/classes.h"

namespace ce::commctrl {
namespace {

// SetItemText refuses sub-items from this number up, and InsertColumn clamps a column's sub-item
// below it.
constexpr int kMaxSubItems = 256;
// The width of a column inserted without LVCF_WIDTH.
constexpr int kDefaultColumnWidth = 50;
// The only state bits callers pass on to SetState; other bits in a stateMask are dropped.
constexpr UINT kStates = LVIS_FOCUSED | LVIS_SELECTED | LVIS_CUT | LVIS_DROPHILITED;

// The text an item or column brings; the "ask me later" marker (-1) stands for none.
std::u16string TextOf(LPCWSTR text) {
  // Null and the marker both store empty text, so a later read gives an empty string rather than a
  // request to the parent.
  if (!text || text == reinterpret_cast<LPCWSTR>(static_cast<intptr_t>(-1))) return {};
  return text;
}

// Copies into the caller's buffer of `capacity` units, cut to fit with its terminator;
// answers the units copied.
int CopyOut(const std::u16string& text, LPWSTR buffer, int capacity) {
  // Writes nothing and answers 0 for a null buffer or a capacity of 0 or less.
  if (!buffer || capacity <= 0) return 0;
  // Example: "Hello" into a capacity of 4 copies "Hel" and its terminator, and answers 3.
  const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
  text.copy(buffer, n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

}  // namespace

LRESULT ListView::InsertItem(const LVITEMW& item) {
  // Only a sub-item of 0 inserts; texts[0] is the item's label.
  if (item.iSubItem != 0) return -1;
  Item added;
  added.texts.push_back(item.mask & LVIF_TEXT ? TextOf(item.pszText) : std::u16string());
  if (item.mask & LVIF_IMAGE) added.image = item.iImage;
  if (item.mask & LVIF_PARAM) added.param = item.lParam;
  // An index past the end appends and a negative one inserts at the front: with 3 items, iItem 10
  // lands at 3.
  const int index = std::clamp(item.iItem, 0, static_cast<int>(items_.size()));
  items_.insert(items_.begin() + index, std::move(added));
  Redraw();
  // The state goes through SetState after insertion, so the focus and single-selection rules apply
  // and the parent hears LVN_ITEMCHANGED for the item already in place.
  if (item.mask & LVIF_STATE) SetState(index, item.state, item.stateMask & kStates);
  return index;
}

BOOL ListView::GetItem(LVITEMW& item) const {
  // A sub-item beyond the stored texts is accepted and reads as empty text.
  if (!Valid(item.iItem) || item.iSubItem < 0) return FALSE;
  const Item& found = items_[static_cast<size_t>(item.iItem)];
  if (item.mask & LVIF_TEXT) GetItemText(item.iItem, item);
  if (item.mask & LVIF_IMAGE) item.iImage = found.image;
  if (item.mask & LVIF_PARAM) item.lParam = found.param;
  // Only the bits the caller asks for in stateMask are reported.
  if (item.mask & LVIF_STATE) item.state = found.state & item.stateMask;
  return TRUE;
}

BOOL ListView::SetItem(const LVITEMW& item) {
  if (!Valid(item.iItem)) return FALSE;
  // The text is set first; if it fails, such as for a sub-item of 256 or more, nothing else
  // changes and FALSE is answered.
  if ((item.mask & LVIF_TEXT) && !SetItemText(item.iItem, item)) return FALSE;
  Item& found = items_[static_cast<size_t>(item.iItem)];
  if (item.mask & LVIF_IMAGE) found.image = item.iImage;
  if (item.mask & LVIF_PARAM) found.param = item.lParam;
  Redraw();
  if (item.mask & LVIF_STATE) SetState(item.iItem, item.state, item.stateMask & kStates);
  return TRUE;
}

int ListView::GetItemText(int index, LVITEMW& item) const {
  if (!Valid(index) || item.iSubItem < 0) return 0;
  const auto& texts = items_[static_cast<size_t>(index)].texts;
  const size_t sub = static_cast<size_t>(item.iSubItem);
  // A sub-item with no stored text copies an empty string.
  return CopyOut(sub < texts.size() ? texts[sub] : std::u16string(), item.pszText, item.cchTextMax);
}

BOOL ListView::SetItemText(int index, const LVITEMW& item) {
  if (!Valid(index) || item.iSubItem < 0 || item.iSubItem >= kMaxSubItems) return FALSE;
  auto& texts = items_[static_cast<size_t>(index)].texts;
  const size_t sub = static_cast<size_t>(item.iSubItem);
  // Missing texts are filled with empty strings: setting sub-item 3 of an item with only a label
  // makes four entries.
  if (texts.size() <= sub) texts.resize(sub + 1);
  texts[sub] = TextOf(item.pszText);
  Redraw();
  return TRUE;
}

int ListView::InsertColumn(int index, const LVCOLUMNW& column) {
  // A negative index fails; one past the end appends.
  if (index < 0) return -1;
  Column added;
  index = std::min(index, static_cast<int>(columns_.size()));
  if (column.mask & LVCF_TEXT) added.text = TextOf(column.pszText);
  // Negative widths become 0.
  added.width = column.mask & LVCF_WIDTH ? std::max(0, column.cx) : kDefaultColumnWidth;
  // The first column is always left-aligned.
  if ((column.mask & LVCF_FMT) && index > 0) added.format = column.fmt & (LVCFMT_RIGHT | LVCFMT_CENTER);
  // Without LVCF_SUBITEM the column shows the sub-item of its own position.
  added.subItem = std::clamp(column.mask & LVCF_SUBITEM ? column.iSubItem : index, 0, kMaxSubItems - 1);
  columns_.insert(columns_.begin() + index, std::move(added));
  Redraw();
  return index;
}

// An item matches when it has all the wanted state bits, so flags with no state bits match any
// item.
int ListView::NextItem(int start, UINT flags) const {
  const UINT wanted = flags & kStates;
  // LVNI_ABOVE searches backwards; anything else searches forwards.
  const int step = flags & LVNI_ABOVE ? -1 : 1;
  const int count = static_cast<int>(items_.size());
  // Without a direction the search from -1 takes in the first item; from an item it
  // starts after it.
  int i = start < 0 ? (step > 0 ? 0 : -1) : start + step;
  for (; i >= 0 && i < count; i += step) {
    if ((items_[static_cast<size_t>(i)].state & wanted) == wanted) return i;
  }
  return -1;
}

BOOL ListView::Sort(LPARAM sortParam, PFNLVCOMPARE compare) {
  if (!compare) return FALSE;
  // The callback sees the list unchanged while it runs. A list's merge sort stays in bounds
  // whatever the callback answers, even when its answers contradict each other.
  std::vector<LPARAM> params;
  // The lParams are copied before sorting, so the callback compares that snapshot while items_ is
  // left alone.
  for (const Item& item : items_) params.push_back(item.param);
  std::list<size_t> order;
  for (size_t i = 0; i < params.size(); ++i) order.push_back(i);
  order.sort([&](size_t a, size_t b) { return compare(params[a], params[b], sortParam) < 0; });
  // If the callback added or removed items through messages meanwhile, the order no longer fits
  // and the list is left as it is, with FALSE.
  if (items_.size() != params.size()) return FALSE;
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  // Items are moved into their sorted places and the new vector replaces the old.
  for (size_t i : order) sorted.push_back(std::move(items_[i]));
  items_ = std::move(sorted);
  Redraw();
  return TRUE;
}

// Requires a valid index. An unchanged state does nothing; otherwise the state is stored and a
// redraw requested before the parent is told, with the old and new states and the item's lParam.
void ListView::ChangeState(int index, UINT state) {
  Item& item = items_[static_cast<size_t>(index)];
  const UINT old = item.state;
  if (old == state) return;
  item.state = state;
  Redraw();
  NMLISTVIEW change{};
  change.iItem = index;
  change.uNewState = state;
  change.uOldState = old;
  change.uChanged = LVIF_STATE;
  change.lParam = item.param;
  Notify(change.hdr, LVN_ITEMCHANGED);
}

void ListView::SetState(int index, UINT state, UINT mask) {
  // Focus is exclusive to one item, and so is selection under LVS_SINGLESEL. Either counts only
  // when the call is setting that bit.
  UINT exclusive = state & mask & LVIS_FOCUSED;
  if (Style() & LVS_SINGLESEL) exclusive |= state & mask & LVIS_SELECTED;
  // The parent hears of each change as it happens and may change the list meanwhile, so
  // every index is checked again after a notification.
  for (int other = 0; exclusive && Valid(other); ++other) {
    const UINT current = items_[static_cast<size_t>(other)].state;
    if (other != index && (current & exclusive)) ChangeState(other, current & ~exclusive);
  }
  // Bits outside the mask keep their current values.
  if (Valid(index)) ChangeState(index, (items_[static_cast<size_t>(index)].state & ~mask) | (state & mask));
}

// Selects and focuses one item through SetState, then scrolls it into view. The window check
// matters because the parent may destroy the control while handling the notifications.
void ListView::Pick(int index) {
  SetState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  if (!IsWindow(window_)) return;
  Measure();
  ShowRow(index);
}

// Hands the item count, row height, content width and header height to the layout; ShowRow, TopRow
// and PageRows are called only after it.
void ListView::Measure() { LayOut(static_cast<int>(items_.size()), RowPixels(), ContentWidth(), HeaderHeight()); }

// Answers the list view's own messages; std::nullopt means the message is not answered here.
// wParam is read as a signed index, so a wParam of -1 gives -1.
std::optional<LRESULT> ListView::HandleOwn(UINT message, WPARAM wParam, LPARAM lParam) {
  auto* item = reinterpret_cast<LVITEMW*>(lParam);
  const int index = static_cast<int>(static_cast<intptr_t>(wParam));
  switch (message) {
    case LVM_INSERTITEMW:
      return item ? InsertItem(*item) : -1;
    case LVM_GETITEMW:
      return item ? GetItem(*item) : FALSE;
    case LVM_SETITEMW:
      return item ? SetItem(*item) : FALSE;
    case LVM_GETITEMTEXTW:
      return item ? GetItemText(index, *item) : 0;
    case LVM_SETITEMTEXTW:
      return item ? SetItemText(index, *item) : FALSE;
    case LVM_GETITEMCOUNT:
      return static_cast<LRESULT>(items_.size());
    case LVM_DELETEITEM:
      if (!Valid(index)) return FALSE;
      items_.erase(items_.begin() + index);
      Redraw();
      return TRUE;
    case LVM_DELETEALLITEMS:
      items_.clear();
      Redraw();
      return TRUE;
    case LVM_SETITEMSTATE:
      if (!item) return FALSE;
      // An index of -1 applies the state to every item in turn, each through SetState.
      if (index == -1) {
        for (int i = 0; Valid(i); ++i) SetState(i, item->state, item->stateMask & kStates);
        return TRUE;
      }
      if (!Valid(index)) return FALSE;
      SetState(index, item->state, item->stateMask & kStates);
      return TRUE;
    case LVM_GETITEMSTATE:
      // The item's state masked by lParam; 0 for an invalid index.
      return Valid(index) ? static_cast<LRESULT>(items_[static_cast<size_t>(index)].state & lParam) : 0;
    case LVM_GETNEXTITEM:
      return NextItem(index, static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.state & LVIS_SELECTED; });
    case LVM_SORTITEMS:
      // wParam is the caller's value for the compare function and lParam the function itself.
      return Sort(static_cast<LPARAM>(wParam), reinterpret_cast<PFNLVCOMPARE>(lParam));
    case LVM_INSERTCOLUMNW:
      return lParam ? InsertColumn(index, *reinterpret_cast<const LVCOLUMNW*>(lParam)) : -1;
    case LVM_DELETECOLUMN:
      if (index < 0 || static_cast<size_t>(index) >= columns_.size()) return FALSE;
      columns_.erase(columns_.begin() + index);
      Redraw();
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      return index >= 0 && static_cast<size_t>(index) < columns_.size() ? columns_[static_cast<size_t>(index)].width : 0;
    case LVM_SETCOLUMNWIDTH: {
      if (index < 0 || static_cast<size_t>(index) >= columns_.size()) return FALSE;
      int width = static_cast<SHORT>(LOWORD(lParam));
      // LVSCW_AUTOSIZE takes the width FittingWidth reports for the column.
      if (width == LVSCW_AUTOSIZE) width = FittingWidth(static_cast<size_t>(index));
      columns_[static_cast<size_t>(index)].width = std::max(0, width);
      Redraw();
      return TRUE;
    }
    case LVM_SETIMAGELIST: {
      // Slots beyond LVSIL_STATE are refused. The previous list is answered, not destroyed, so the
      // caller can free it.
      if (wParam > LVSIL_STATE) return 0;
      HIMAGELIST previous = images_[wParam];
      images_[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
      Redraw();
      return reinterpret_cast<LRESULT>(previous);
    }
    case LVM_GETIMAGELIST:
      return wParam <= LVSIL_STATE ? reinterpret_cast<LRESULT>(images_[wParam]) : 0;
    case LVM_ENSUREVISIBLE:
      if (!Valid(index)) return FALSE;
      // The layout is measured before scrolling so ShowRow works on the current rows.
      Measure();
      ShowRow(index);
      return TRUE;
    case LVM_GETITEMRECT:
      return lParam ? ItemRect(index, *reinterpret_cast<RECT*>(lParam)) : FALSE;
    case LVM_HITTEST:
      return lParam ? HitTest(*reinterpret_cast<LVHITTESTINFO*>(lParam)) : -1;
    case LVM_GETTOPINDEX:
      Measure();
      return TopRow();
    case LVM_GETCOUNTPERPAGE:
      Measure();
      return PageRows();
    // Unless LVS_SHAREIMAGELISTS is set, every list still set is destroyed; the message is still
    // left unanswered so it is handled further.
    case WM_DESTROY:
      // The control owns its image lists unless they are shared.
      if (!(Style() & LVS_SHAREIMAGELISTS)) {
        for (HIMAGELIST& list : images_) {
          if (list) ImageList_Destroy(list);
          list = nullptr;
        }
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace ce::commctrl

namespace ce::controls {

// The list view's window class is registered under WC_LISTVIEWW.
void RegisterListViewClass() { commctrl::RegisterViewClass<commctrl::ListView>(WC_LISTVIEWW); }

}  // namespace ce::controls
