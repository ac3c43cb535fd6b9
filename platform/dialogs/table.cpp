// The table of dialogs by window handle.
#include <map>

#include "dialogs/dialog.h"

namespace ce::dialogs {
namespace {

// Guarded by TableLock().
std::map<HWND, std::shared_ptr<Dialog>>& Dialogs() {
  // Allocated once and never deleted, so the map and its lock stay usable even from static
  // destructors at exit.
  static auto* dialogs = new std::map<HWND, std::shared_ptr<Dialog>>;
  return *dialogs;
}

}  // namespace

std::mutex& TableLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::shared_ptr<Dialog> Find(HWND dialog) {
  std::lock_guard lock(TableLock());
  auto found = Dialogs().find(dialog);
  // A copy of the shared pointer is returned, so state found here outlives a later Remove.
  return found == Dialogs().end() ? nullptr : found->second;
}

void Add(HWND dialog, std::shared_ptr<Dialog> state) {
  std::lock_guard lock(TableLock());
  // A second Add for the same handle replaces the earlier state.
  Dialogs()[dialog] = std::move(state);
}

void Remove(HWND dialog) {
  std::lock_guard lock(TableLock());
  Dialogs().erase(dialog);
}

}  // namespace ce::dialogs
