// melodeck ended the way a terminal ends it: Ctrl+C (SIGINT) while a song plays. The player
// closes as its exit button does, so the device hears the silencing and the place is stored;
// when that close cannot finish, a second signal ends the program at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "player_run.h"
#include "smf_writer.h"

namespace {

// Waits until the capture holds a write equal to `hex`; false after `limit`.
bool WaitForWrite(const std::string& capture, const std::string& hex, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    for (const auto& write : sandbox::ReadCapture(capture)) {
      if (write.hex == hex) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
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
// the sequencer in its write, so the close waits for it; the second signal (another one, as
// a repeated one may merge with the first) ends the program.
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
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int queued = 0;
  while ((ioctl(reader, FIONREAD, &queued) != 0 || queued + kNote <= capacity) &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kill(running.pid, SIGINT);
  kill(running.pid, SIGTERM);
  const auto result = player_run::Finish(running);
  close(reader);
  ASSERT_GT(queued + kNote, capacity);
  EXPECT_TRUE(result.exitCode == 128 + SIGINT || result.exitCode == 128 + SIGTERM) << result.exitCode;
}

}  // namespace
