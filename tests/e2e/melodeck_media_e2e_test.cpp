// melodeck on the desktop's media controls: a private session bus, and playerctl (a real
// MPRIS client) and dbus-send driving the player as a user's media keys would.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "player_run.h"
#include "run_program.h"
#include "session_bus.h"

namespace {

using namespace std::chrono_literals;
using session_bus::FirstLine;

constexpr const char* kBusName = "org.mpris.MediaPlayer2.melodeck";
constexpr const char* kMasterVolumeHalf = "F0 7F 7F 04 01 00 40 F7";  // 0.5 of 127, rounded
constexpr const char* kAllSoundOff = "B0 78 00";

std::string Ctl(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"playerctl", "--player=melodeck"});
  return FirstLine(std::move(arguments));
}

// Waits until playerctl reads `expected` for `what`.
bool Reads(const std::vector<std::string>& what, const std::string& expected) {
  return run_program::WaitUntil([&] { return Ctl(what) == expected; }, 10s);
}

size_t Writes(const player_run::Running& running) { return sandbox::ReadCapture(running.capture).size(); }

bool WrittenSince(const player_run::Running& running, size_t from, const std::string& hex) {
  const std::vector<sandbox::Write> writes = sandbox::ReadCapture(running.capture);
  return std::any_of(writes.begin() + static_cast<std::ptrdiff_t>(std::min(from, writes.size())), writes.end(),
                     [&](const sandbox::Write& w) { return w.hex == hex; });
}

std::string NameOwner() {
  return FirstLine({"dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
                 "/org/freedesktop/DBus", "org.freedesktop.DBus.GetNameOwner", std::string("string:") + kBusName});
}

// Notes every 50 ms for 15 s: a player that writes at all writes within any short while.
std::u16string DenseSong(const std::string& name, int key) {
  player_run::Song(name, key, 300, 48, 24);
  return sandbox::DevicePath(name);
}

TEST(MelodeckMediaE2e, PlayerctlRunsTheButtonsCommands) {
  session_bus::SessionBus bus;
  ASSERT_TRUE(bus.ready());
  player_run::ClearRegistry();
  const std::string list = player_run::List("two.dkq", {DenseSong("first.mid", 60), DenseSong("second.mid", 62)});
  const player_run::Running running = player_run::Start({{list}, "20000 quit\n"});

  ASSERT_TRUE(run_program::WaitUntil([] { return FirstLine({"playerctl", "-l"}) == "melodeck"; }, 10s));
  ASSERT_TRUE(Reads({"status"}, "Playing"));
  EXPECT_TRUE(Reads({"metadata", "xesam:title"}, "1.first"));

  // Paused, the player writes nothing; the volume set meanwhile goes out at the resume.
  Ctl({"pause"});
  ASSERT_TRUE(Reads({"status"}, "Paused"));
  const size_t paused = Writes(running);
  Ctl({"volume", "0.5"});
  EXPECT_TRUE(Reads({"volume"}, "0.503937"));
  EXPECT_EQ(Writes(running), paused);
  Ctl({"play"});
  EXPECT_TRUE(Reads({"status"}, "Playing"));
  EXPECT_TRUE(run_program::WaitUntil([&] { return WrittenSince(running, paused, kMasterVolumeHalf); }, 10s));

  const size_t beforeNext = Writes(running);
  Ctl({"next"});
  EXPECT_TRUE(Reads({"metadata", "xesam:title"}, "2.second"));
  EXPECT_TRUE(run_program::WaitUntil([&] { return WrittenSince(running, beforeNext, "90 3E 64"); }, 10s));

  Ctl({"loop", "Playlist"});
  EXPECT_TRUE(Reads({"loop"}, "Playlist"));
  Ctl({"shuffle", "On"});
  EXPECT_TRUE(Reads({"shuffle"}, "On"));

  const size_t beforeStop = Writes(running);
  Ctl({"stop"});
  EXPECT_TRUE(Reads({"status"}, "Stopped"));
  EXPECT_TRUE(WrittenSince(running, beforeStop, kAllSoundOff));

  // Quit closes as the exit button does, long before the script's own quit.
  const auto quit = std::chrono::steady_clock::now();
  session_bus::CallPlayer(kBusName, "org.mpris.MediaPlayer2.Quit");
  EXPECT_EQ(player_run::Finish(running).exitCode, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - quit, 10s);
  EXPECT_EQ(player_run::StoredNumber(u"Left"), 0);
}

// Without a session bus, and with the name owned by another program (which lets it be
// replaced), the player plays as before and leaves the name where it is.
TEST(MelodeckMediaE2e, PlaysAsBeforeWithoutABusOrWithTheNameTaken) {
  const std::string song = player_run::Song("plain.mid", 64, 4, 240, 120);
  const std::string script = "0 wait writes COM1: 8\n100 quit\n";
  {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");  // as the sandbox leaves it
    ASSERT_NE(address, nullptr);
    ASSERT_EQ(address, sandbox::NoSessionBus());
    const player_run::Result result = player_run::Run({{song}, script});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(player_run::Find(result, "90 40 64").size(), 4u);
    EXPECT_TRUE(player_run::Events(result, "messagebox").empty());
  }
  {
    session_bus::SessionBus bus;
    ASSERT_TRUE(bus.ready());
    login_bus::Child holder({BUS_NAME_HOLDER, kBusName});
    ASSERT_EQ(holder.Line(10s), "ready");
    const std::string owner = NameOwner();
    ASSERT_FALSE(owner.empty());
    const player_run::Result result = player_run::Run({{song}, script});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(player_run::Find(result, "90 40 64").size(), 4u);
    EXPECT_TRUE(player_run::Events(result, "messagebox").empty());
    EXPECT_EQ(NameOwner(), owner);
  }
}

}  // namespace
