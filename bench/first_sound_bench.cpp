// Launch to first sound through host audio: melodeck, melodeck-lite and FluidSynth's own
// player (fluidsynth -a pulseaudio) each start on the same song, whose first note is due at
// once, with the same soundfont, into one private sound server's null sink. A silent stream
// keeps the sink running steadily, so its monitor's recording holds every frame; the frames
// are placed on the steady clock by their arrival, and each run's figure is the time from the
// program's launch to the first frame of its note. The players take turns, run after run.
//
// Target: melodeck's median no longer than FluidSynth's player's (ratio <= 1.0).
//   first_sound_bench [--short]   --short runs each player once and gives no verdict
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_mode.h"
#include "player_run.h"
#include "run_program.h"
#include "sound_server.h"
#include "synth/sound_module.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kHeard = 300;  // a sample beyond this is the note: the players' dither stays within a few
constexpr auto kMostWait = std::chrono::seconds(10);
constexpr double kQuietSeconds = 0.2;  // the tail a run waits for before the next launch

enum class Player { kMelodeck, kLite, kFluidSynth };
constexpr Player kPlayers[] = {Player::kMelodeck, Player::kLite, Player::kFluidSynth};

const char* Name(Player player) {
  switch (player) {
    case Player::kMelodeck: return "melodeck";
    case Player::kLite: return "melodeck-lite";
    case Player::kFluidSynth: return "fluidsynth -a pulseaudio";
  }
  return "";
}

// The first frame from `from` on with a sample beyond kHeard; none yet.
std::optional<size_t> Onset(const std::vector<int16_t>& samples, size_t from) {
  for (size_t i = 2 * from; i < samples.size(); ++i) {
    if (std::abs(int{samples[i]}) > kHeard) return i / 2;
  }
  return std::nullopt;
}

// Whether the recording's last kQuietSeconds hold no sound.
bool Quiet(const std::vector<int16_t>& samples) {
  const auto tail = static_cast<size_t>(kQuietSeconds * sound_server::kRate) * 2;
  if (samples.size() < tail) return false;
  return std::all_of(samples.end() - static_cast<ptrdiff_t>(tail), samples.end(),
                     [](int16_t sample) { return std::abs(int{sample}) <= kHeard; });
}

int Launch(Player player, const std::string& song, const std::string& soundFont) {
  if (player == Player::kFluidSynth) {
    return run_program::Start({"fluidsynth", "-a", "pulseaudio", "-n", "-i", "-q", soundFont, song});
  }
  player_run::Options options;
  options.arguments = {song};
  options.script = "30000 quit\n";  // a run ends at its first sound; this ends a player that never sounds
  options.autoMessageBoxes = true;
  options.com1 = "synth";
  options.program = player == Player::kMelodeck ? MELODECK : MELODECK_LITE;
  return player_run::Start(options).pid;
}

// Milliseconds from the launch to the first sound; none when nothing sounded in time.
std::optional<double> FirstSound(Player player, const std::string& song, const std::string& soundFont,
                                 const sound_server::Recording& recording, const sound_server::ArrivalClock& arrival) {
  const Clock::time_point calm = Clock::now() + kMostWait;
  while (!Quiet(recording.Samples())) {
    if (Clock::now() > calm) return std::nullopt;  // the sink never fell silent
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling the recording
  }
  const Clock::time_point launched = Clock::now();
  const int pid = Launch(player, song, soundFont);
  if (pid <= 0) return std::nullopt;
  const size_t from = arrival.FrameAt(launched);
  std::optional<size_t> onset;
  while (!(onset = Onset(recording.Samples(), from)) && Clock::now() - launched < kMostWait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling the recording
  }
  kill(pid, SIGTERM);
  run_program::Finish(pid, std::chrono::seconds(10));
  if (!onset) return std::nullopt;
  return std::chrono::duration<double, std::milli>(arrival.FrameTime(*onset) - launched).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t half = values.size() / 2;
  return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// Reads the soundfont through once, so that no player's run pays for the disk.
void WarmPageCache(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  ReadBenchMode(argc, argv);
  const int runs = ByMode(1, 5);
  const std::string soundFont = ce::synth::FindSoundFont();
  if (soundFont.empty()) {
    std::printf("no General MIDI soundfont (tools/install-deps installs one)\n");
    return Outcome(false);
  }
  WarmPageCache(soundFont);
  const std::string song = player_run::Song("first_sound.mid", 60, 1, 480, 960);

  std::string error;
  const auto server = sound_server::Server::Start(error);
  if (!server) {
    std::printf("no sound server: %s\n", error.c_str());
    return ShortRun() ? 0 : 1;
  }
  const auto keepAlive = sound_server::SilentStream::Start(*server);
  const auto recording = sound_server::Recording::Start(*server, std::chrono::seconds(10), std::chrono::milliseconds(5));
  if (!keepAlive || !recording) {
    std::printf("the sound server's sink cannot be played and recorded\n");
    return ShortRun() ? 0 : 1;
  }
  const sound_server::ArrivalClock arrival(*recording);

  std::vector<double> figures[std::size(kPlayers)];
  int missed = 0;
  for (int run = 0; run < runs; ++run) {
    for (size_t p = 0; p < std::size(kPlayers); ++p) {
      if (const auto ms = FirstSound(kPlayers[p], song, soundFont, *recording, arrival)) {
        figures[p].push_back(*ms);
      } else {
        ++missed;
      }
    }
  }

  std::printf("launch to first sound through a private PulseAudio null sink, %d run(s) each, soundfont %s\n", runs,
              soundFont.c_str());
  if (std::FILE* load = std::fopen("/proc/loadavg", "r")) {
    double minute = 0;
    if (std::fscanf(load, "%lf", &minute) == 1) std::printf("load average over the last minute: %.2f\n", minute);
    std::fclose(load);
  }
  for (size_t p = 0; p < std::size(kPlayers); ++p) {
    std::printf("%-26s", Name(kPlayers[p]));
    for (const double ms : figures[p]) std::printf(" %6.0f", ms);
    if (!figures[p].empty()) std::printf("   median %6.0f ms", Median(figures[p]));
    std::printf("\n");
  }
  if (missed > 0) std::printf("%d run(s) made no sound within %lld s\n", missed, static_cast<long long>(kMostWait.count()));
  const auto& melodeck = figures[0];
  const auto& peer = figures[2];
  if (melodeck.empty() || peer.empty()) return Outcome(false);
  const double ratio = Median(melodeck) / Median(peer);
  const double liteRatio = figures[1].empty() ? 0 : Median(figures[1]) / Median(peer);
  std::printf("ratio to FluidSynth's player: melodeck %.2f, melodeck-lite %.2f (target <= 1.0): %s\n", ratio, liteRatio,
              Verdict(ratio <= 1.0 && missed == 0));
  return Outcome(ratio <= 1.0 && missed == 0);
}
