// The player window's input: the volume trackbar's hook, which also moves the window by
// the arrow keys, and the two channel arrows on the status display's face.
#pragma once
#include <ce/types.h>

namespace lite {

class StatusDisplay;

// Where the player window stands on the screen.
struct Placement {
  LONG x = 0;
  LONG y = 0;
};

// Subclasses the volume trackbar: range 0-127 from the top, position 0 (volume 127), the
// keyboard focus. Page Up and Page Down move it by 4, the pen drags it, and each move posts
// the window's volume command. The arrow keys move the window (and `placement`) by 10
// pixels, by 1 with Shift, up to the screen's edges, and keep it on top; the trackbar sees
// no key. `placement` must outlive the trackbar.
void InstallVolumeHook(HWND trackbar, Placement& placement);
// The place nearest to `wanted` at which the whole of `window` is on the screen.
Placement OnScreen(HWND window, Placement wanted);
// The volume that the trackbar's position stands for.
LPARAM VolumeOf(HWND trackbar);
// Moves the trackbar to where `volume` (0-127) stands and posts the window's volume
// command, as a drag does.
void SetVolumeOf(HWND trackbar, int volume);

// A tap on the window at `point` (client pixels, as WM_LBUTTONDOWN gives them): on the up
// arrow the next channel, on the down arrow the previous one.
void StepChannelAt(StatusDisplay& display, LPARAM point);

}  // namespace lite
