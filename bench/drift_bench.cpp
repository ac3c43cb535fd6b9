// Plays a sparse five-minute song on the real clock: its last event must go out within
// 2 ms of its due time, so song time does not drift from real time.
//   drift_bench [seconds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "timed_playback.h"

int main(int argc, char** argv) {
  PreferMemoryFolder();
  const double seconds = argc > 1 ? std::atof(argv[1]) : 300.0;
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
  const uint32_t last = complete ? figures.lateMs.back() : 0;
  const uint32_t worst = figures.lateMs.empty() ? 0 : *std::max_element(figures.lateMs.begin(), figures.lateMs.end());
  // Less than 2 ms late: stamped at most one counter value after its due one.
  const bool met = complete && figures.mismatches == 0 && last < 2;

  std::printf("drift over %.0f s: %zu of %zu writes made, %zu wrong\n", seconds, figures.lateMs.size(),
              writes.size(), figures.mismatches);
  std::printf("  last event late by less than %u ms (target 2 ms), worst less than %u ms: %s\n", last + 1,
              worst + 1, Verdict(met));
  return met ? 0 : 1;
}
