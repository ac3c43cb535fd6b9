// The programs' one way to run a modal dialog: the dialog's state object is its creation
// parameter and lives in the dialog's own slot (DWL_USER) while it runs, so a dialog
// procedure finds it from the window handle alone.
//
//   struct Picker { ... };
//   INT_PTR PickerProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
//     Picker* picker = modal::StateOf<Picker>(dialog);   // null before WM_INITDIALOG
//     ...
//   }
//   Picker picker;
//   modal::RunModalDialog(instance, kPickerDialog, nullptr, PickerProcedure, &picker);
#pragma once
#include <ce/dialogs.h>
#include <ce/types.h>

namespace modal {

// Runs dialog template `resource` of `instance` modally, owned by `owner` (or none), on
// `state`. `procedure` receives every message from WM_INITDIALOG on; WM_INITDIALOG's lParam
// is `state`. Answers the value passed to EndDialog, or -1 when the template is missing or
// the dialog cannot run.
INT_PTR RunModalDialog(HINSTANCE instance, int resource, HWND owner, DLGPROC procedure, void* state);

// The state that RunModalDialog gave the dialog; null before its WM_INITDIALOG.
void* StateOfDialog(HWND dialog);

template <class State>
State* StateOf(HWND dialog) {
  return static_cast<State*>(StateOfDialog(dialog));
}

}  // namespace modal
