// How a program's window reaches its object. The object is handed over at creation (a
// dialog's creation parameter, a window's lpCreateParams) and kept in the window's own slot
// (DWL_USER, GWLP_USERDATA); a subclassed control keeps its hook, with whatever the hook
// captured, in its own user-data slot. No window, procedure or object lives in a variable of
// the program's.
#pragma once
#include <ce/dialogs.h>
#include <ce/messages.h>
#include <ce/windows.h>

#include <functional>

namespace window_state {

// Runs dialog template `resource` of `instance` modally, owned by `owner` (or none), on
// `state`: WM_INITDIALOG's lParam is `state`, which the dialog procedure keeps with
// KeepDialogState. Answers the value passed to EndDialog, or -1 when the template is missing
// or the dialog cannot run. The programs' one way to run a modal dialog.
INT_PTR RunModalDialog(HINSTANCE instance, int resource, HWND owner, DLGPROC procedure, void* state);

// At WM_INITDIALOG: keeps the creation parameter as the dialog's state and answers it.
template <class State>
State* KeepDialogState(HWND dialog, LPARAM parameter) {
  SetWindowLongPtrW(dialog, DWL_USER, parameter);
  return reinterpret_cast<State*>(parameter);
}
// The dialog's state; null before WM_INITDIALOG.
template <class State>
State* DialogState(HWND dialog) {
  return reinterpret_cast<State*>(GetWindowLongPtrW(dialog, DWL_USER));
}

// At WM_CREATE: keeps the creation parameter as the window's state and answers it.
template <class State>
State* KeepWindowState(HWND window, const CREATESTRUCTW& create) {
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create.lpCreateParams));
  return static_cast<State*>(create.lpCreateParams);
}
// The window's state; null before WM_CREATE.
template <class State>
State* WindowState(HWND window) {
  return reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// A hook in front of a control's window procedure. It sees every message first and decides
// whether the control's own procedure gets it (`PassOn`). The hook lives with the control
// and goes when the control is destroyed.
class Subclass {
 public:
  using Hook = std::function<LRESULT(const Subclass& self, HWND control, UINT message, WPARAM wParam, LPARAM lParam)>;

  // Puts `hook` in front of the control's procedure; false when the control has none.
  static bool Install(HWND control, Hook hook);
  // The control's own procedure for this message.
  LRESULT PassOn(HWND control, UINT message, WPARAM wParam, LPARAM lParam) const;

 private:
  Subclass(WNDPROC previous, Hook hook) : previous_(previous), hook_(std::move(hook)) {}
  static LRESULT Procedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam);

  WNDPROC previous_;
  Hook hook_;
};

}  // namespace window_state
