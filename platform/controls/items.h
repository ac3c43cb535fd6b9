// The entries of a list box or combo box and the one selected entry: adding (sorted or
// not), inserting, deleting and finding, with the selection kept on its entry as others
// come and go.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ce/types.h"

namespace ce::controls {

class ItemList {
 public:
  struct Item {
    std::u16string text;
    LPARAM data = 0;
  };

  // Each answers the new entry's index; Insert takes -1 for the end and answers -1 for an
  // index past the end.
  int Add(std::u16string text, bool sorted);
  int Insert(int index, std::u16string text);
  // Answers the entries left, or -1 for a bad index.
  int Delete(int index);
  void Clear();

  int Count() const { return static_cast<int>(items_.size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  const Item* At(int index) const { return Valid(index) ? &items_[static_cast<size_t>(index)] : nullptr; }
  Item* At(int index) { return Valid(index) ? &items_[static_cast<size_t>(index)] : nullptr; }

  int Selected() const { return selected_; }
  // -1 clears; answers false for a bad index (the selection stays).
  bool Select(int index);

  // The first entry after `after` (-1: from the start), round, whose text equals `text`
  // without regard to case; -1 when none.
  int FindExact(int after, std::u16string_view text) const;

  // Copies the entry's text and terminator into `buffer`; answers its length, or -1 for a
  // bad index or no buffer.
  int CopyText(int index, LPWSTR buffer) const;

 private:
  std::vector<Item> items_;
  int selected_ = -1;
};

}  // namespace ce::controls
