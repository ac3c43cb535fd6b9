// The compact player's policy on the shared engine: the master volume rescales every
// channel's volume controller, meters rise by the stepwise level law, the title and the
// meters keep the compact cadence, and a port of no known name plays the song unheard.
#include "engine_fixture.h"
#include "lite/compact_player.h"

namespace {

using Log = std::vector<sandbox::Write>;

// The engine under the compact player's own policy.
class CompactPolicyTest : public EngineTest {
 protected:
  void SetUp() override {
    policy_ = lite::CompactPlayer::Policy();
    EngineTest::SetUp();
  }
};

// Volume controllers of the song go out as value + master - 127, within 0-127.
TEST_F(CompactPolicyTest, VolumeControllersFollowTheMasterVolume) {
  const struct {
    BYTE master;
    const char* event;
    const char* sent;
  } cases[] = {
      {127, "B0 07 64", "B0 07 64"}, {100, "B0 07 64", "B0 07 49"}, {20, "B0 07 64", "B0 07 00"},
      {127, "B0 07 C8", "B0 07 7F"},  // a stray data byte stays on the scale
      {100, "B0 0A 64", "B0 0A 64"},  // other controllers go out as they are
  };
  for (const auto& c : cases) {
    SetUp();
    player().SetMasterVolume(c.master);
    Prepare(OneTrack({{0, c.event}}));
    RunTo(kStart + 1);
    const Log writes = Writes();
    ASSERT_EQ(writes.size(), 17u) << c.event;
    EXPECT_EQ(writes.back().hex, c.sent) << int(c.master) << " " << c.event;
  }
}

// A change of the master volume resends all sixteen channel volumes at the next pass; a
// channel without a volume of its own counts as 100, so a song that never sets one is heard.
TEST_F(CompactPolicyTest, MasterVolumeResendsEveryChannelVolume) {
  Prepare(OneTrack({{0, "B1 07 40"}, {0, "B2 07 7F"}, {0, "90 3C 64"}}));
  RunTo(kStart + 1);
  player().SetMasterVolume(110);
  RunTo(kStart + 2);
  const Log writes = Writes();
  ASSERT_EQ(writes.size(), 3u + 16u);
  EXPECT_EQ(writes[3], (sandbox::Write{kStart + 2, "B0 07 53"}));  // 100 + 110 - 127
  EXPECT_EQ(writes[4].hex, "B1 07 2F");                              // 64 + 110 - 127
  EXPECT_EQ(writes[5].hex, "B2 07 6E");
  EXPECT_EQ(writes[18].hex, "BF 07 53");
  EXPECT_EQ(panel().volume[0], -1) << "the tables keep the channel as unset";
  player().SetMasterVolume(10);
  RunTo(kStart + 3);
  EXPECT_EQ(Writes()[3 + 16 + 1].hex, "B1 07 00");
}

// Each load starts the channel tables afresh: after a song that ends at volume 0, a song
// without volumes of its own is sent, shown and metered as unset (heard at 100).
TEST_F(CompactPolicyTest, ASongInheritsNoChannelValuesFromTheLastOne) {
  Prepare(OneTrack({{0, "B0 07 00"}, {0, "B0 0A 10"}, {0, "90 3C 7F"}}));
  RunTo(kStart + 1);
  player().StopPlayback();
  const size_t before = Writes().size();
  player().SetMasterVolume(127);
  Prepare(OneTrack({{0, "90 3C 7F"}}));
  RunTo(GetTickCount() + 1);
  const Log writes = Writes();
  ASSERT_EQ(writes.size(), before + 17u);
  EXPECT_EQ(writes[before].hex, "B0 07 64");
  EXPECT_EQ(writes.back().hex, "90 3C 7F");
  EXPECT_EQ(panel().volume[0], -1);
  EXPECT_EQ(panel().pan[0], -1);
  EXPECT_EQ(panel().level[0], 39);
}

TEST_F(CompactPolicyTest, LevelsRiseStepByStep) {
  const struct {
    std::vector<const char*> events;
    int32_t level;
  } cases[] = {
      {{"B0 07 7F", "90 3C 7F"}, 50},
      {{"B0 07 64", "90 3C 64"}, 30},  // 100 * 50 / 127 = 39, * 100 / 127 = 30
      {{"B0 07 40", "90 3C 7F"}, 25},
      {{"B0 07 40"}, 12},             // a volume controller raises the meter by itself too
      {{"90 3C 7F"}, 39},             // no volume yet: heard, and counted, as 100
  };
  for (const auto& c : cases) EXPECT_EQ(LevelAfter(c.events), c.level) << c.events.back();
}

// The title moves every 102 steps; the meters fall every 32 steps, with "VolumeSpeed" unset
// and at 0 alike.
TEST_F(CompactPolicyTest, TitleAndMetersKeepTheCompactCadence) {
  for (const bool speedStored : {false, true}) {
    SetUp();
    if (speedStored) SettingsKey().WriteDword(settings::kVolumeSpeed, 0);
    Prepare(OneTrack({{0, "B0 07 7F"}, {0, "90 3C 7F"}}));
    const std::pair<DWORD, int32_t> levels[] = {{kStart + 31, 50}, {kStart + 32, 49}, {kStart + 64, 48}};
    for (const auto& [tick, level] : levels) {
      RunTo(tick);
      EXPECT_EQ(panel().level[0], level) << speedStored << " at " << tick;
    }
    RunTo(kStart + 101);
    EXPECT_EQ(panel().titleScrollPosition, 0);
    RunTo(kStart + 102);
    EXPECT_EQ(panel().titleScrollPosition, 1);
  }
}

// Nothing stored plays through COM1:; a stored name of no known kind plays unheard, without a
// notice.
TEST_F(CompactPolicyTest, PortRule) {
  RegDeleteKeyW(HKEY_CURRENT_USER, settings::kKeyPath);
  UseSong(OneTrack({{0, "90 3C 7F"}}));
  EXPECT_TRUE(player().PrepareStart());
  EXPECT_TRUE(player().Port().IsOpen());
  EXPECT_EQ(std::u16string(player().Port().DeviceName()), u"COM1:");

  SetUp();
  SettingsKey().WriteString(settings::kDeviceName, u"WMM1:");
  UseSong(OneTrack({{0, "90 3C 7F"}}));
  EXPECT_TRUE(player().PrepareStart());
  EXPECT_FALSE(player().Port().IsOpen());
  EXPECT_TRUE(panel().notices.empty());
}

}  // namespace
