#include "shell/dialog.h"

#include <ce/dialogs.h>

#include "modal/modal_dialog.h"
#include "shell/application.h"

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
  return static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(instance, found)));
}

INT_PTR Dialog::RunModal(WORD resource, Application& application) {
  owner = &application;
  return modal::RunModalDialog(application.instance, resource, application.OwnerWindow(), SharedDialogProcedure,
                               this);
}

bool Dialog::CreateModeless(WORD resource, Application& application, HWND parent) {
  owner = &application;
  return CreateDialogIndirectParamW(application.instance, FindDialogTemplate(application.instance, resource), parent,
                                    SharedDialogProcedure, reinterpret_cast<LPARAM>(this)) != nullptr;
}

DialogTable& SharedDialogTable() {
  static DialogTable table;
  return table;
}

INT_PTR SharedDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return SharedDialogTable().Route(dialog, message, wParam, lParam).value_or(0);
}
