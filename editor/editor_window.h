// The editor's window: dialog 101, a command bar of seven buttons over a list box of
// entries, and the commands that fill, save and reload the list.
#pragma once
#include <ce/types.h>

namespace editor {

// Runs the editor modally with no owner until the user closes it.
void RunEditor(HINSTANCE instance);

}  // namespace editor
