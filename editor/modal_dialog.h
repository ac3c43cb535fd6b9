// The editor's modal dialogs run on a state object that lives while they are open (see
// window_state/window_state.h). WM_INITDIALOG hands it and the window to `Init`; a WM_COMMAND
// whose identifier is in `kCommands` runs that command; Cancel ends the dialog with 0 unless
// `MayClose` is given and answers false.
#pragma once
#include <ce/dialogs.h>
#include <ce/windows.h>

#include "window_state/window_state.h"

namespace editor {

template <class State>
struct Command {
  WORD id;
  void (*run)(State&);
};

template <class State, void (*Init)(State&, HWND), const auto& kCommands, bool (*MayClose)(State&) = nullptr>
INT_PTR StateDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Init(*window_state::KeepDialogState<State>(dialog, lParam), dialog);
    return TRUE;
  }
  State* state = window_state::DialogState<State>(dialog);
  if (message != WM_COMMAND || !state) return FALSE;
  const WORD id = LOWORD(wParam);
  if (id == IDCANCEL) {
    if constexpr (MayClose != nullptr) {
      if (!MayClose(*state)) return TRUE;
    }
    EndDialog(dialog, 0);
    return TRUE;
  }
  for (const Command<State>& command : kCommands) {
    if (command.id == id) {
      command.run(*state);
      return TRUE;
    }
  }
  return FALSE;
}

// Runs dialog `resource` modally with no owner on `state`; answers what EndDialog was given.
template <class State, void (*Init)(State&, HWND), const auto& kCommands, bool (*MayClose)(State&) = nullptr>
INT_PTR RunStateDialog(HINSTANCE instance, int resource, State& state) {
  return window_state::RunModalDialog(instance, resource, nullptr, StateDialogProc<State, Init, kCommands, MayClose>,
                                      &state);
}

}  // namespace editor
