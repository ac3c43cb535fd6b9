// melodeck playing into a host device file (CE_COM1=raw:PATH): a FIFO stands for the ALSA
// raw MIDI device of a USB-MIDI cable, and the test reads it while the song plays.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "player_run.h"
#include "run_program.h"
#include "smf_writer.h"

namespace {

// What has reached the reader so far, appended as hex pairs: "90 3C 64 ".
void ReadAvailable(int reader, std::string& hex) {
  uint8_t buffer[256];
  ssize_t n;
  while ((n = read(reader, buffer, sizeof buffer)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      char pair[4];
      std::snprintf(pair, sizeof pair, "%02X ", buffer[i]);
      hex += pair;
    }
  }
}

TEST(MelodeckRawDeviceE2e, TheSongsBytesReachAFifoAsTheyAre) {
  smf::File file;
  file.chunks = {smf::Track({{0, "C0 05"}, {0, "90 3C 64"}, {240, "80 3C 00"}})};
  const std::string song = sandbox::HostPath("fifo.mid");
  smf::Save(song, smf::Build(file));
  const auto [fifo, reader] = player_run::OpenFifo("midi-device");
  ASSERT_GE(reader, 0);

  player_run::Options options{{song}, ""};
  options.com1 = "raw:" + fifo;
  const auto running = player_run::Start(options);
  std::string hex;
  run_program::WaitUntil(
      [&] {
        ReadAvailable(reader, hex);
        return hex.find("80 3C 00 ") != std::string::npos;
      },
      std::chrono::seconds(20));
  kill(running.pid, SIGINT);
  const auto result = player_run::Finish(running);
  ReadAvailable(reader, hex);
  close(reader);

  EXPECT_EQ(result.exitCode, 128 + SIGINT);
  EXPECT_TRUE(player_run::Events(result, "messagebox").empty());
  // The song's messages in order, byte for byte, then the silencing (at the song's end or at
  // the close, whichever came first).
  const size_t program = hex.find("C0 05 90 3C 64 80 3C 00 ");
  ASSERT_NE(program, std::string::npos) << hex;
  const size_t silencing = hex.find("B0 78 00 B1 78 00 B2 78 00 ");
  ASSERT_NE(silencing, std::string::npos) << hex;
  EXPECT_GT(silencing, program);
}

// The device goes away under the song (the FIFO's reader closes, as a USB cable is pulled):
// the player stops as its stop button does and shows the device's box once.
TEST(MelodeckRawDeviceE2e, ADeviceThatGoesAwayStopsThePlayerWithOneBox) {
  const std::string song = player_run::Song("long.mid", 60, 40, 240, 120);  // 40 notes, 10 s
  const auto [fifo, reader] = player_run::OpenFifo("gone-device");
  ASSERT_GE(reader, 0);
  player_run::Options options{{song}, ""};
  options.com1 = "raw:" + fifo;
  options.autoMessageBoxes = true;
  const auto running = player_run::Start(options);
  std::string hex;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (hex.find("90 3C") == std::string::npos && std::chrono::steady_clock::now() < end) {
    ReadAvailable(reader, hex);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(reader);
  // The box is logged as it opens (and answered at once).
  std::string events;
  while (events.find("messagebox") == std::string::npos && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ostringstream text;
    text << std::ifstream(running.events).rdbuf();
    events = text.str();
  }
  kill(running.pid, SIGINT);
  const auto result = player_run::Finish(running);

  ASSERT_NE(hex.find("90 3C"), std::string::npos);
  const auto boxes = player_run::Events(result, "messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0][0], "エラー");
  EXPECT_EQ(boxes[0][1], "デバイスをオープンできません");
  const auto titles = player_run::Events(result, "title");
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.back()[1], "Melodeck ver2.00");
}

}  // namespace
