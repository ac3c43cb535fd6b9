#include "lite/player_mode.h"

#include <ce/dialogs.h>
#include <ce/windows.h>

#include "lite/modal_dialog.h"

namespace lite {
namespace {

INT_PTR PlayerDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, 1);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void RunPlayerMode(HINSTANCE instance, std::u16string&) { RunModalDialog(instance, 100, PlayerDialog, 0); }

}  // namespace lite
