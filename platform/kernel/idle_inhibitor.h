// Keeping the host awake while the idle timer is being reset: a logind inhibitor lock of
// kind "idle:sleep" in mode "block", taken on the system bus. One lock per process. It is
// released when no reset has come for a minute, when the thread that made the resets ends
// (the player's sequencer thread ends at each stop and pause), and when the process ends.
// Without a system bus or logind nothing is taken and nothing is reported.
#pragma once

namespace ce::kernel {
// Called at each idle timer reset, on the resetting thread; never waits for the bus.
void NoteIdleTimerReset();
}  // namespace ce::kernel
