// Plays a dense song (16 channels, 3,000 events a second) for 20 s on the real clock to a
// capture endpoint: the process's CPU time and each write's lateness.
//   playback_bench [seconds]
#include <cstdio>
#include <cstdlib>

#include "timed_playback.h"

namespace {

constexpr int kChannels = 16;
constexpr int kEventsPerMillisecond = 3;

char Digit(int value) { return "0123456789ABCDEF"[value & 0xF]; }
std::string HexByte(int value) { return {Digit(value >> 4), Digit(value)}; }

// Division 500 at 500,000 microseconds a quarter: one tick a millisecond. At millisecond m
// the channels 3m, 3m + 1 and 3m + 2 (mod 16) each play their next note on or note off.
void DenseSong(uint32_t milliseconds, smf::File& file, std::vector<DueWrite>& writes) {
  std::vector<std::vector<smf::Event>> events(kChannels);
  std::vector<uint32_t> last(kChannels, 0);
  std::vector<bool> sounding(kChannels, false);
  events[0].push_back(smf::Tempo(0, 500000));
  for (uint32_t m = 0; m < milliseconds; ++m) {
    for (int channel = 0; channel < kChannels; ++channel) {
      const int offset = (channel - static_cast<int>(kEventsPerMillisecond * m % kChannels) + kChannels) % kChannels;
      if (offset >= kEventsPerMillisecond) continue;
      const int status = (sounding[channel] ? 0x80 : 0x90) | channel;
      const int velocity = sounding[channel] ? 0 : 100;
      const std::string hex = HexByte(status) + " " + HexByte(60 + channel) + " " + HexByte(velocity);
      events[channel].emplace_back(m - last[channel], hex);
      writes.push_back({m, hex});
      last[channel] = m;
      sounding[channel] = !sounding[channel];
    }
  }
  file.format = 1;
  file.division = 500;
  for (const auto& track : events) file.chunks.push_back(smf::Track(track));
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
  smf::File song;
  std::vector<DueWrite> writes;
  DenseSong(static_cast<uint32_t>((seconds + 5) * 1000), song, writes);

  const PlaybackFigures figures = PlayOnRealClock(song, writes, seconds);
  const double within1 = ShareWithin(figures.latenessMs, 1.0);
  const double within2 = ShareWithin(figures.latenessMs, 2.0);
  const bool cpuMet = figures.cpuShareOfCore < 0.01;
  const bool latenessMet = !figures.latenessMs.empty() && within1 >= 0.99 && within2 >= 0.999;

  std::printf("dense playback, %.0f s, %zu writes measured, %zu wrong\n", seconds, figures.latenessMs.size(),
              figures.mismatches);
  std::printf("  CPU: %.3f%% of one core (target < 1%%): %s\n", figures.cpuShareOfCore * 100, Verdict(cpuMet));
  std::printf("  lateness: median %.3f ms, 99th percentile %.3f ms, 99.9th %.3f ms, worst %.3f ms\n",
              Percentile(figures.latenessMs, 0.5), Percentile(figures.latenessMs, 0.99),
              Percentile(figures.latenessMs, 0.999), Percentile(figures.latenessMs, 1.0));
  std::printf("  late by <= 1 ms: %.3f%% (target 99%%), <= 2 ms: %.3f%% (target 99.9%%): %s\n", within1 * 100,
              within2 * 100, Verdict(latenessMet));
  return cpuMet && latenessMet && figures.mismatches == 0 ? 0 : 1;
}
