// A second start of either player while it plays, as a file manager makes it for another
// song: on a session bus the running player takes the song and plays it, and the second
// start ends at once without a word; without a bus the second start is refused as it always
// was (melodeck's box, the compact player's silence) and the first plays on.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <ostream>
#include <string>

#include "player_run.h"
#include "run_program.h"
#include "session_bus.h"

namespace {

using namespace std::chrono_literals;
using player_run::Events;
using player_run::Find;

struct Player {
  const char* label;
  std::string program;  // empty: melodeck
  std::string busName;
  bool refusalBox;  // a second start without a bus shows the start-up failure's box

  friend std::ostream& operator<<(std::ostream& out, const Player& player) { return out << player.label; }
};

class HandOverE2e : public testing::TestWithParam<Player> {
 protected:
  // A run of the player under test, its boxes answered at once (and logged).
  player_run::Options Launch(std::vector<std::string> arguments, std::string script) const {
    player_run::Options options{std::move(arguments), std::move(script)};
    options.program = GetParam().program;
    options.autoMessageBoxes = true;
    return options;
  }
  // Songs of 400 notes, 25 ms apart, each with a title and a key of its own. The second's
  // name has a space and kana, which its file:// URI carries encoded.
  void SetUp() override {
    first_ = player_run::Song("first.mid", 0x3C, 400, 24, 12, {smf::Text(0, 0x03, "Alpha")});
    second_ = player_run::Song("second ソング.mid", 0x40, 400, 24, 12, {smf::Text(0, 0x03, "Bravo")});
  }
  // Starts the second instance as a user would and waits for its end.
  player_run::Result StartSecond(std::chrono::steady_clock::duration& took) const {
    const auto started = std::chrono::steady_clock::now();
    const auto result = player_run::Run(Launch({second_}, "6000 quit\n"));
    took = std::chrono::steady_clock::now() - started;
    return result;
  }

  std::string first_, second_;
};

TEST_P(HandOverE2e, TheRunningPlayerPlaysTheSecondStartsSong) {
  session_bus::SessionBus bus;
  ASSERT_TRUE(bus.ready());
  // The first ends itself once it plays the song handed over.
  const auto first = player_run::Start(Launch({first_}, "0 wait title Bravo\n300 quit\n"));
  ASSERT_TRUE(run_program::WaitUntil(
      [&] { return session_bus::FirstLine({"playerctl", "-p", GetParam().busName, "status"}) == "Playing"; }, 20s));

  std::chrono::steady_clock::duration took{};
  const auto second = StartSecond(took);
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_TRUE(second.events.empty()) << "no window and no box";
  EXPECT_LT(took, 4s);

  const auto played = player_run::Finish(first);
  EXPECT_EQ(played.exitCode, 0) << "124: the handed song never played";
  const auto firstNotes = Find(played, "90 3C 64"), secondNotes = Find(played, "90 40 64");
  ASSERT_FALSE(firstNotes.empty());
  ASSERT_FALSE(secondNotes.empty());
  EXPECT_LT(firstNotes.back(), secondNotes.front()) << "the first song stopped for the second";
  EXPECT_TRUE(Events(played, "messagebox").empty());
}

TEST_P(HandOverE2e, WithoutABusTheSecondStartIsRefusedAsBefore) {
  const auto first = player_run::Start(Launch({first_}, "20000 quit\n"));
  ASSERT_TRUE(player_run::WaitForFirstWindow(first));

  std::chrono::steady_clock::duration took{};
  const auto second = StartSecond(took);
  EXPECT_EQ(second.exitCode, 0);
  const auto boxes = Events(second, "messagebox");
  if (GetParam().refusalBox) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0][0], "例外エラー:2");
    EXPECT_EQ(boxes[0][1], "アプリケーションの初期化に失敗しました");
  } else {
    EXPECT_TRUE(second.events.empty());
  }
  EXPECT_LT(took, 4s);

  // The first plays on with its own song; a hang-up closes it.
  EXPECT_TRUE(run_program::WaitUntil([&] { return !sandbox::ReadCapture(first.capture).empty(); }, 20s));
  kill(first.pid, SIGHUP);
  const auto played = player_run::Finish(first);
  EXPECT_FALSE(Find(played, "90 3C 64").empty());
  EXPECT_TRUE(Find(played, "90 40 64").empty());
}

INSTANTIATE_TEST_SUITE_P(Players, HandOverE2e,
                         testing::Values(Player{"melodeck", "", "melodeck", true},
                                         Player{"lite", MELODECK_LITE, "melodeck_lite", false}),
                         [](const testing::TestParamInfo<Player>& run) { return std::string(run.param.label); });

}  // namespace
