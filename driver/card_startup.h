// Bringing the card up once its registers are mapped and its interrupt is hooked.
#pragma once
#include "device_context.h"

namespace tonecard {
// Stores the control sequence, then resets the card and switches it to pass-through, each
// command answered by the card's interrupt. Every unanswered command is reported; answers
// whether both were answered.
bool RunCardStartup(DeviceContext& context);
// The interrupt callback: takes the card's reply byte and wakes the waiting start-up.
void CardInterrupt(DWORD_PTR context);
}  // namespace tonecard
