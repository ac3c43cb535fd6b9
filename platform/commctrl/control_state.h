// What the common controls share: the state each control keeps per window (apart from the
// window longs, which belong to the application), the window procedure and class around it,
// and the WM_NOTIFY they send their parent.
#pragma once
#include <memory>
#include <mutex>
#include <unordered_map>

#include "ce/commctrl.h"
#include "ce/windows.h"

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

// The one table of a control class's states, kept to the end of the process.
template <class State>
StateTable<State>& States() {
  static auto* table = new StateTable<State>;
  return *table;
}

// The window procedure of a control class whose state lives in States<State>(): made at
// WM_NCCREATE, dropped at WM_NCDESTROY, held alive while `handle(window, state, message,
// wParam, lParam)` answers any message but WM_ERASEBKGND, which is left to painting.
template <class State, auto handle>
LRESULT StateProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<State> state =
      message == WM_NCCREATE ? States<State>().Make(window) : States<State>().Find(window);
  if (!state) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) States<State>().Forget(window);
  if (message == WM_ERASEBKGND) return 1;
  return handle(window, *state, message, wParam, lParam);
}

// Registers a control class with its procedure and class style.
inline void RegisterStateClass(LPCWSTR name, WNDPROC procedure, UINT style = 0) {
  WNDCLASSW windowClass{};
  windowClass.style = style;
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = name;
  RegisterClassW(&windowClass);
}

// Fills the NMHDR at the head of the caller's notification (`header`) for the control and
// `code`, and sends it to the control's parent with WM_NOTIFY; answers the parent's answer.
inline LRESULT Notify(HWND control, NMHDR& header, UINT code) {
  header.hwndFrom = control;
  header.idFrom = static_cast<UINT_PTR>(GetWindowLongW(control, GWL_ID));
  header.code = code;
  return SendMessageW(GetParent(control), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// The same with a bare NMHDR.
inline LRESULT Notify(HWND control, UINT code) {
  NMHDR header{};
  return Notify(control, header, code);
}

}  // namespace ce::commctrl
