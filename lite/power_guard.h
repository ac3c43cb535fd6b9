// The player window's suspend guard: while the window is open the platform's two
// auto-suspend time-outs (HKEY_LOCAL_MACHINE "SYSTEM\CurrentControlSet\Control\Power",
// "BattPowerOff" and "ExtPowerOff"; 0 = never) stand at 0, and afterwards they are as the
// user had them.
//
// Only values the guard changes are put back: one that was 0 already is left alone, one that
// was missing is made 0 and removed again, one of another type is never touched. What it
// changed is written to the settings key ("SavedExtPowerOff", "SavedBattPowerOff": the old
// value, or an empty binary value for one that was missing) before the change and removed
// once put back, so a run that ends without closing its window is undone at the next start.
#pragma once
#include <ce/types.h>

namespace lite {

// Sets both time-outs to 0, first noting what they were. A power key that does not exist yet
// is made with the platform's default time-outs first. Tells the user, owned by `owner`,
// when the power key can be neither opened nor made.
void DisableAutoSuspend(HWND owner);

// Puts back every time-out that a guard changed and noted, asking the user first about one
// that something else has changed to another value meanwhile. Does nothing when nothing is
// noted. When the power key cannot be opened the user is told and the notes stay.
void RestoreAutoSuspend(HWND owner);

}  // namespace lite
