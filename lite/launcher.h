// The setup's launcher: asks for a song or list and starts this program's player mode on it
// as a new process.
#pragma once
#include <ce/types.h>

namespace lite {

// Shows the open-file dialog owned by `owner`; on a chosen file starts this program with the
// file's path as its whole command line and does not wait for it. Cancel starts nothing. A
// start that fails says so in a message box.
void LaunchPlayerWithFile(HWND owner);

}  // namespace lite
