// The host audio path end to end: melodeck, started as a user starts it, plays the demo song
// through the built-in sound module into a private sound server, and the server's output is
// recorded. The recording holds the notes while the song plays and silence after the stop
// button, while the player still runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "sandbox.h"
#include "sound_server.h"

namespace {

constexpr double kWindow = 0.1;    // seconds
constexpr int kNotes = 100;        // a window's loudest sample above this holds notes
constexpr int kHeard = 30;         // above this something sounds (the quietest notes of the song)
constexpr int kSilent = 10;        // below this is silence: the synthesizer's dither is 1 or 2
constexpr int kTailWindows = 6;    // the reverberation dies away within 0.6 s of a stop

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

TEST(HostAudioE2e, DemoSongSoundsAndTheStopButtonSilencesIt) {
  std::string error;
  const auto server = sound_server::Server::Start(error);
  ASSERT_TRUE(server) << error;
  auto recording = sound_server::Recording::Start(*server);
  ASSERT_TRUE(recording) << "the monitor of the sound server's sink cannot be recorded";
  const std::string song = sandbox::HostPath("demo.mid");
  std::filesystem::copy_file(DEMO_SONG, song, std::filesystem::copy_options::overwrite_existing);

  // The song starts once the soundfont has loaded, two seconds or (on a busy machine) several
  // after the start. The stop button is tapped every second and a half from 5 s on: the first
  // tap after the song started stops it, the others find it stopped. The window is closed two
  // seconds after the last tap.
  const int exitCode = sound_server::RunPlayer(
      MELODECK, song, "synth", "5000 tap 58 130\n6500 tap 58 130\n8000 tap 58 130\n9500 tap 58 130\n11500 close\n");
  const std::vector<int> peaks = WindowPeaks(recording->Stop());
  EXPECT_EQ(exitCode, 0);

  const auto first = std::find_if(peaks.begin(), peaks.end(), [](int peak) { return peak > kNotes; });
  ASSERT_NE(first, peaks.end()) << "no sound in " << peaks.size() * kWindow << " s of recording";
  const auto last = std::find_if(peaks.rbegin(), peaks.rend(), [](int peak) { return peak > kNotes; }).base() - 1;
  EXPECT_GE(last - first, 2) << "the song sounded for less than a fifth of a second";
  for (auto window = first; window <= last; ++window) {
    EXPECT_GT(*window, kHeard) << "a break in the sound at " << (window - peaks.begin()) * kWindow << " s";
  }
  // After the stop the player ran two seconds at least: the recording ends in more than a second
  // of silence, once the reverberation has died away.
  ASSERT_GT(peaks.end() - last, kTailWindows + 10) << "the sound went on until the player ended";
  for (auto window = last + kTailWindows; window != peaks.end(); ++window) {
    EXPECT_LT(*window, kSilent) << "sound at " << (window - peaks.begin()) * kWindow << " s after the stop";
  }
}

}  // namespace
