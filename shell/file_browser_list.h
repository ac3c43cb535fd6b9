// `ListViewControl`: the file browser's list-view control, driven by its messages, with
// the image list it owns.
#pragma once
#include <ce/imagelist.h>
#include <ce/types.h>

#include "shell/window_object.h"

class ListViewControl : public WindowObject {
 public:
  ListViewControl() = default;
  ~ListViewControl() override { ReleaseImageList(); }

  // Makes an image list of the icon resources `icons` (16 x 16 when small, else 32 x 32),
  // image i being icons[i] among the resources of `instance`, and gives it to the control.
  // False, and no image list, when an icon cannot be added.
  bool SetImageList(HINSTANCE instance, const WORD* icons, int count, bool small);
  // Takes the image list back from the control and destroys it.
  void ReleaseImageList();

  void InsertColumn(LPCWSTR text, int width, int index);
  // Makes the column wide enough for its widest text, and at least `least` pixels wide.
  void FitColumn(int index, int least);
  // Inserts a row at `index` with `name`, `param` and image `kind`. Answers the row's
  // index, or -1.
  int InsertItem(int index, LPCWSTR name, int kind, LPARAM param);
  void SetSubItemText(int item, int subItem, LPCWSTR text);
  void DeleteAllItems();
  // Copies the text of `subItem` of row `index` into `buffer` (`capacity` units, terminator
  // included) and answers the row's image index; -1 when there is no such row.
  int GetItem(int index, int subItem, LPWSTR buffer, int capacity);

 private:
  HIMAGELIST images_ = nullptr;
  bool smallImages_ = true;
};
