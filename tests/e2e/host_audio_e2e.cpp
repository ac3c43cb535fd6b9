// The host audio path end to end: melodeck, started as a user starts it, plays the demo song
// through the built-in sound module into a private sound server, and the server's output is
// recorded. The recording holds the notes while the song plays and silence after the stop
// button, while the player still runs; a signal ends it.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "run_program.h"
#include "sandbox.h"
#include "sound_server.h"

namespace {

constexpr double kWindow = 0.1;    // seconds
constexpr int kNotes = 100;        // a window's loudest sample above this holds notes
constexpr int kHeard = 30;         // above this something sounds (the quietest notes of the song)
constexpr int kSilent = 10;        // below this is silence: the synthesizer's dither is 1 or 2
constexpr size_t kTailWindows = 6;   // the reverberation dies away within 0.6 s of a stop
constexpr size_t kSilentWindows = 10;  // the silence after it that shows the stop

// The loudest sample of each 100 ms of a recording.
std::vector<int> WindowPeaks(const std::vector<int16_t>& samples) {
  const auto size = static_cast<size_t>(kWindow * sound_server::kRate) * 2;
  std::vector<int> peaks;
  for (size_t at = 0; at + size <= samples.size(); at += size) {
    int peak = 0;
    for (size_t i = at; i < at + size; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
    peaks.push_back(peak);
  }
  return peaks;
}

// The windows from the first to the last that hold notes; none when none does.
std::optional<std::pair<size_t, size_t>> NotesSpan(const std::vector<int>& peaks) {
  const auto notes = [](int peak) { return peak > kNotes; };
  const auto first = std::find_if(peaks.begin(), peaks.end(), notes);
  if (first == peaks.end()) return std::nullopt;
  const auto last = std::find_if(peaks.rbegin(), peaks.rend(), notes).base() - 1;
  return std::make_pair(static_cast<size_t>(first - peaks.begin()), static_cast<size_t>(last - peaks.begin()));
}

TEST(HostAudioE2e, DemoSongSoundsAndTheStopButtonSilencesIt) {
  std::string error;
  const auto server = sound_server::Server::Start(error);
  ASSERT_TRUE(server) << error;
  auto recording = sound_server::Recording::Start(*server);
  ASSERT_TRUE(recording) << "the monitor of the sound server's sink cannot be recorded";
  const std::string song = sandbox::HostPath("demo.mid");
  std::filesystem::copy_file(DEMO_SONG, song, std::filesystem::copy_options::overwrite_existing);

  // The song starts once the soundfont has loaded: two seconds after the start, or many more
  // on a busy machine. The stop button is tapped every second and a half from 5 s on; the first
  // tap after the song started stops it, the others find it stopped. Once the recording holds
  // the song and then silence for long enough, the player is ended by a signal.
  std::string script;
  for (int ms = 5000; ms <= 50000; ms += 1500) script += std::to_string(ms) + " tap 58 130\n";
  const int player = sound_server::StartPlayer(MELODECK, song, "synth", script);
  ASSERT_GT(player, 0);
  const auto silentAfterStop = [](const std::vector<int>& peaks) {
    const auto span = NotesSpan(peaks);
    return span && peaks.size() - span->second > kTailWindows + kSilentWindows;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!silentAfterStop(WindowPeaks(recording->Samples())) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // polling the recording
  }
  kill(player, SIGTERM);
  run_program::Finish(player, std::chrono::seconds(10));
  const std::vector<int> peaks = WindowPeaks(recording->Stop());

  const auto span = NotesSpan(peaks);
  ASSERT_TRUE(span) << "no sound in " << static_cast<double>(peaks.size()) * kWindow << " s of recording";
  for (size_t window = span->first; window <= span->second; ++window) {
    EXPECT_GT(peaks[window], kHeard) << "a break in the sound at " << static_cast<double>(window) * kWindow << " s";
  }
  // Once the reverberation has died away after the stop, silence while the player still runs.
  ASSERT_TRUE(silentAfterStop(peaks)) << "the sound did not stop";
  for (size_t window = span->second + kTailWindows; window < peaks.size(); ++window) {
    EXPECT_LT(peaks[window], kSilent) << "sound at " << static_cast<double>(window) * kWindow << " s after the stop";
  }
}

}  // namespace
