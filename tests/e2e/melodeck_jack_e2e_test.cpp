// melodeck playing into a JACK graph (CE_COM1=jack:CLIENT:PORT) as a user starts it: a
// private JACK server with the dummy driver and a receiving client on the named input port.
// What the port receives is what melodeck writes to a capture file for the same song.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "jack_graph.h"
#include "player_run.h"
#include "smf_writer.h"

namespace {

using namespace std::chrono_literals;

// A program change, a system exclusive and a short note, then a note a minute later that the
// run never reaches: the player is closed while the song plays.
std::string Song() {
  smf::File file;
  file.chunks = {smf::Track({{0, "C0 05"}, {0, "F0 05 7E 7F 09 01 F7"}, {0, "90 3C 64"}, {240, "80 3C 00"},
                             {480 * 120, "90 40 40"}})};
  const std::string song = sandbox::HostPath("jack.mid");
  smf::Save(song, smf::Build(file));
  return song;
}

bool HasNoteOff(const std::vector<std::string>& writes) {
  return std::find(writes.begin(), writes.end(), "80 3C 00") != writes.end();
}

// Plays until the note has ended, then closes the player with Ctrl+C: the writes it made, in
// order, from the port that `received` reads (empty: the capture file).
std::vector<std::string> PlayAndClose(const std::string& song, const std::string& com1,
                                      jack_graph::Receiver* receiver) {
  player_run::Options options{{song}, ""};
  options.com1 = com1;
  const auto running = player_run::Start(options);
  std::vector<jack_graph::Event> events;
  std::vector<std::string> writes;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!HasNoteOff(writes) && std::chrono::steady_clock::now() < deadline) {
    if (receiver) {
      events = receiver->TakeUntil([](const auto& taken) { return HasNoteOff(jack_graph::Hex(taken)); }, 100ms);
      for (const std::string& hex : jack_graph::Hex(events)) writes.push_back(hex);
    } else {
      writes.clear();
      for (const sandbox::Write& w : sandbox::ReadCapture(running.capture)) writes.push_back(w.hex);
      std::this_thread::sleep_for(10ms);  // polling the capture file
    }
  }
  kill(running.pid, SIGINT);
  const auto result = player_run::Finish(running);
  EXPECT_EQ(result.exitCode, 128 + SIGINT);
  EXPECT_TRUE(player_run::Events(result, "messagebox").empty());
  if (!receiver) {
    writes.clear();
    for (const sandbox::Write& w : result.writes) writes.push_back(w.hex);
  } else {
    // The close's silencing left before the player's client went from the graph.
    for (const std::string& hex : jack_graph::Hex(receiver->Take())) writes.push_back(hex);
  }
  return writes;
}

TEST(MelodeckJackE2e, ThePortReceivesTheSongAndTheSilencingAsACaptureFileDoes) {
  const std::string song = Song();
  const std::vector<std::string> captured = PlayAndClose(song, "", nullptr);

  std::string error;
  const auto server = jack_graph::Server::Start(error);
  ASSERT_TRUE(server) << error;
  const auto receiver = jack_graph::Receiver::Start();
  ASSERT_TRUE(receiver);
  const std::vector<std::string> received = PlayAndClose(song, "jack:" + receiver->PortName(), receiver.get());

  // The song's messages in order, then the silencing of all sixteen channels.
  const std::vector<std::string> songMessages{"C0 05", "F0 7E 7F 09 01 F7", "90 3C 64", "80 3C 00"};
  const auto at = std::search(captured.begin(), captured.end(), songMessages.begin(), songMessages.end());
  ASSERT_NE(at, captured.end());
  EXPECT_NE(std::find(at, captured.end(), "BF 78 00"), captured.end());
  EXPECT_EQ(received, captured);
}

}  // namespace
