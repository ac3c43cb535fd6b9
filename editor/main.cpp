// queuewright: the playlist editor, one modal dialog for the whole run.
#include <ce/process.h>

#include "editor/editor_window.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  editor::RunEditor(instance);
  return 0;
}
