// melodeck and melodeck-lite as a whole, headless, one after the other in the same run: the
// processor time each takes while it plays a dense song with its meters falling and its
// title scrolling, and the time from its start to the first MIDI byte it writes. The compact
// player should take no more than melodeck.
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_mode.h"
#include "player_run.h"
#include "smf_writer.h"

namespace {

constexpr double kCpuTarget = 5.0;         // percent of one core
constexpr double kFirstByteTarget = 300.0;  // ms
constexpr double kSameMargin = 0.5;  // percentage points

// Sixteen channels, a note on each every 60 ms for 20 s, with a title that scrolls.
std::string DenseSong() {
  smf::File file;
  file.division = 480;  // 120 beats per minute: 480 ticks = 500 ms
  for (int channel = 0; channel < 16; ++channel) {
    std::vector<smf::Event> events;
    if (channel == 0) events.push_back(smf::Text(0, 0x03, "Dense benchmark song with a title long enough to scroll"));
    for (int i = 0; i < 20000 / 60; ++i) {
      const uint8_t key = static_cast<uint8_t>(48 + (i * 7 + channel * 3) % 36);
      events.emplace_back(i == 0 ? 0 : 29, smf::Bytes{uint8_t(0x90 | channel), key, uint8_t(60 + channel * 4)});
      events.emplace_back(29, smf::Bytes{uint8_t(0x80 | channel), key, 0});
    }
    file.chunks.push_back(smf::Track(events));
  }
  const std::string path = sandbox::HostPath("dense.mid");
  smf::Save(path, smf::Build(file));
  return path;
}

double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

uint32_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000ULL + now.tv_nsec / 1000000);
}

struct Figures {
  bool wrote = false;
  double cpuPercent = 0;
  double firstByte = 0;
  size_t writes = 0;
};

// Plays the song for `playSeconds` in `program` (melodeck when empty).
Figures Measure(const std::string& song, const std::string& program, int playSeconds) {
  player_run::Options options{{song}, std::to_string(playSeconds * 1000) + " quit\n"};
  options.program = program;
  const double cpuBefore = ChildrenCpuSeconds();
  const uint32_t started = MonotonicMs();
  const auto result = player_run::Run(options);
  Figures figures;
  figures.cpuPercent = 100.0 * (ChildrenCpuSeconds() - cpuBefore) / playSeconds;
  figures.wrote = !result.writes.empty();
  if (figures.wrote) figures.firstByte = static_cast<double>(result.writes.front().tick - started);
  figures.writes = result.writes.size();
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  ReadBenchMode(argc, argv);
  const int playSeconds = ByMode(2, 10);
  const std::string song = DenseSong();
  const Figures melodeck = Measure(song, "", playSeconds);
  const Figures lite = Measure(song, MELODECK_LITE, playSeconds);
  if (!melodeck.wrote || !lite.wrote) {
    std::printf("%s wrote nothing\n", melodeck.wrote ? "melodeck-lite" : "melodeck");
    return 1;
  }
  const bool cpuMet = melodeck.cpuPercent < kCpuTarget;
  const bool firstByteMet = melodeck.firstByte < kFirstByteTarget;
  // The compact player's share, measured the same way, within a margin for the noise of a
  // shared machine.
  const bool liteMet = lite.cpuPercent <= melodeck.cpuPercent + kSameMargin;
  std::printf("melodeck playing a dense song: %.2f%% of one core over %d s (target < %.0f%%): %s\n",
              melodeck.cpuPercent, playSeconds, kCpuTarget, Verdict(cpuMet));
  std::printf("start to first MIDI byte: %.0f ms (target < %.0f ms): %s\n", melodeck.firstByte, kFirstByteTarget,
              Verdict(firstByteMet));
  std::printf("MIDI writes: %zu\n", melodeck.writes);
  std::printf("melodeck-lite playing the same song: %.2f%% of one core (target: no more than melodeck's, "
              "within %.1f points): %s\n",
              lite.cpuPercent, kSameMargin, Verdict(liteMet));
  std::printf("melodeck-lite start to first MIDI byte: %.0f ms; MIDI writes: %zu\n", lite.firstByte, lite.writes);
  return Outcome(cpuMet && firstByteMet && liteMet);
}
