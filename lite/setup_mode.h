// Setup mode: the settings dialog that writes the shared settings and the file
// associations, and starts the player with a chosen file.
#pragma once
#include <ce/types.h>

namespace lite {

// Runs the setup dialog modally with no owner until it ends.
void RunSetupMode(HINSTANCE instance);

}  // namespace lite
