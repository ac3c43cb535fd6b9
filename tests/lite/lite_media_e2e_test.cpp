// melodeck-lite's player mode on a private session bus, driven by playerctl as the desktop's
// media keys and sound menu drive it: every command acts as the window's own button does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "lite_player_run.h"
#include "run_program.h"
#include "session_bus.h"

namespace {

using namespace std::chrono_literals;
using session_bus::FirstLine;

// playerctl's answer to a command for the compact player.
std::string Ask(std::vector<std::string> command) {
  command.insert(command.begin(), {"playerctl", "-p", "melodeck_lite"});
  return FirstLine(std::move(command));
}
bool Shows(const std::vector<std::string>& question, const std::string& answer) {
  return run_program::WaitUntil([&] { return Ask(question) == answer; }, 10s);
}
double Volume() { return std::atof(Ask({"volume"}).c_str()); }

// A titled song of `count` notes of `key`, 25 ms apart: a pause shows at once in the writes.
std::string TitledSong(const std::string& name, const std::string& title, int key) {
  return lite_run::Song(name, key, 400, 24, 12, {smf::Text(0, 0x03, title), {0, "B0 07 64"}});
}

// Whether a write from the `from`th on has the bytes `hex`.
bool WrittenSince(const std::string& capture, size_t from, const std::string& hex) {
  const auto writes = sandbox::ReadCapture(capture);
  return std::any_of(writes.begin() + static_cast<std::ptrdiff_t>(std::min(from, writes.size())), writes.end(),
                     [&](const sandbox::Write& w) { return w.hex == hex; });
}

TEST(LiteMediaE2e, PlayerctlDrivesThePlayerThroughAList) {
  session_bus::SessionBus bus;
  ASSERT_TRUE(bus.ready());
  player_run::ClearRegistry();
  TitledSong("alpha.mid", "Alpha", 0x3C);
  TitledSong("bravo.mid", "Bravo", 0x40);
  const std::string list =
      player_run::List("media.dkq", {sandbox::DevicePath("alpha.mid"), sandbox::DevicePath("bravo.mid")});
  // It ends when playerctl quits it; the script's quit only ends a run that went wrong.
  const auto running = player_run::Start(lite_run::Player({list}, "40000 quit\n"));

  ASSERT_TRUE(run_program::WaitUntil([] { return FirstLine({"playerctl", "-l"}) == "melodeck_lite"; }, 10s));
  ASSERT_TRUE(Shows({"status"}, "Playing"));
  EXPECT_EQ(Ask({"metadata", "xesam:title"}), "1.Alpha") << "as the display shows a list's song";

  // Paused, nothing is written, not even the channel volumes of a new master volume.
  Ask({"pause"});
  ASSERT_TRUE(Shows({"status"}, "Paused"));
  const size_t paused = sandbox::ReadCapture(running.capture).size();
  Ask({"volume", "0.5"});
  ASSERT_TRUE(run_program::WaitUntil([] { return std::abs(Volume() - 0.5) < 0.01; }, 10s));
  EXPECT_EQ(sandbox::ReadCapture(running.capture).size(), paused);

  // Playing again, the sixteen channel volumes go out under the new master volume: the
  // song's 100 on channel 1 becomes 100 + volume - 127.
  const int master = static_cast<int>(Volume() * 127 + 0.5);
  char rescaled[16];
  std::snprintf(rescaled, sizeof rescaled, "B0 07 %02X", std::max(0, 100 + master - 127));
  Ask({"play"});
  ASSERT_TRUE(Shows({"status"}, "Playing"));
  EXPECT_TRUE(run_program::WaitUntil([&] { return WrittenSince(running.capture, paused, rescaled); }, 10s))
      << rescaled;

  Ask({"next"});
  EXPECT_TRUE(Shows({"metadata", "xesam:title"}, "2.Bravo"));
  ASSERT_TRUE(Shows({"status"}, "Playing"));
  const size_t playing = sandbox::ReadCapture(running.capture).size();
  EXPECT_TRUE(run_program::WaitUntil([&] { return WrittenSince(running.capture, playing, "90 40 64"); }, 10s));

  // Shuffle is the shuffle button; the loop status stays "None", as the repeat button
  // changes nothing.
  Ask({"shuffle", "On"});
  EXPECT_TRUE(Shows({"shuffle"}, "On"));
  Ask({"loop", "Playlist"});
  EXPECT_EQ(Ask({"loop"}), "None");

  // Stop silences every channel.
  Ask({"stop"});
  ASSERT_TRUE(Shows({"status"}, "Stopped"));
  EXPECT_TRUE(WrittenSince(running.capture, playing, "B0 78 00"));
  EXPECT_TRUE(WrittenSince(running.capture, playing, "BF 78 00"));

  // Quit (which playerctl does not send) closes as the close button does: the program
  // ends, its place stored.
  session_bus::CallPlayer("org.mpris.MediaPlayer2.melodeck_lite", "org.mpris.MediaPlayer2.Quit");
  const auto result = player_run::Finish(running);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(player_run::Events(result, "messagebox").empty());
  EXPECT_EQ(player_run::StoredNumber(u"Left"), 0);
  EXPECT_EQ(player_run::StoredNumber(u"Top"), 0);
}

}  // namespace
