/*
 * Drives a list-view control through list-view messages for columns, rows and sub-item text, and
 * owns the image list whose indices are the rows' images. Texts are copied into local strings
 * because the message structures take writable pointers. SetImageList first releases any earlier
 * image list, so at most one is held, and ReleaseImageList detaches it from the control before
 * destroying it.
 */
#include "shell/file_browser_list.h"

#include <ce/listview.h>
#include <ce/resources.h>

#include <string>


bool ListViewControl::SetImageList(HINSTANCE instance, const WORD* icons, int count, bool small) {
  // The old image list goes first, so a failure below leaves the control with none.
  ReleaseImageList();
  const int size = small ? 16 : 32;
  HIMAGELIST images = ImageList_Create(size, size, 0xFF, count, 0);
  if (images == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    auto icon = reinterpret_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(icons[i]), IMAGE_ICON, size, size, 0));
    const bool added = icon != nullptr && ImageList_ReplaceIcon(images, -1, icon) >= 0;
    // The image list keeps its own copy of the icon, so the loaded handle is destroyed whether or
    // not it was added.
    if (icon != nullptr) DestroyIcon(icon);
    if (!added) {
      // One missing icon discards the whole list, which keeps image i matched to icons[i].
      ImageList_Destroy(images);
      return false;
    }
  }
  images_ = images;
  smallImages_ = small;
  SendMessageW(window, LVM_SETIMAGELIST, small ? LVSIL_SMALL : LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  return true;
}

void ListViewControl::ReleaseImageList() {
  if (images_ == nullptr) return;
  // Detaching first keeps the control from holding a destroyed handle; without a window only the
  // list is destroyed.
  if (window != nullptr) SendMessageW(window, LVM_SETIMAGELIST, smallImages_ ? LVSIL_SMALL : LVSIL_NORMAL, 0);
  ImageList_Destroy(images_);
  images_ = nullptr;
}

void ListViewControl::InsertColumn(LPCWSTR text, int width, int index) {
  std::u16string label(text);
  LVCOLUMNW column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  column.pszText = label.data();
  column.iSubItem = index;
  SendMessageW(window, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

void ListViewControl::FitColumn(int index, int least) {
  SendMessageW(window, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), MAKELPARAM(static_cast<WORD>(LVSCW_AUTOSIZE), 0));
  // Autosizing can leave a column narrower than wanted: 40 pixels against a least of 60 ends at
  // 60.
  if (SendMessageW(window, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index), 0) < least)
    SendMessageW(window, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), MAKELPARAM(static_cast<WORD>(least), 0));
}

int ListViewControl::InsertItem(int index, LPCWSTR name, int kind, LPARAM param) {
  std::u16string text(name);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
  item.iItem = index;
  item.pszText = text.data();
  item.iImage = kind;
  item.lParam = param;
  return static_cast<int>(SendMessageW(window, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

void ListViewControl::SetSubItemText(int item, int subItem, LPCWSTR text) {
  std::u16string copy(text);
  LVITEMW change{};
  change.iSubItem = subItem;
  change.pszText = copy.data();
  SendMessageW(window, LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&change));
}

void ListViewControl::DeleteAllItems() { SendMessageW(window, LVM_DELETEALLITEMS, 0, 0); }

int ListViewControl::GetItem(int index, int subItem, LPWSTR buffer, int capacity) {
  if (capacity <= 0) return -1;
  // Emptied first, so a failed lookup leaves an empty string.
  buffer[0] = u'\0';
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = index;
  item.iSubItem = subItem;
  item.pszText = buffer;
  item.cchTextMax = capacity;
  if (index < 0 || !SendMessageW(window, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return -1;
  // The last unit is forced to a terminator so the text always ends inside the buffer.
  buffer[capacity - 1] = u'\0';
  return item.iImage;
}
