// The driver's message box: every failure it reports goes through here.
#pragma once
#include <ce/types.h>

namespace tonecard {
// Formats the text with wvsprintfW and shows it under the driver's caption with an OK
// button; returns when the user has dismissed it.
void ShowDriverMessage(LPCWSTR format, ...);
}  // namespace tonecard
