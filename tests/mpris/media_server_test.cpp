// The media server on a private session bus, driven by real clients (playerctl, dbus-send),
// with a recording window side.
#include "mpris/media_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "sandbox.h"
#include "session_bus.h"

namespace {

using namespace std::chrono_literals;
using session_bus::FirstLine;

// The bus name that Property and CallPlayer address directly; playerctl reaches the same server as
// --player=mediatest.
constexpr const char* kName = "org.mpris.MediaPlayer2.mediatest";

// The window's side: each method as a line.
class Recorder : public mpris::MediaCommands {
 public:
  // Filled in the order the server hands the commands over; Calls empties it.
  std::vector<std::string> calls;
  void Play() override { calls.push_back("Play"); }
  void Pause() override { calls.push_back("Pause"); }
  void PlayPause() override { calls.push_back("PlayPause"); }
  void Stop() override { calls.push_back("Stop"); }
  void Next() override { calls.push_back("Next"); }
  void Previous() override { calls.push_back("Previous"); }
  void SetRepeat(bool on) override { calls.push_back(on ? "Repeat on" : "Repeat off"); }
  void SetShuffle(bool on) override { calls.push_back(on ? "Shuffle on" : "Shuffle off"); }
  void SetVolume(int volume) override { calls.push_back("Volume " + std::to_string(volume)); }
  void OpenPath(const std::u16string& path) override {
    // Each UTF-16 unit is cut to one char, and the expected "Open" line below is built from the
    // device path in the same way.
    calls.push_back("Open " + std::string(path.begin(), path.end()));
  }
  void Quit() override { calls.push_back("Quit"); }
};

// Puts playerctl's player selection in front of the arguments and returns the first line the
// program prints.
std::string Ctl(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"playerctl", "--player=mediatest"});
  return FirstLine(std::move(arguments));
}

// Reads one property through org.freedesktop.DBus.Properties.Get. With --print-reply=literal the
// line looks like "   variant       Media Test".
std::string Property(const std::string& interface, const std::string& name) {
  return FirstLine({"dbus-send", "--session", "--print-reply=literal", std::string("--dest=") + kName,
                    "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties.Get", "string:" + interface,
                    "string:" + name});
}

// Reads the client's lines until one is `expected`; false when none comes within seconds.
bool Follows(login_bus::Child& client, const std::string& expected) {
  // Line gives no value after ten seconds without output, which ends the loop. Earlier lines, such
  // as states announced before this one, are skipped.
  while (auto line = client.Line(10s)) {
    if (*line == expected) return true;
  }
  return false;
}

mpris::MediaIdentity Identity(bool loopSettable) {
  // The last field is whether the loop status can be set; the LoopStatus test passes false.
  return {"mediatest", "Media Test", "mediatest", {"audio/midi", "audio/x-dkq"}, loopSettable};
}

class MediaServerTest : public ::testing::Test {
 protected:
  // Every test needs the private session bus running before it builds its server.
  void SetUp() override { ASSERT_TRUE(bus.ready()); }

  // The calls that have come by the time `count` of them have.
  std::vector<std::string> Calls(size_t count) {
    // Calls from clients reach the Recorder only when RunCommands is called. So the wait keeps
    // calling it until at least `count` calls are queued, giving up after ten seconds.
    run_program::WaitUntil(
        [&] {
          server->RunCommands(recorder);
          return recorder.calls.size() >= count;
        },
        10s);
    // Returns everything queued so far and leaves the list empty, so the next Calls counts from
    // zero.
    return std::exchange(recorder.calls, {});
  }

  session_bus::SessionBus bus;
  Recorder recorder;
  // An optional, so each test builds the server with its own identity once the bus is ready.
  std::optional<mpris::MediaServer> server;
};

TEST_F(MediaServerTest, ShowsThePublishedStateAndAnnouncesItsChanges) {
  server.emplace(Identity(true));
  // The server is only reachable once playerctl lists it.
  ASSERT_TRUE(run_program::WaitUntil([] { return FirstLine({"playerctl", "-l"}) == "mediatest"; }, 10s));
  EXPECT_EQ(Property("org.mpris.MediaPlayer2", "Identity"), "   variant       Media Test");
  EXPECT_EQ(Ctl({"status"}), "Stopped");

  login_bus::Child follow({"playerctl", "--player=mediatest", "--follow", "metadata", "--format",
                           "{{status}} {{xesam:title}} {{mpris:length}} {{xesam:url}}"});
  // Before any Publish, the status is Stopped and the title, length and URL are empty, which
  // leaves three spaces after the status.
  ASSERT_EQ(follow.Line(10s), "Stopped   ");
  mpris::MediaState state;
  state.status = mpris::Status::kPlaying;
  state.title = u"Song";
  state.path = sandbox::DevicePath("a b.mid");
  state.track = 1;
  state.lengthUs = 90000000;
  state.positionUs = 2000000;
  state.stamp = std::chrono::steady_clock::now();
  server->Publish(state);
  // The published device path and this host path name the same file; the space appears as %20 in
  // the URL.
  const std::string url = "file://" + sandbox::HostPath("a%20b.mid");
  EXPECT_TRUE(Follows(follow, "Playing Song 90000000 " + url));
  state.status = mpris::Status::kPaused;
  server->Publish(state);
  EXPECT_TRUE(Follows(follow, "Paused Song 90000000 " + url));
  // The position is reported in seconds and stays at the published 2 000 000 µs while paused.
  EXPECT_EQ(Ctl({"position"}), "2.000000");
}

TEST_F(MediaServerTest, QueuesEachMethodForTheWindow) {
  server.emplace(Identity(true));
  ASSERT_TRUE(run_program::WaitUntil([] { return FirstLine({"playerctl", "-l"}) == "mediatest"; }, 10s));
  // playerctl steps only where CanGoNext and CanGoPrevious say a list is loaded.
  mpris::MediaState state;
  state.listLoaded = true;
  server->Publish(state);
  // Waits until the published listLoaded shows on the bus as CanGoNext, so that next and previous
  // are passed on.
  ASSERT_TRUE(run_program::WaitUntil(
      [] { return Property("org.mpris.MediaPlayer2.Player", "CanGoNext") == "   variant       boolean true"; }, 10s));
  for (const char* command : {"play", "pause", "play-pause", "stop", "next", "previous"}) Ctl({command});
  EXPECT_EQ(Calls(6), (std::vector<std::string>{"Play", "Pause", "PlayPause", "Stop", "Next", "Previous"}));

  Ctl({"loop", "Playlist"});
  Ctl({"shuffle", "On"});
  // 0.25 × 127 = 31.75, which rounds to 32.
  Ctl({"volume", "0.25"});
  EXPECT_EQ(Calls(3), (std::vector<std::string>{"Repeat on", "Shuffle on", "Volume 32"}));

  // A file URI opens its host path in device form; another scheme is refused.
  Ctl({"open", "file://" + sandbox::HostPath("x%20y.mid")});
  // The http URI is refused, so the only Open queued comes from the file URI above.
  session_bus::CallPlayer(kName, "org.mpris.MediaPlayer2.Player.OpenUri", {"string:http://host/z.mid"});
  const std::u16string device = sandbox::DevicePath("x y.mid");
  EXPECT_EQ(Calls(1), (std::vector<std::string>{"Open " + std::string(device.begin(), device.end())}));
  session_bus::CallPlayer(kName, "org.mpris.MediaPlayer2.Quit");
  EXPECT_EQ(Calls(1), (std::vector<std::string>{"Quit"}));
}

TEST_F(MediaServerTest, LoopStatusStaysNoneWhereItCannotBeSet) {
  server.emplace(Identity(false));
  ASSERT_TRUE(run_program::WaitUntil([] { return FirstLine({"playerctl", "-l"}) == "mediatest"; }, 10s));
  mpris::MediaState state;
  state.repeat = true;
  server->Publish(state);
  // With the loop not settable, "Playlist" must not queue a repeat call, so the first call the
  // server passes on is the stop.
  Ctl({"loop", "Playlist"});
  Ctl({"stop"});
  EXPECT_EQ(Calls(1), std::vector<std::string>{"Stop"});
  // The loop status reads "None" even though the published state has repeat on.
  EXPECT_EQ(Ctl({"loop"}), "None");
}

}  // namespace
