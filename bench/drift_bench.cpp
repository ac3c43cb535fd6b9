// Plays a sparse five-minute song on the real clock: its last event must go out within
// 2 ms of its due time counted from the start, and song time must drift from real time by
// less than 2 ms either way between the first event and the last.
//   drift_bench [--short] [seconds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench_mode.h"
#include "timed_playback.h"

int main(int argc, char** argv) {
  const char* secondsArgument = ReadBenchMode(argc, argv);
  PreferMemoryFolder();
  const double seconds = secondsArgument ? std::atof(secondsArgument) : ByMode(2.0, 300.0);
  const auto lastMs = static_cast<uint32_t>(seconds * 1000);

  // One tick a millisecond (division 500 at 500,000 microseconds a quarter); a note on or
  // off every second up to the last millisecond.
  std::vector<smf::Event> events{smf::Tempo(0, 500000)};
  std::vector<DueWrite> writes;
  uint32_t previous = 0;
  for (uint32_t m = 0;; m = std::min(m + 1000, lastMs)) {
    const std::string hex = writes.size() % 2 == 0 ? "90 45 64" : "80 45 00";
    events.emplace_back(m - previous, hex);
    writes.push_back({m, hex});
    previous = m;
    if (m == lastMs) break;
  }
  smf::File song;
  song.format = 0;
  song.division = 500;
  song.chunks.push_back(smf::Track(events));

  const PlaybackFigures figures = PlayOnRealClock(song, writes, seconds + 0.5);
  const bool complete = figures.lateMs.size() == writes.size();
  std::printf("drift over %.0f s: %zu of %zu writes made, %zu wrong\n", seconds, figures.lateMs.size(),
              writes.size(), figures.mismatches);
  if (figures.lateMs.empty()) return 1;
  const int32_t first = figures.lateMs.front();
  const int32_t last = figures.lateMs.back();
  // Drift counts from the event 1 s in: the first one is due while the start is still being
  // set up and goes out as soon as it is done, so its lateness is the start latency.
  const int32_t settled = figures.lateMs.size() > 1 ? figures.lateMs[1] : first;
  const int32_t drift = last - settled;  // > 0: song time fell behind real time; < 0: ran ahead
  // Within 2 ms: stamped at its due counter value or the one after, never before.
  const bool lastMet = complete && last >= 0 && last < 2;
  const bool driftMet = drift > -2 && drift < 2;
  std::printf("  start latency: the first event %+d ms from its due time\n", first);
  std::printf("  last event: %+d ms from its due time (target 0 or +1): %s\n", last, Verdict(lastMet));
  std::printf("  drift from the event 1 s in to the last: %+d ms, %s (target under 2 ms either way): %s\n", drift,
              drift > 0 ? "behind real time" : drift < 0 ? "ahead of real time" : "none", Verdict(driftMet));
  return Outcome(lastMet && driftMet && figures.mismatches == 0);
}
