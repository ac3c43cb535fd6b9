/*
 * Keeps up to kCapacity window and object pairs in two parallel arrays, with the count_ live
 * entries packed at the front. Route is the message handling the dialogs share: it adds an entry
 * at WM_INITDIALOG, looks an entry up by linear search for WM_COMMAND, and retires it at
 * WM_DESTROY.
 */
#include "shell/dialog_table.h"

#include "shell/dialog.h"

bool DialogTable::Add(HWND dialog, Dialog* object) {
  // Route ignores this result, so a dialog started with a full table still gets its OnInitDialog,
  // but its WM_COMMAND messages then answer 0.
  if (count_ == kCapacity) return false;
  windows_[count_] = dialog;
  objects_[count_] = object;
  ++count_;
  return true;
}

Dialog* DialogTable::Find(HWND dialog) const {
  for (int i = 0; i < count_; ++i) {
    if (windows_[i] == dialog) return objects_[i];
  }
  return nullptr;
}

void DialogTable::Retire(HWND dialog) {
  for (int i = 0; i < count_; ++i) {
    if (windows_[i] != dialog) continue;
    // Later entries move up one place, so the search order stays the order of starts.
    for (int j = i + 1; j < count_; ++j) {
      windows_[j - 1] = windows_[j];
      objects_[j - 1] = objects_[j];
    }
    --count_;
    // The freed slot is cleared, so the unused tail holds only nulls.
    windows_[count_] = nullptr;
    objects_[count_] = nullptr;
    return;
  }
}

std::optional<INT_PTR> DialogTable::Route(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* object = reinterpret_cast<Dialog*>(lParam);
      if (object == nullptr) return 0;
      Add(dialog, object);
      object->window = dialog;
      return object->OnInitDialog();
    }
    case WM_COMMAND: {
      Dialog* object = Find(dialog);
      if (object == nullptr) return 0;
      return object->OnCommand(HIWORD(wParam), LOWORD(wParam), lParam);
    }
    case WM_DESTROY: {
      if (Dialog* object = Find(dialog)) object->window = nullptr;
      Retire(dialog);
      return 0;
    }
    default:
      // An empty answer lets the caller tell an unhandled message from a handled message that
      // answered 0.
      return std::nullopt;
  }
}
