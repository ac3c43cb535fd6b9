// The machine's own wake-ups, for comparison with a player's: a bare loop that sleeps to
// every point of a grid (an absolute sleep on the monotonic clock, as the sequencer's timed
// waits end on a millisecond edge) and notes how late each wake-up came.
#pragma once
#include <cstdint>
#include <vector>

struct BareLoop {
  std::vector<int64_t> lateNs;  // of each wake-up
  double cpuSeconds = 0;        // the loop thread's processor time
  long sleeps = 0;              // and its sleeps
  double CpuPerSleep() const { return sleeps > 0 ? cpuSeconds / static_cast<double>(sleeps) : 0; }
  // How late each wake-up came in whole milliseconds.
  std::vector<int32_t> LateMs() const;
};

// Sleeps to every `gridMs` for `seconds` on the calling thread.
BareLoop SleepToEveryGridPoint(uint32_t gridMs, double seconds);
