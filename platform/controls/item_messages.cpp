/*
 * Answers the list box and combo box entry messages through one body by comparing each message
 * with the codes of the table it is given, so the two controls share their logic over an ItemList.
 * Each control tries it first and handles the message itself when it answers nothing.
 */
#include "controls/item_messages.h"

#include "controls/control.h"

namespace ce::controls {

// One body answers both kinds of control with the list box codes.
static_assert(LB_ERR == CB_ERR && LB_OKAY == CB_OKAY);

std::optional<LRESULT> HandleItemMessage(HWND window, ItemList& items, const ItemMessages& codes,
                                         void (*redraw)(HWND), UINT message, WPARAM wParam, LPARAM lParam) {
  const int index = static_cast<int>(static_cast<intptr_t>(wParam));
  // A negative answer means a bad index and becomes LB_ERR with no repaint; any other answer
  // (index or count) repaints and passes through.
  const auto changed = [&](int answer) -> LRESULT {
    if (answer < 0) return LB_ERR;
    redraw(window);
    return answer;
  };
  if (message == codes.add) return changed(items.Add(TextParam(lParam), (StyleOf(window) & codes.sortStyle) != 0));
  if (message == codes.insert) return changed(items.Insert(index, TextParam(lParam)));
  if (message == codes.remove) return changed(items.Delete(index));
  if (message == codes.count) return items.Count();
  // No selection (-1) is reported as LB_ERR.
  if (message == codes.selection) return items.Selected() >= 0 ? items.Selected() : LB_ERR;
  if (message == codes.text) return items.CopyText(index, reinterpret_cast<LPWSTR>(lParam));
  if (message == codes.textLength)
    return items.Valid(index) ? static_cast<LRESULT>(items.At(index)->text.size()) : LB_ERR;
  if (message == codes.getData) return items.Valid(index) ? items.At(index)->data : LB_ERR;
  if (message == codes.setData) {
    if (!items.Valid(index)) return LB_ERR;
    items.At(index)->data = lParam;
    return LB_OKAY;
  }
  return std::nullopt;
}

std::u16string TextParam(LPARAM lParam) {
  const auto* text = reinterpret_cast<LPCWSTR>(lParam);
  return text ? std::u16string(text) : std::u16string();
}

}  // namespace ce::controls
