// Reading a dialog template back into fields, every field checked against the template's size.
#include <cstring>

#include "ce/resources.h"

namespace ce {
namespace {

// Reads the template forward through cursor at_, which never passes size_, so size_ - at_ is the
// bytes left and cannot wrap. A null pointer counts as zero bytes.
class Reader {
 public:
  Reader(const void* data, size_t size) : data_(static_cast<const BYTE*>(data)), size_(data ? size : 0) {}

  template <class T>
  bool Read(T* value) {
    if (size_ - at_ < sizeof(T)) return false;
    std::memcpy(value, data_ + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  // Reads 16-bit units through a zero terminator, and is false if the data ends first.
  bool Text(std::u16string* text) {
    text->clear();
    for (WORD unit = 0;;) {
      if (!Read(&unit)) return false;
      if (unit == 0) return true;
      text->push_back(static_cast<char16_t>(unit));
    }
  }
  // Peeks at the first unit. 0xFFFF means a number follows in the next unit; anything else begins
  // a terminated name. FF FF 05 00 gives number 5, and 00 00 gives an empty name.
  bool Field(NameOrNumber* field) {
    WORD first = 0;
    if (size_ - at_ < sizeof first) return false;
    std::memcpy(&first, data_ + at_, sizeof first);
    if (first == 0xFFFF) {
      at_ += sizeof first;
      field->name.clear();
      return Read(&field->number);
    }
    field->number = 0;
    return Text(&field->name);
  }
  bool Bytes(size_t count, std::vector<BYTE>* bytes) {
    if (size_ - at_ < count) return false;
    bytes->assign(data_ + at_, data_ + at_ + count);
    at_ += count;
    return true;
  }
  bool Align4() {
    // Rounds up from the template's start, not from any address, so 22 becomes 24. False when that
    // passes the end.
    const size_t aligned = (at_ + 3) / 4 * 4;
    if (aligned > size_) return false;
    at_ = aligned;
    return true;
  }

 private:
  const BYTE* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

// Builds a local copy and moves it into result only after every read succeeds, so a failure leaves
// result untouched.
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* result) {
  Reader in(data, size);
  DLGTEMPLATE head;
  DialogTemplate dialog;
  if (!result || !in.Read(&head)) return false;
  dialog.style = head.style;
  dialog.exStyle = head.dwExtendedStyle;
  dialog.x = head.x;
  dialog.y = head.y;
  dialog.cx = head.cx;
  dialog.cy = head.cy;
  if (!in.Field(&dialog.menu) || !in.Field(&dialog.windowClass) || !in.Text(&dialog.caption)) return false;
  if ((dialog.style & DS_SETFONT) && (!in.Read(&dialog.pointSize) || !in.Text(&dialog.faceName))) return false;
  for (WORD i = 0; i < head.cdit; ++i) {
    DLGITEMTEMPLATE itemHead;
    DialogItemTemplate item;
    WORD extra = 0;
    // Each item starts on a four-byte boundary. A creation-data count of 1 cannot cover its own
    // two bytes and is refused; a count of 6 yields four bytes.
    if (!in.Align4() || !in.Read(&itemHead) || !in.Field(&item.windowClass) || !in.Field(&item.text) ||
        !in.Read(&extra))
      return false;
    // A nonzero count includes its own two bytes.
    if (extra == 1 || (extra > 1 && !in.Bytes(extra - sizeof extra, &item.creationData))) return false;
    item.style = itemHead.style;
    item.exStyle = itemHead.dwExtendedStyle;
    item.x = itemHead.x;
    item.y = itemHead.y;
    item.cx = itemHead.cx;
    item.cy = itemHead.cy;
    item.id = itemHead.id;
    dialog.items.push_back(std::move(item));
  }
  *result = std::move(dialog);
  return true;
}

// Unknown numbers give an empty string.
std::u16string PredefinedClassName(WORD number) {
  switch (number) {
    case CE_DLG_CLASS_BUTTON: return u"BUTTON";
    case CE_DLG_CLASS_EDIT: return u"EDIT";
    case CE_DLG_CLASS_STATIC: return u"STATIC";
    case CE_DLG_CLASS_LISTBOX: return u"LISTBOX";
    case CE_DLG_CLASS_SCROLLBAR: return u"SCROLLBAR";
    case CE_DLG_CLASS_COMBOBOX: return u"COMBOBOX";
    default: return u"";
  }
}

}  // namespace ce
