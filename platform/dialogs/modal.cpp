// Modal dialogs: the owner is disabled, the dialog runs a message loop of its own until
// EndDialog, and the owner then gets back the input and the focus it had. Loops nest: a
// message box over a modal dialog disables the dialog and runs inside its loop.
#include <utility>

#include "dialogs/dialog.h"

namespace ce::dialogs {
namespace {

// Runs the dialog's messages until it ends, is destroyed or WM_QUIT comes; answers the
// value given to EndDialog (0 when none was).
INT_PTR Run(HWND dialog, Dialog& state, HWND owner, HWND focusBefore) {
  if (owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    std::lock_guard lock(TableLock());
    state.disabledOwner = owner;
  }
  auto ended = [&] {
    std::lock_guard lock(TableLock());
    return state.ended;
  };
  if (!ended()) ShowWindow(dialog, SW_SHOW);
  bool quit = false;
  int quitCode = 0;
  while (IsWindow(dialog) && !ended()) {
    MSG msg;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    if (got == -1) break;
    if (!IsDialogMessageW(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  INT_PTR result;
  {
    std::lock_guard lock(TableLock());
    result = state.ended ? state.result : 0;
  }
  EnableOwner(state);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (owner && IsWindow(owner)) SetForegroundWindow(owner);
  if (focusBefore && IsWindow(focusBefore) && IsWindowVisible(focusBefore)) SetFocus(focusBefore);
  // The caller's own loop must see the quit too.
  if (quit) PostQuitMessage(quitCode);
  return result;
}

}  // namespace

HWND EnableOwner(Dialog& dialog) {
  HWND owner;
  {
    std::lock_guard lock(TableLock());
    owner = std::exchange(dialog.disabledOwner, nullptr);
  }
  if (owner) EnableWindow(owner, TRUE);
  return owner;
}

}  // namespace ce::dialogs

INT_PTR ce::DialogBoxFromTemplate(const DialogTemplate& dialogTemplate, HINSTANCE instance, HWND owner,
                                  DLGPROC procedure, LPARAM param) {
  const HWND focusBefore = GetFocus();
  HWND dialog = ce::dialogs::Create(dialogTemplate, instance, owner, procedure, param, true);
  auto state = ce::dialogs::Find(dialog);
  if (!dialog || !state) return -1;
  return ce::dialogs::Run(dialog, *state, ce::dialogs::TopLevelOf(owner), focusBefore);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM param) {
  ce::DialogTemplate parsed;
  if (!ce::dialogs::ReadTemplate(dialogTemplate, &parsed)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return ce::DialogBoxFromTemplate(parsed, instance, owner, procedure, param);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure, LPARAM param) {
  LPCDLGTEMPLATEW found = ce::dialogs::FindTemplate(instance, templateName);
  if (!found) return -1;
  return DialogBoxIndirectParamW(instance, found, owner, procedure, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  auto state = ce::dialogs::Find(dialog);
  if (!state) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool modal;
  {
    std::lock_guard lock(ce::dialogs::TableLock());
    state->ended = true;
    state->result = result;
    modal = state->modal;
  }
  // The owner comes back before the dialog hides, so it is the window that takes over.
  if (modal) ce::dialogs::EnableOwner(*state);
  ShowWindow(dialog, SW_HIDE);
  // Wakes the dialog's loop when EndDialog came from elsewhere than its own messages.
  if (modal) PostMessageW(dialog, WM_NULL, 0, 0);
  return TRUE;
}
