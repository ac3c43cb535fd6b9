// `DialogTable`: which `Dialog` object stands behind which dialog window. A dialog
// procedure adds the pair when the dialog receives WM_INITDIALOG and retires it when the
// dialog is destroyed, so a message never reaches an object whose dialog has ended and a
// window handle reused by a later dialog finds only its own object.
#pragma once
#include <array>
#include <optional>

#include <ce/messages.h>

class Dialog;

class DialogTable {
 public:
  static constexpr int kCapacity = 256;

  // False when the table is full: the dialog then runs without its object.
  bool Add(HWND dialog, Dialog* object);
  // The object of the first entry for `dialog`, searched from the first entry; null when none.
  Dialog* Find(HWND dialog) const;
  // Removes the entry of `dialog`, if any.
  void Retire(HWND dialog);
  int Count() const { return count_; }

  // The handling that every dialog procedure shares: WM_INITDIALOG adds the entry, binds
  // the object (from lParam) and answers its OnInitDialog; WM_COMMAND answers the object's
  // OnCommand (0 when the window is not in the table); WM_DESTROY retires the entry and
  // unbinds the object. Empty for any other message.
  std::optional<INT_PTR> Route(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  std::array<HWND, kCapacity> windows_{};
  std::array<Dialog*, kCapacity> objects_{};
  int count_ = 0;
};
