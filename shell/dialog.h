// `Dialog`: a `WindowObject` that runs as a dialog made from a dialog-template resource,
// modal (`RunModal`) or as a modeless child (`CreateModeless`), with OK and Cancel.
// Messages reach it through the shared dialog procedure, which keeps the object in the
// dialog's own slot from WM_INITDIALOG to WM_DESTROY.
#pragma once
#include <ce/messages.h>
#include <ce/resources.h>

#include "shell/window_object.h"

class Application;

class Dialog : public WindowObject {
 public:
  virtual void OnOK();      // ends the dialog with 0
  virtual void OnCancel();  // ends the dialog with 0

  // Runs the dialog modally, owned by the application's main window; answers the value
  // passed to EndDialog, or the platform's failure value when the template is missing.
  INT_PTR RunModal(WORD resource, Application& owner);
  // Creates the dialog as a child of `parent`; true when a window was made.
  bool CreateModeless(WORD resource, Application& owner, HWND parent);

  // OK and Cancel for a subclass's OnCommand: calls OnOK for IDOK and OnCancel for IDCANCEL
  // whatever the notification code, and answers 1 for those two and 0 for any other.
  LRESULT OkCancelCommand(WORD id);

  Application* owner = nullptr;
};

// The dialog template resource `resource` of the instance, or null when it is missing.
LPCDLGTEMPLATEW FindDialogTemplate(HINSTANCE instance, WORD resource);

// The dialog procedure of every dialog: WM_INITDIALOG keeps the object (lParam) with its
// dialog and answers its OnInitDialog; WM_COMMAND answers its OnCommand; WM_DESTROY parts the
// two. Any other message answers 0.
INT_PTR SharedDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
