// melodeck-lite's player mode with `.dkq` lists: entries titled with their position, next
// and previous wrapping at the ends, an entry that does not load, and the list reader's
// refusals with their messages.
#include <gtest/gtest.h>

#include <algorithm>

#include "lite_player_run.h"
#include "screenshot.h"

namespace {

using lite_run::Button;
using lite_run::Tap;
using lite_run::Transport;
using player_run::Events;

// The titles the window showed after its idle one.
std::vector<std::string> SongTitles(const player_run::Result& result) {
  std::vector<std::string> titles;
  for (const auto& title : Events(result, "title"))
    if (title[1] != "Melodeck v2.00β2") titles.push_back(title[1]);
  return titles;
}

TEST(LiteListsE2e, StepsThroughAListWithAMissingEntry) {
  const std::u16string a = sandbox::DevicePath("a.mid"), b = sandbox::DevicePath("b.mid");
  lite_run::Song("a.mid", 0x3C, 1, 480, 240);
  lite_run::Song("b.mid", 0x3E, 1, 480, 4800);
  const std::string list = player_run::List("steps.dkq", {a, sandbox::DevicePath("missing.mid"), b});
  // The first entry plays and ends; nothing follows by itself. Next: the missing entry fails;
  // next: the third plays; next wraps to the first; previous wraps to the last.
  const std::string script = Tap(1200, Transport(Button::kNext)) + Tap(1800, Transport(Button::kNext)) +
                             Tap(2400, Transport(Button::kNext)) + Tap(3000, Transport(Button::kPrevious)) +
                             "3600 close\n";
  auto options = lite_run::Player({list}, script);
  options.autoMessageBoxes = true;
  const auto result = player_run::Run(options);
  EXPECT_EQ(result.exitCode, 0);
  std::vector<std::string> played;
  for (const std::string& title : SongTitles(result))
    if (title.rfind("2.", 0) != 0) played.push_back(title);
  EXPECT_EQ(played, (std::vector<std::string>{"1.a", "3.b", "1.a", "3.b"}));
  const auto boxes = Events(result, "messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0][1], "MIDIファイルが開けません");
  EXPECT_EQ(boxes[0][0].substr(boxes[0][0].size() - 9), "steps.dkq") << "the caption is the command line";
  std::vector<std::string> keys;
  for (const auto& w : result.writes)
    if (w.hex.rfind("90 ", 0) == 0) keys.push_back(w.hex);
  EXPECT_EQ(keys, (std::vector<std::string>{"90 3C 64", "90 3E 64", "90 3C 64", "90 3E 64"}));
}

// Shuffle and repeat on a list of four: with shuffle on, next plays every entry once in a
// round and then starts a new round; repeat only changes its button's look, so a song that
// ends is followed by nothing.
TEST(LiteListsE2e, ShuffleGoesRoundTheListAndRepeatOnlyLights) {
  std::vector<std::u16string> entries;
  for (const char* name : {"a.mid", "b.mid", "c.mid", "d.mid"}) {
    lite_run::Song(name, 0x40 + static_cast<int>(entries.size()), 1, 480, 240);
    entries.push_back(sandbox::DevicePath(name));
  }
  const std::string list = player_run::List("round.dkq", entries);
  const std::string unlit = sandbox::HostPath("repeat-1.png"), lit = sandbox::HostPath("repeat-2.png");
  std::string script = "600 shot " + unlit + "\n" + Tap(700, Transport(Button::kRepeat)) + "900 shot " + lit + "\n" +
                       Tap(1500, Transport(Button::kShuffle));
  for (int step = 0; step < 4; ++step) script += Tap(2000 + 700 * step, Transport(Button::kNext));
  script += "5200 close\n";
  const auto result = player_run::Run(lite_run::Player({list}, script));
  EXPECT_EQ(result.exitCode, 0);

  EXPECT_EQ(SongTitles(result).front(), "1.a");
  // Each song is one note of a key of its own, so the notes tell the order played (a title
  // is logged only when it changes, and a new round may begin with the song just heard).
  std::vector<std::string> keys;
  for (const size_t at : lite_run::Starting(result, "90 ")) keys.push_back(result.writes[at].hex.substr(3, 2));
  ASSERT_EQ(keys.size(), 5u) << "five songs, none played again by itself";
  std::vector<std::string> round(keys.begin(), keys.begin() + 4);
  std::sort(round.begin(), round.end());
  EXPECT_EQ(round, (std::vector<std::string>{"40", "41", "42", "43"})) << "each entry once in a round";

  const auto button = Transport(Button::kRepeat);
  const screenshot::Shot before = screenshot::Read(unlit), after = screenshot::Read(lit);
  bool looksPressed = false;
  for (int dx = -8; dx <= 8; ++dx)
    for (int dy = -8; dy <= 8; ++dy) looksPressed |= before.At(button.x + dx, button.y + dy) != after.At(button.x + dx, button.y + dy);
  EXPECT_TRUE(looksPressed);
}

// A list of three bytes: the byte-order mark and a line without its end.
std::string NoEntries() {
  const std::string path = sandbox::HostPath("unended.dkq");
  smf::Save(path, {0xFF, 0xFE, 0x41});
  return path;
}

TEST(LiteListsE2e, RefusedListsSayWhy) {
  std::vector<std::u16string> tooMany(301, sandbox::DevicePath("none.mid"));
  const struct {
    std::string path;
    const char* message;  // none for a list without entries
  } cases[] = {
      {player_run::List("plain.dkq", {u"x.mid"}, false), "UNICODEテキスト以外の形式のファイルは開けません"},
      {player_run::List("many.dkq", tooMany), "301個以上のファイルはロードできません"},
      {sandbox::HostPath("absent.dkq"), "ファイルを開くことが出来ません"},
      {player_run::List("tiny.dkq", {}), "4バイト未満または1MB以上のファイルが開かれようとしました"},
      {NoEntries(), nullptr},
  };
  for (const auto& c : cases) {
    auto options = lite_run::Player({c.path}, "600 close\n");
    options.autoMessageBoxes = true;
    const auto result = player_run::Run(options);
    const auto boxes = Events(result, "messagebox");
    if (!c.message) {
      EXPECT_TRUE(boxes.empty()) << c.path;
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u) << c.path;
    EXPECT_EQ(boxes[0][1], c.message);
    EXPECT_TRUE(result.writes.empty()) << c.path;
  }
}

}  // namespace
