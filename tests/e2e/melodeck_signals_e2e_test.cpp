// melodeck ended the way a terminal ends it: Ctrl+C (SIGINT) while a song plays. The player
// closes as its exit button does, so the device hears the silencing and the place is stored;
// when that close cannot finish, a second signal ends the program at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "player_run.h"
#include "run_program.h"
#include "smf_writer.h"

namespace {

// Waits until the capture holds a write equal to `hex`; false after `limit`.
bool WaitForWrite(const std::string& capture, const std::string& hex, std::chrono::seconds limit) {
  return run_program::WaitUntil(
      [&] {
        for (const auto& write : sandbox::ReadCapture(capture))
          if (write.hex == hex) return true;
        return false;
      },
      limit);
}

// How many threads the process has (its status file's "Threads:" line); 0 when it is gone.
int Threads(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return 0;
}

TEST(MelodeckSignalsE2e, InterruptWhilePlayingSilencesTheDeviceAndStoresThePlace) {
  // One long note on each of two channels: they still sound when the signal comes.
  smf::File file;
  file.chunks = {smf::Track({{0, "90 3C 64"}, {0, "91 40 64"}, {480 * 40, "80 3C 00"}, {0, "81 40 00"}})};
  const std::string song = sandbox::HostPath("long.mid");
  smf::Save(song, smf::Build(file));
  player_run::ClearRegistry();

  const auto running = player_run::Start({{song}, ""});
  const bool playing = WaitForWrite(running.capture, "91 40 64", std::chrono::seconds(20));
  ASSERT_EQ(kill(running.pid, SIGINT), 0);
  const auto result = player_run::Finish(running);
  ASSERT_TRUE(playing);
  EXPECT_EQ(result.exitCode, 128 + SIGINT);
  const auto noteOn = player_run::Find(result, "91 40 64");
  ASSERT_EQ(noteOn.size(), 1u);
  // Every channel's all-sound-off follows the notes, in channel order.
  size_t after = noteOn[0];
  for (int channel = 0; channel < 16; ++channel) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "B%X 78 00", channel);
    const auto found = player_run::Find(result, hex);
    ASSERT_EQ(found.size(), 1u) << hex;
    EXPECT_GT(found[0], after) << hex;
    after = found[0];
  }
  EXPECT_TRUE(player_run::Find(result, "80 3C 00").empty());  // the song did not end by itself
  EXPECT_TRUE(player_run::StoredNumber(u"Left").has_value());
  EXPECT_TRUE(player_run::StoredNumber(u"Top").has_value());
}

// A device that takes no more bytes (a FIFO nobody reads, filled by a burst of notes) holds
// the sequencer in its write, so the close after the first signal never finishes: only the
// second signal can end the program, and its status is that signal's. The second comes once
// the first has been taken (the thread that passes a signal on as a close ends then), so the
// two are not handled at once.
TEST(MelodeckSignalsE2e, ASecondSignalEndsAProgramWhoseCloseHangs) {
  std::vector<smf::Event> burst;
  for (int i = 0; i < 4000; ++i) burst.emplace_back(0, "90 3C 64");
  smf::File file;
  file.chunks = {smf::Track(burst)};
  const std::string song = sandbox::HostPath("burst.mid");
  smf::Save(song, smf::Build(file));
  const auto [fifo, reader] = player_run::OpenFifo("stuck-device");
  ASSERT_GE(reader, 0);
  const int capacity = fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_GT(capacity, 0);

  player_run::Options options{{song}, ""};
  options.com1 = "raw:" + fifo;
  const auto running = player_run::Start(options);
  // Wait until the FIFO cannot take another note: the sequencer is then blocked in its write.
  constexpr int kNote = 3;
  const bool full = run_program::WaitUntil(
      [&] {
        int queued = 0;
        return ioctl(reader, FIONREAD, &queued) == 0 && queued + kNote > capacity;
      },
      std::chrono::seconds(20));
  const int threads = Threads(running.pid);
  kill(running.pid, SIGINT);
  const bool taken = run_program::WaitUntil([&] { return Threads(running.pid) < threads; }, std::chrono::seconds(10));
  kill(running.pid, SIGTERM);
  const int exitCode = run_program::Finish(running.pid, std::chrono::seconds(10));
  close(reader);
  ASSERT_TRUE(full);
  ASSERT_TRUE(taken) << "the first signal was not taken";
  EXPECT_EQ(exitCode, 128 + SIGTERM);
}

}  // namespace
