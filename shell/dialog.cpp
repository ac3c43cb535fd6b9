/*
 * Runs Dialog objects as modal or modeless dialogs built from template resources, through one
 * procedure that every such dialog shares. RunModal and CreateModeless record the owning
 * application before the window exists, so it is already set when WM_INITDIALOG arrives. The
 * shared procedure binds the object to its window at WM_INITDIALOG, passes each WM_COMMAND to the
 * object's OnCommand, and unbinds the two at WM_DESTROY.
 */
#include "shell/dialog.h"

#include <ce/dialogs.h>

#include "window_state/window_state.h"
#include "shell/application.h"
#include "window_state/window_state.h"

void Dialog::OnOK() { EndDialog(window, 0); }
void Dialog::OnCancel() { EndDialog(window, 0); }

LRESULT Dialog::OkCancelCommand(WORD id) {
  if (id == IDOK) {
    OnOK();
    return 1;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return 1;
  }
  return 0;
}

LPCDLGTEMPLATEW FindDialogTemplate(HINSTANCE instance, WORD resource) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(resource), RT_DIALOG);
  if (found == nullptr) return nullptr;
  // The template is read in place from the module's resources, so there is nothing to free
  // afterwards.
  return static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(instance, found)));
}

INT_PTR Dialog::RunModal(WORD resource, Application& application) {
  owner = &application;
  return window_state::RunModalDialog(application.instance, resource, application.OwnerWindow(), SharedDialogProcedure,
                               this);
}

bool Dialog::CreateModeless(WORD resource, Application& application, HWND parent) {
  owner = &application;
  return CreateDialogIndirectParamW(application.instance, FindDialogTemplate(application.instance, resource), parent,
                                    SharedDialogProcedure, reinterpret_cast<LPARAM>(this)) != nullptr;
}

INT_PTR SharedDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Dialog* object = window_state::KeepDialogState<Dialog>(dialog, lParam);
    if (object == nullptr) return 0;
    object->window = dialog;
    // The window handle is set before OnInitDialog, so OnInitDialog can already use it.
    return object->OnInitDialog();
  }
  Dialog* object = window_state::DialogState<Dialog>(dialog);
  if (object == nullptr) return 0;
  switch (message) {
    case WM_COMMAND:
      // For WM_COMMAND, the high word is the notification code, the low word is the control id,
      // and lParam is the control's handle.
      return object->OnCommand(HIWORD(wParam), LOWORD(wParam), lParam);
    case WM_DESTROY:
      // The object outlives its window: nothing reaches it after this.
      object->window = nullptr;
      // Once the slot is cleared, a later message to this handle finds no object and answers 0.
      SetWindowLongPtrW(dialog, DWL_USER, 0);
      return 0;
    default:
      return 0;
  }
}
