// What the common controls share: the state each control keeps per window (apart from the
// window longs, which belong to the application) and the WM_NOTIFY they send their parent.
#pragma once
#include <memory>
#include <mutex>
#include <unordered_map>

#include "ce/commctrl.h"

namespace ce::commctrl {

// One state object per window of a control class, made at WM_NCCREATE and dropped at
// WM_NCDESTROY. A handler keeps the shared pointer while it runs, so a window destroyed
// by a nested send leaves the handler's state intact.
template <class State>
class StateTable {
 public:
  std::shared_ptr<State> Make(HWND window) {
    auto state = std::make_shared<State>();
    std::lock_guard lock(lock_);
    states_[window] = state;
    return state;
  }
  std::shared_ptr<State> Find(HWND window) const {
    std::lock_guard lock(lock_);
    auto found = states_.find(window);
    return found == states_.end() ? nullptr : found->second;
  }
  void Forget(HWND window) {
    std::shared_ptr<State> last;  // released outside the lock
    std::lock_guard lock(lock_);
    auto found = states_.find(window);
    if (found == states_.end()) return;
    last = std::move(found->second);
    states_.erase(found);
  }

 private:
  mutable std::mutex lock_;
  std::unordered_map<HWND, std::shared_ptr<State>> states_;
};

// Sends the control's parent WM_NOTIFY with an NMHDR of `code`; answers the parent's answer.
inline LRESULT Notify(HWND control, UINT code) {
  NMHDR header{control, static_cast<UINT_PTR>(GetWindowLongW(control, GWL_ID)), code};
  return SendMessageW(GetParent(control), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

}  // namespace ce::commctrl
