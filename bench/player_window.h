// A window standing where the player's main window stands and as large (240 × 177 at the
// screen's top left, no caption), whose procedure leaves every message to the default.
#pragma once
#include "ce/windows.h"

HWND MakePlayerSizedWindow();
