// The host audio path end to end: melodeck, started as a user starts it, plays through the
// built-in sound module into a private sound server, and the server's output is recorded.
// The recording holds the notes while the song plays and silence after the stop button,
// while the player still runs; a signal ends it. When the server is killed mid-song and
// started again, the sound comes back by itself.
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
#include "smf_writer.h"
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

// The server goes away mid-song, as a desktop's does after a suspend or an update, and comes
// back: the player, still playing, sounds again within a second of the return.
TEST(HostAudioE2e, SoundReturnsWhenTheServerRestartsMidSong) {
  using Clock = std::chrono::steady_clock;
  std::string error;
  const auto server = sound_server::Server::Start(error);
  ASSERT_TRUE(server) << error;
  // A short loud note every 100 ms for a minute.
  std::vector<smf::Event> notes;
  for (int i = 0; i < 600; ++i) {
    notes.emplace_back(i == 0 ? 0 : 48, "90 48 7F");
    notes.emplace_back(48, "80 48 00");
  }
  smf::File file;
  file.division = 480;
  file.chunks = {smf::Track(notes)};
  const std::string song = sandbox::HostPath("notes.mid");
  smf::Save(song, smf::Build(file));

  const auto heard = [](const sound_server::Recording& recording) {
    const std::vector<int> peaks = WindowPeaks(recording.Samples());
    return std::any_of(peaks.begin(), peaks.end(), [](int peak) { return peak > kNotes; });
  };
  const auto waitUntilHeard = [&](const sound_server::Recording& recording, std::chrono::seconds most) {
    const auto deadline = Clock::now() + most;
    while (!heard(recording) && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling the recording
    }
    return heard(recording);
  };

  auto before = sound_server::Recording::Start(*server);
  ASSERT_TRUE(before);
  const int player = sound_server::StartPlayer(MELODECK, song, "synth", "");
  ASSERT_GT(player, 0);
  const bool soundedBefore = waitUntilHeard(*before, std::chrono::seconds(20));
  before.reset();
  server->Kill();
  // Away for longer than the player takes to notice, so it plays on without a server.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the outage, not a wait for the player
  const bool restarted = server->Restart(error);
  const Clock::time_point returned = Clock::now();
  std::unique_ptr<sound_server::Recording> after;
  std::optional<double> backMs;
  double recordingMs = 0;  // from the return to the recording's first frame
  if (restarted && (after = sound_server::Recording::Start(*server))) {
    const sound_server::ArrivalClock arrival(*after);
    recordingMs = std::chrono::duration<double, std::milli>(arrival.FrameTime(0) - returned).count();
    if (waitUntilHeard(*after, std::chrono::seconds(5))) {
      const std::vector<int16_t> samples = after->Samples();
      const auto onset = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return std::abs(int{s}) > kNotes; });
      backMs = std::chrono::duration<double, std::milli>(
                   arrival.FrameTime(static_cast<size_t>(onset - samples.begin()) / 2) - returned)
                   .count();
    }
  }
  kill(player, SIGTERM);
  const int exitCode = run_program::Finish(player, std::chrono::seconds(10));

  EXPECT_TRUE(soundedBefore) << "no sound before the server went away";
  ASSERT_TRUE(restarted) << error;
  ASSERT_TRUE(after) << "the restarted server's sink cannot be recorded";
  ASSERT_TRUE(backMs) << "no sound within 5 s of the server's return";
  // A recorder that starts later than a second after the return (a busy machine) can only show
  // that the sound was back when it started: the notes come every 100 ms.
  EXPECT_LT(*backMs, std::max(1000.0, recordingMs + 150))
      << "the sound came back " << *backMs << " ms after the server; the recording began after " << recordingMs << " ms";
  EXPECT_NE(exitCode, -1) << "the player did not end on its signal";
}

}  // namespace
