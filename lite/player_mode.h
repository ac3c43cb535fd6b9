// Player mode: the small player window that plays the song or list named on the command
// line until the user closes it.
#pragma once
#include <ce/types.h>

#include <string>

namespace lite {

// Runs the player dialog modally with no owner; `path` is the command line, used whole.
void RunPlayerMode(HINSTANCE instance, std::u16string& path);

}  // namespace lite
