/*
 * Keeps the entries in a vector together with the selected index, and compares texts one UTF-16
 * unit at a time after folding only ASCII and full-width Latin capitals to lower case. Sorted adds
 * and exact finds both use that comparison.
 */
#include "controls/items.h"

#include <algorithm>

namespace ce::controls {
namespace {

char16_t Folded(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
  if (c >= u'Ａ' && c <= u'Ｚ') return static_cast<char16_t>(c - u'Ａ' + u'ａ');
  return c;
}

int CompareFolded(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = Folded(a[i]), y = Folded(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text is a prefix of the other, the shorter one sorts first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

int ItemList::Add(std::u16string text, bool sorted) {
  int index = Count();
  if (sorted) {
    // upper_bound puts a new text after any entries equal to it, so equal texts keep the order
    // they were added in: adding "b" to a, B, c gives a, B, b, c.
    const auto at = std::upper_bound(items_.begin(), items_.end(), text, [](const std::u16string& t, const Item& item) {
      return CompareFolded(t, item.text) < 0;
    });
    index = static_cast<int>(at - items_.begin());
  }
  return Insert(index, std::move(text));
}

int ItemList::Insert(int index, std::u16string text) {
  if (index == -1) index = Count();
  if (index < 0 || index > Count()) return -1;
  items_.insert(items_.begin() + index, Item{std::move(text), 0});
  // An entry put at or before the selected one moves the selection down with its entry.
  if (selected_ >= index) ++selected_;
  return index;
}

int ItemList::Delete(int index) {
  if (!Valid(index)) return -1;
  items_.erase(items_.begin() + index);
  // Deleting the selected entry leaves nothing selected; deleting one above it moves the index up
  // by one.
  if (selected_ == index)
    selected_ = -1;
  else if (selected_ > index)
    --selected_;
  return Count();
}

void ItemList::Clear() {
  items_.clear();
  selected_ = -1;
}

bool ItemList::Select(int index) {
  if (index != -1 && !Valid(index)) return false;
  selected_ = index;
  return true;
}

int ItemList::FindExact(int after, std::u16string_view text) const {
  const int count = Count();
  if (count == 0) return -1;
  const int start = Valid(after) ? after + 1 : 0;
  for (int i = 0; i < count; ++i) {
    // The search wraps around: with 3 entries and `after` 1, it checks 2, 0, 1.
    const int index = (start + i) % count;
    if (CompareFolded(items_[static_cast<size_t>(index)].text, text) == 0) return index;
  }
  return -1;
}

int ItemList::CopyText(int index, LPWSTR buffer) const {
  const Item* item = At(index);
  if (!item || !buffer) return -1;
  // The buffer must have room for the text and its terminator; the length is the text length
  // message's answer.
  std::copy(item->text.begin(), item->text.end(), buffer);
  buffer[item->text.size()] = u'\0';
  return static_cast<int>(item->text.size());
}

}  // namespace ce::controls
