// melodeck end to end with playlists: song end in order and at random, with repeat on and
// off, the list buttons, and every refusal of the list reader with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "player_run.h"
#include "smf_writer.h"

namespace {

using player_run::Events;

// A two-note song of `key`, 625 ms long, or `notes` notes 250 ms apart.
std::u16string Song(const std::string& name, int key, int notes = 2, uint32_t spacing = 480) {
  std::vector<smf::Event> events;
  char on[16], off[16];
  std::snprintf(on, sizeof on, "90 %02X 64", key);
  std::snprintf(off, sizeof off, "80 %02X 00", key);
  for (int i = 0; i < notes; ++i) {
    events.emplace_back(i == 0 ? 0 : spacing - 120, on);
    events.emplace_back(120, off);
  }
  smf::File file;
  file.chunks = {smf::Track(events)};
  smf::Save(sandbox::HostPath(name), smf::Build(file));
  return sandbox::DevicePath(name);
}

using player_run::List;

// The keys of the note-ons in the capture, in order.
std::vector<int> Keys(const player_run::Result& result) {
  std::vector<int> keys;
  for (const auto& w : result.writes) {
    if (w.hex.size() == 8 && w.hex.rfind("90 ", 0) == 0) keys.push_back(std::stoi(w.hex.substr(3, 2), nullptr, 16));
  }
  return keys;
}

// Writes the list and answers its name.
std::string Named(const std::string& name, const std::vector<std::u16string>& lines, bool byteOrderMark = true) {
  List(name, lines, byteOrderMark);
  return name;
}

std::string ThreeSongList(const std::string& name, int notes = 2, uint32_t spacing = 480) {
  return List(name, {Song(name + "-a.mid", 60, notes, spacing), Song(name + "-b.mid", 62, notes, spacing),
                     Song(name + "-c.mid", 64, notes, spacing)});
}

TEST(MelodeckListsE2e, SequentialListEndsAfterItsLastSong) {
  const auto result = player_run::Run({{ThreeSongList("order")}, "3200 quit\n"});
  EXPECT_EQ(Keys(result), (std::vector<int>{60, 60, 62, 62, 64, 64}));
  EXPECT_EQ(Events(result, "title").back()[1], "Melodeck ver.2.00");
}

TEST(MelodeckListsE2e, RepeatPlaysTheFirstSongAfterTheLast) {
  const auto result = player_run::Run({{ThreeSongList("again")}, "300 tap 118 159\n2600 quit\n"});
  const auto keys = Keys(result);
  ASSERT_GE(keys.size(), 7u);
  EXPECT_EQ((std::vector<int>(keys.begin(), keys.begin() + 7)), (std::vector<int>{60, 60, 62, 62, 64, 64, 60}));
}

TEST(MelodeckListsE2e, RandomOrderPlaysEverySongOnceThenStops) {
  const auto result = player_run::Run({{ThreeSongList("shuffle")}, "300 tap 142 159\n3400 quit\n"});
  auto keys = Keys(result);
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_EQ(keys[0], 60);  // the list started in order; random took over at the first end
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int>{60, 60, 62, 62, 64, 64}));
  EXPECT_EQ(Events(result, "title").back()[1], "Melodeck ver.2.00");
}

TEST(MelodeckListsE2e, NextAndPreviousWrapAround) {
  // Long songs: 16 notes 250 ms apart. Next, previous, previous (wraps to the last).
  const auto result =
      player_run::Run({{ThreeSongList("steps", 16, 240)}, "600 tap 88 159\n1300 tap 64 159\n2000 tap 64 159\n2500 quit\n"});
  auto keys = Keys(result);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  EXPECT_EQ(keys, (std::vector<int>{60, 62, 60, 64}));
}

TEST(MelodeckListsE2e, EveryRefusalOfTheListReaderHasItsMessage) {
  std::vector<std::u16string> tooMany(301, Song("many.mid", 60));
  struct Case {
    std::string file;
    const char* text;
  };
  const Case cases[] = {
      {"missing.dkq", "ファイルを開くことが出来ません"},
      {Named("empty.dkq", {u"\\nowhere\\"}), "リストの中にファイルが見つかりませんでした"},
      {Named("tiny.dkq", {}), "4バイト未満または1MB以上のファイルが開かれようとしました"},
      {Named("ansi.dkq", {u"\\many.mid"}, false), "UNICODEテキスト以外の形式のファイルは開けません"},
      {Named("many.dkq", tooMany), "300個を超えるファイルはロードできません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Given as a device path, which is also the messages' caption.
    const std::string device = "\\" + c.file;
    player_run::Options options{{device}, "1000 quit\n"};
    options.autoMessageBoxes = true;
    const auto result = player_run::Run(options);
    const auto boxes = Events(result, "messagebox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0][0], device);
    EXPECT_EQ(boxes[0][1], c.text);
    EXPECT_TRUE(Keys(result).empty());
  }
}

}  // namespace
