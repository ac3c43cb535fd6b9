// Runs one of the program's dialog templates modally, with no owner window.
#pragma once
#include <ce/dialogs.h>
#include <ce/types.h>

namespace lite {

// Finds template `id` in the program's resources and runs it with `procedure`, handing
// `parameter` to WM_INITDIALOG. Answers the dialog's result, or -1 when the template is
// missing or the dialog cannot run.
INT_PTR RunModalDialog(HINSTANCE instance, int id, DLGPROC procedure, LPARAM parameter);

}  // namespace lite
