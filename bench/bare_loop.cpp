/*
 * Runs the bare loop and reports how late it woke. Processor time and VoluntarySwitches counts are
 * read before and after the loop, and the differences are kept.
 */
#include "bare_loop.h"

#include <time.h>

#include "timed_playback.h"

std::vector<int32_t> BareLoop::LateMs() const {
  std::vector<int32_t> ms;
  // The division rounds toward zero, so 1,900,000 ns gives 1 ms, and anything under a millisecond,
  // early or late, gives 0.
  for (const int64_t ns : lateNs) ms.push_back(static_cast<int32_t>(ns / 1'000'000));
  return ms;
}

BareLoop SleepToEveryGridPoint(uint32_t gridMs, double seconds) {
  BareLoop loop;
  const long sleepsStart = VoluntarySwitches(true);
  const int64_t cpuStart = Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
  const int64_t start = Nanoseconds(CLOCK_MONOTONIC);
  // Millisecond edges, as the sequencer's waits end.
  const int64_t first = (start / 1'000'000 + gridMs) * 1'000'000;
  for (int64_t due = first; due < start + static_cast<int64_t>(seconds * 1e9); due += gridMs * 1'000'000LL) {
    const timespec until{static_cast<time_t>(due / 1'000'000'000), static_cast<long>(due % 1'000'000'000)};
    // A nonzero answer means the sleep was cut short; the absolute due time lets it resume without
    // drifting.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
    loop.lateNs.push_back(Nanoseconds(CLOCK_MONOTONIC) - due);
  }
  loop.sleeps = VoluntarySwitches(true) - sleepsStart;
  loop.cpuSeconds = static_cast<double>(Nanoseconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart) / 1e9;
  return loop;
}
