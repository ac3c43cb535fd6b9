/*
 * Runs a dialog template modally with a caller's procedure and state. A stack-held Running record
 * is passed as the creation parameter and stored in the dialog's DWL_USER slot at WM_INITDIALOG.
 * Each later message reads the record back and goes to the caller's procedure, and StateOfDialog
 * reads the same slot.
 */
#include "modal/modal_dialog.h"

#include <ce/resources.h>
#include <ce/windows.h>

namespace modal {
namespace {

// What a running dialog keeps in its slot.
struct Running {
  DLGPROC procedure;
  void* state;
};

INT_PTR RunningProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The slot is filled before forwarding, so StateOfDialog already works inside the caller's
    // WM_INITDIALOG handling.
    SetWindowLongPtrW(dialog, DWL_USER, lParam);
    const auto* running = reinterpret_cast<const Running*>(lParam);
    return running->procedure(dialog, message, wParam, reinterpret_cast<LPARAM>(running->state));
  }
  const auto* running = reinterpret_cast<const Running*>(GetWindowLongPtrW(dialog, DWL_USER));
  // Messages that arrive before WM_INITDIALOG find the slot empty and return FALSE without
  // reaching the caller's procedure.
  return running != nullptr ? running->procedure(dialog, message, wParam, lParam) : FALSE;
}

}  // namespace

INT_PTR RunModalDialog(HINSTANCE instance, int resource, HWND owner, DLGPROC procedure, void* state) {
  const HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(resource), RT_DIALOG);
  const HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  if (!loaded) return -1;
  // Keeping this on the stack is enough, because DialogBoxIndirectParamW returns only after the
  // dialog has ended.
  Running running{procedure, state};
  return DialogBoxIndirectParamW(instance, static_cast<LPCDLGTEMPLATEW>(LockResource(loaded)), owner,
                                 RunningProcedure, reinterpret_cast<LPARAM>(&running));
}

void* StateOfDialog(HWND dialog) {
  const auto* running = reinterpret_cast<const Running*>(GetWindowLongPtrW(dialog, DWL_USER));
  return running != nullptr ? running->state : nullptr;
}

}  // namespace modal
