// Plays a dense song (16 channels, 3,000 events a second) for 20 s on the real clock to a
// capture endpoint: the process's CPU time and each write's lateness.
//   playback_bench [--short] [seconds]
//
// The song is written on a 5 ms grid, as music is on a grid of ticks: 15 events at every
// grid point, each channel playing about once. A second song puts three events on every
// single millisecond, the worst case for a sequencer that sleeps between due events: it
// must then wake every millisecond. Its figures are printed for comparison; the targets
// are the grid song's. Beside the grid song, on a thread of its own at the same time, a bare
// loop that only sleeps to every grid point shows how late this machine itself wakes a
// sleeping thread, the floor under any sleeping sequencer, and what each sleep and wake-up
// costs it in processor time; running it at the same time puts both under the same load.
// Its processor time and sleeps are taken out of the playback's.
// Lateness counts from the song's own start, when its first event left; the time from the
// start call to it (the load, the port's opening, the thread's start) is the start latency,
// a figure and a target of its own.
//
// The targets are ratios within the one run, so that a busy machine does not fail them:
// the grid song's share of writes late by 2 ms or more is no larger than the bare sleeping
// loop's, and the bare write of the same bytes to the same endpoint is most of the cost of
// a written message: the processor time per message, less the machine's own cost of the
// sequencer's sleeps (each priced as the bare loop's), is at most twice a bare write's.
// The whole time per message is printed beside it. The start latency is under 20 ms.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "bare_loop.h"
#include "bench_mode.h"
#include "timed_playback.h"

namespace {

constexpr int kChannels = 16;
constexpr int kEventsPerSecond = 3000;

char Digit(int value) { return "0123456789ABCDEF"[value & 0xF]; }
std::string HexByte(int value) { return {Digit(value >> 4), Digit(value)}; }

// Division 500 at 500,000 microseconds a quarter: one tick a millisecond. Every `gridMs`
// milliseconds the next kEventsPerSecond * gridMs / 1000 channels in turn each play their
// next note on or note off.
void DenseSong(uint32_t milliseconds, uint32_t gridMs, smf::File& file, std::vector<DueWrite>& writes) {
  std::vector<std::vector<smf::Event>> events(kChannels);
  std::vector<uint32_t> last(kChannels, 0);
  std::vector<bool> sounding(kChannels, false);
  events[0].push_back(smf::Tempo(0, 500000));
  const uint32_t perPoint = kEventsPerSecond * gridMs / 1000;
  uint32_t next = 0;
  for (uint32_t m = 0; m < milliseconds; m += gridMs) {
    // Within one point the tracks go out in track order, so the writes are listed so.
    std::vector<bool> plays(kChannels, false);
    for (uint32_t i = 0; i < perPoint; ++i) plays[(next + i) % kChannels] = true;
    next = (next + perPoint) % kChannels;
    for (int channel = 0; channel < kChannels; ++channel) {
      if (!plays[channel]) continue;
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

struct Result {
  double cpu;
  double cpuPerWrite;  // seconds
  double sleepsPerWrite;
  double within1;
  double within2;
  int32_t startLatencyMs;
  size_t made;
  size_t mismatches;
};

// Plays the song on a `gridMs` grid; with `beside`, runs the bare loop at the same time.
Result Measure(const char* name, uint32_t gridMs, double seconds, BareLoop* beside = nullptr) {
  smf::File song;
  std::vector<DueWrite> writes;
  DenseSong(static_cast<uint32_t>((seconds + 5) * 1000), gridMs, song, writes);
  std::thread bareLoop;
  if (beside) bareLoop = std::thread([&] { *beside = SleepToEveryGridPoint(gridMs, seconds); });
  PlaybackFigures figures = PlayOnRealClock(song, writes, seconds);
  if (beside) {
    bareLoop.join();
    figures.cpuSeconds -= beside->cpuSeconds;
    figures.sleeps -= beside->sleeps;
  }
  const size_t made = figures.lateMs.size();
  const double perMade = made > 0 ? 1.0 / static_cast<double>(made) : 0;
  const Result result{figures.wallSeconds > 0 ? figures.cpuSeconds / figures.wallSeconds : 0, figures.cpuSeconds * perMade, static_cast<double>(figures.sleeps) * perMade,
                      ShareWithin(figures.lateMs, 1), ShareWithin(figures.lateMs, 2), figures.startLatencyMs, made,
                      figures.mismatches};
  std::printf("%s, %.0f s: %zu writes made, %zu wrong\n", name, seconds, result.made, result.mismatches);
  std::printf("  CPU: %.3f%% of one core, %.2f us per written message; %.3f sleeps per written message\n",
              result.cpu * 100, result.cpuPerWrite * 1e6, result.sleepsPerWrite);
  if (figures.lateMs.empty()) return result;
  const auto [earliest, worst] = std::minmax_element(figures.lateMs.begin(), figures.lateMs.end());
  std::printf("  start latency: %d ms from the start call to the song's own start\n", result.startLatencyMs);
  std::printf("  late by < 1 ms: %.3f%%, < 2 ms: %.3f%%, worst: less than %d ms; early writes: %s\n",
              result.within1 * 100, result.within2 * 100, *worst + 1, *earliest < 0 ? "SOME" : "none");
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const char* secondsArgument = ReadBenchMode(argc, argv);
  PreferMemoryFolder();
  const double seconds = secondsArgument ? std::atof(secondsArgument) : ByMode(1.0, 20.0);
  BareLoop bare;
  const Result grid = Measure("dense song on a 5 ms grid", 5, seconds, &bare);
  std::printf("this machine's own wake-ups, a bare sleep to every 5 ms beside it: late by < 1 ms: %.3f%%, "
              "< 2 ms: %.3f%%; %.2f us of CPU per sleep\n",
              ShareWithin(bare.LateMs(), 1) * 100, ShareWithin(bare.LateMs(), 2) * 100, bare.CpuPerSleep() * 1e6);
  Measure("worst case, three events every millisecond (no targets)", 1, seconds);
  constexpr size_t kBareWrites = 60000;
  const double bareWrite = BareWriteSeconds("90 3C 64", kBareWrites) / kBareWrites;
  std::printf("a bare write of 3 bytes to the same endpoint: %.2f us of CPU\n", bareWrite * 1e6);

  const double gridLate = 1 - grid.within2;
  const double bareLate = 1 - ShareWithin(bare.LateMs(), 2);
  const bool latenessMet = grid.made > 0 && gridLate <= bareLate;
  const double ownCost = grid.cpuPerWrite - grid.sleepsPerWrite * bare.CpuPerSleep();
  const bool cpuMet = grid.made > 0 && ownCost <= 2 * bareWrite;
  std::printf("targets: late by 2 ms or more %.3f%%, the bare loop's %.3f%%: %s; CPU per written message %.2f us, "
              "%.2f us without the sleeps, %.2f times a bare write's (at most 2): %s\n",
              gridLate * 100, bareLate * 100, Verdict(latenessMet), grid.cpuPerWrite * 1e6, ownCost * 1e6,
              bareWrite > 0 ? ownCost / bareWrite : 0, Verdict(cpuMet));
  constexpr int32_t kStartLatencyMs = 20;
  const bool startMet = grid.made > 0 && grid.startLatencyMs < kStartLatencyMs;
  std::printf("target: start latency %d ms (under %d): %s\n", grid.startLatencyMs, kStartLatencyMs, Verdict(startMet));
  return Outcome(cpuMet && latenessMet && startMet && grid.mismatches == 0);
}
