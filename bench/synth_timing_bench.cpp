// The built-in sound module's timing as heard: melodeck plays a click track (a woodblock
// every 125 ms over a quiet held organ note) to a private sound server's null sink, and the
// sink's monitor is recorded. Each click's onset is found in the recording and compared with
// the song's grid once the one constant latency and the sink clock's own rate are taken away
// (a straight line through the offsets, its slope printed as the trend); runs of
// silence while the organ holds are gaps in the stream. FluidSynth's own player plays the
// same file into the same sink in the same run for comparison, and melodeck renders it once
// more into a WAV file (synth:FILE.wav) with no server.
//
// Target: every click found, no gap, p99 below FluidSynth's player's, and p99 within 1 ms.
// A click is written when the sequencer wakes, so no player keeps better time than the
// machine wakes its threads: beside each of melodeck's runs a bare loop sleeps to every
// point of a grid, and when its wake-ups stray (p99 beyond their median) by more than 1 ms
// leaves after the module's own half block, the target is that spread plus the half block.
//   synth_timing_bench [--short]   --short plays 3 s instead of 50 and gives no verdict
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bare_loop.h"
#include "run_program.h"
#include "sandbox.h"
#include "smf_writer.h"
#include "sound_server.h"
#include "synth/sound_module.h"

namespace {

constexpr double kGridSeconds = 0.125;
constexpr double kP99TargetMs = 1.0;
constexpr double kGapSeconds = 0.001;      // this long at zero on both channels is a gap
constexpr double kDeadSeconds = 0.060;     // after an onset, the click's own ringing
constexpr double kThresholdShare = 0.25;   // of the loudest sample: a click, not the organ
// A sound device's clock strays from the system's by a few hundred ppm at most; a steeper
// trend is the player falling behind, which stays in its errors.
constexpr double kMostClockPpm = 1000;
constexpr uint32_t kBareGridMs = 25;       // about as often as the sequencer wakes for this song
constexpr double kStartSeconds = 3;        // the player's start, the soundfont's load included
// A message sounds at the FluidSynth block edge nearest its moment: within half a block.
constexpr double kHalfBlockMs = 500.0 * ce::synth::SoundModule::kBlockFrames / ce::synth::SoundModule::kSampleRate;

// Channel 10's hi wood block every 125 ms (120 ticks at 120 beats a minute), over an organ
// note held on channel 1 from the start to past the last click.
std::string ClickTrack(size_t clicks) {
  smf::File file;
  file.division = 480;
  std::vector<smf::Event> organ{{0, "C0 10"}, {0, "B0 07 28"}, {0, "90 30 40"},
                                {uint32_t(clicks) * 120 + 240, "80 30 00"}};
  std::vector<smf::Event> woodblock;
  for (size_t i = 0; i < clicks; ++i) {
    woodblock.emplace_back(i == 0 ? 0 : 60, "99 4C 7F");
    woodblock.emplace_back(60, "89 4C 00");
  }
  file.chunks = {smf::Track(organ), smf::Track(woodblock)};
  const std::string path = sandbox::HostPath("clicks.mid");
  smf::Save(path, smf::Build(file));
  return path;
}

struct Figures {
  size_t onsets = 0;
  size_t lastOnset = 0;  // frame
  double p50 = 0, p99 = 0, max = 0;  // ms from the grid, the constant latency taken away
  double trendPpm = 0;               // the line's slope: the recording's clock against the grid
  int gaps = 0;
};

// The louder channel's magnitude at each frame.
std::vector<int> Magnitudes(const std::vector<int16_t>& samples) {
  std::vector<int> frames(samples.size() / 2);
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = std::max(std::abs(samples[2 * i]), std::abs(samples[2 * i + 1]));
  return frames;
}

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())))];
}

Figures Measure(const std::vector<int16_t>& samples) {
  Figures figures;
  const std::vector<int> magnitude = Magnitudes(samples);
  if (magnitude.empty()) return figures;
  const int threshold = static_cast<int>(*std::max_element(magnitude.begin(), magnitude.end()) * kThresholdShare);
  const auto dead = static_cast<size_t>(kDeadSeconds * sound_server::kRate);
  std::vector<size_t> onsets;
  for (size_t i = 0; i < magnitude.size(); ++i) {
    if (magnitude[i] > threshold && threshold > 0) {
      onsets.push_back(i);
      i += dead;
    }
  }
  figures.onsets = onsets.size();
  if (onsets.empty()) return figures;
  figures.lastOnset = onsets.back();

  std::vector<double> offsets;  // ms from each click's place on the grid of the first
  for (size_t i = 0; i < onsets.size(); ++i) {
    offsets.push_back(1000.0 * static_cast<double>(onsets[i] - onsets[0]) / sound_server::kRate -
                      1000.0 * kGridSeconds * static_cast<double>(i));
  }
  // The sink's clock and the system's run at slightly different rates, so the grid as recorded
  // stretches or shrinks a little against the player's: a straight line through the offsets
  // (the median slope between clicks half the run apart, no steeper than a clock can be, then
  // the median intercept) takes both that rate and the constant latency away.
  const size_t half = offsets.size() / 2;
  double slope = 0;  // ms a click
  if (half > 0) {
    std::vector<double> slopes;
    for (size_t i = 0; i + half < offsets.size(); ++i) {
      slopes.push_back((offsets[i + half] - offsets[i]) / static_cast<double>(half));
    }
    const double most = kMostClockPpm * 1e-6 * 1000.0 * kGridSeconds;
    slope = std::clamp(Percentile(slopes, 0.5), -most, most);
  }
  figures.trendPpm = slope / (1000.0 * kGridSeconds) * 1e6;
  std::vector<double> rest;
  for (size_t i = 0; i < offsets.size(); ++i) rest.push_back(offsets[i] - slope * static_cast<double>(i));
  const double latency = Percentile(rest, 0.5);
  std::vector<double> errors;
  for (const double offset : rest) errors.push_back(std::abs(offset - latency));
  figures.p50 = Percentile(errors, 0.5);
  figures.p99 = Percentile(errors, 0.99);
  figures.max = *std::max_element(errors.begin(), errors.end());

  // The organ sounds from before the first click to after the last.
  const auto gapFrames = static_cast<size_t>(kGapSeconds * sound_server::kRate);
  size_t silent = 0;
  for (size_t i = onsets.front(); i < std::min(magnitude.size(), onsets.back() + dead); ++i) {
    silent = magnitude[i] == 0 ? silent + 1 : 0;
    if (silent == gapFrames) ++figures.gaps;
  }
  return figures;
}

// How far the machine's own wake-ups strayed in ms: the bare loop's p99 lateness beyond its
// median (the constant part, which the onsets' constant latency takes away as well).
double WakeSpread(const BareLoop& bare) {
  std::vector<double> lateMs;
  for (const int64_t ns : bare.lateNs) lateMs.push_back(static_cast<double>(ns) / 1e6);
  return lateMs.empty() ? 0 : Percentile(lateMs, 0.99) - Percentile(lateMs, 0.5);
}

// Plays the song until `heard` says the recording holds all of it (at most 90 s), then ends
// the player with a signal. Answers the spread of the bare loop that ran beside it.
template <typename Heard>
double PlayUntilHeard(const std::string& song, double songSeconds, const std::string& endpoint, Heard heard) {
  BareLoop bare;
  std::thread beside([&] { bare = SleepToEveryGridPoint(kBareGridMs, kStartSeconds + songSeconds); });
  const int player = sound_server::StartPlayer(MELODECK, song, endpoint, "");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (player > 0 && !heard() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // polling the recording
  }
  if (player > 0) kill(player, SIGTERM);
  run_program::Finish(player, std::chrono::seconds(10));
  beside.join();
  return WakeSpread(bare);
}

// Whether the samples hold every click and the last one's ringing.
bool AllClicks(const std::vector<int16_t>& samples, size_t clicks) {
  const Figures figures = Measure(samples);
  return figures.onsets >= clicks && samples.size() / 2 > figures.lastOnset + sound_server::kRate / 2;
}

void Print(const char* what, const Figures& f, size_t clicks) {
  std::printf("%-34s %3zu/%zu onsets  error p50 %.2f ms  p99 %.2f ms  max %.2f ms  gaps %d  trend %+.0f ppm\n", what,
              f.onsets, clicks, f.p50, f.p99, f.max, f.gaps, f.trendPpm);
}

// One of melodeck's runs: its sound and the spread of the machine's wake-ups beside it.
struct Run {
  Figures sound;
  double wakeSpread = 0;
  double TargetMs() const { return std::max(kP99TargetMs, wakeSpread + kHalfBlockMs); }
  bool Met(size_t clicks) const { return sound.onsets == clicks && sound.p99 <= TargetMs() && sound.gaps == 0; }
};

void Print(const char* what, const Run& run, size_t clicks) {
  Print(what, run.sound, clicks);
  std::printf("%-34s the machine's wake-ups beside it stray by %.2f ms (p99); target p99 within %.2f ms\n", "",
              run.wakeSpread, run.TargetMs());
}

}  // namespace

int main(int argc, char** argv) {
  const bool brief = argc > 1 && std::strcmp(argv[1], "--short") == 0;
  // 400 clicks, so that the p99 is not simply the worst click.
  const size_t clicks = brief ? 24 : 400;
  const std::string song = ClickTrack(clicks);
  // The recordings are analysed only once they are as long as the song, so that measuring
  // loads the machine as little as possible while it plays.
  const double songSeconds = kGridSeconds * static_cast<double>(clicks) + 0.5;
  // Loading the soundfont takes the player a second or two before the song starts.
  const std::string soundFont = ce::synth::FindSoundFont();

  std::optional<Run> host;
  std::optional<Figures> peer;
  {
    std::string error;
    const auto server = sound_server::Server::Start(error);
    if (!server) {
      std::printf("no sound server: %s\n", error.c_str());
      return brief ? 0 : 1;
    }
    if (auto recording = sound_server::Recording::Start(*server)) {
      host.emplace();
      host->wakeSpread = PlayUntilHeard(song, songSeconds, "synth", [&] {
        return recording->Seconds() > songSeconds && AllClicks(recording->Samples(), clicks);
      });
      host->sound = Measure(recording->Stop());
    }
    if (auto recording = sound_server::Recording::Start(*server)) {
      const int pid = run_program::Start({"fluidsynth", "-a", "pulseaudio", "-n", "-i", "-q", soundFont, song});
      run_program::Finish(pid, std::chrono::seconds(90));
      peer = Measure(recording->Stop());
    }
  }
  const std::string wav = sandbox::HostPath("clicks.wav");
  Run file;
  file.wakeSpread = PlayUntilHeard(song, songSeconds, "synth:" + wav, [&] {
    std::error_code error;
    const double seconds = static_cast<double>(std::filesystem::file_size(wav, error)) / (4.0 * sound_server::kRate);
    return !error && seconds > songSeconds && AllClicks(sound_server::ReadWav(wav), clicks);
  });
  file.sound = Measure(sound_server::ReadWav(wav));

  std::printf("click track: %zu woodblock clicks 125 ms apart; target: every click found, no gap, p99 below "
              "FluidSynth's own player, and p99 within %.1f ms or, where the machine's own wake-ups stray "
              "further, within their spread plus half the module's block (%.2f ms)\n",
              clicks, kP99TargetMs, kHalfBlockMs);
  // The figures hold for an idle machine; a busy one delays the player's writes.
  if (std::FILE* load = std::fopen("/proc/loadavg", "r")) {
    double minute = 0;
    if (std::fscanf(load, "%lf", &minute) == 1) std::printf("load average over the last minute: %.2f\n", minute);
    std::fclose(load);
  }
  if (host) Print("melodeck, host audio (PulseAudio)", *host, clicks);
  if (peer) Print("fluidsynth -a pulseaudio", *peer, clicks);
  Print("melodeck, synth:FILE.wav", file, clicks);
  if (brief) return 0;

  const bool hostMet = host && host->Met(clicks);
  const bool beatsPeer = host && peer && host->sound.p99 < peer->p99;
  const bool fileMet = file.Met(clicks);
  std::printf("host audio: %s; better than FluidSynth's player: %s; WAV file: %s\n", hostMet ? "met" : "NOT met",
              beatsPeer ? "met" : "NOT met", fileMet ? "met" : "NOT met");
  return hostMet && beatsPeer && fileMet ? 0 : 1;
}
