// Counts of the writes that each COM port's endpoint has taken since the program started.
// The device layer counts them; the scripts' "wait writes" reads them.
#pragma once
#include "ce/types.h"

namespace ce::files {

// Ports 1 to 4; other numbers are not counted.
void CountPortWrite(int port);
DWORD PortWrites(int port);

}  // namespace ce::files
