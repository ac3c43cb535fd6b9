// melodeck end to end: started with a song, driven by taps at the skin's buttons, heard
// in the capture of COM1:, seen in the event log.
#include <ce/registry.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "player_run.h"
#include "smf_writer.h"
#include "timed_song.h"

namespace {

using player_run::Events;
using player_run::Find;

using player_run::Song;

const std::string kAllSoundOff0 = "B0 78 00";
const std::string kResetController0 = "B0 79 00";

TEST(MelodeckE2e, StartsWithASongAndPlaysItOnTime) {
  // Ended once the song has ended: the title goes back to the program's.
  const auto result = player_run::Run(
      {{player_run::TimedSong()}, "0 wait title timed\n0 wait title Melodeck ver.2.00\n100 quit\n"});
  EXPECT_EQ(result.exitCode, 0);
  player_run::ExpectTimedSongOnTime(result);
  const auto titles = Events(result, "title");
  ASSERT_GE(titles.size(), 2u);
  EXPECT_EQ(titles[0][1], "Melodeck ver.2.00");
  EXPECT_EQ(titles[1][1], "timed");  // the file name, without a title in the song
}

// A first start (installed, nothing stored) stores "COM1:" once and plays through it
// without a word.
TEST(MelodeckE2e, FirstStartStoresCom1AndPlaysWithoutAWarning) {
  const std::string song = Song("first.mid", 61, 4, 240, 120);
  player_run::ClearRegistry();
  player_run::Options options{{song}, "1500 close\n"};
  options.deviceName.clear();
  const auto result = player_run::Run(options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(Events(result, "messagebox").empty());
  EXPECT_FALSE(Find(result, "90 3D 64").empty());
  EXPECT_EQ(player_run::StoredText(u"DeviceName"), u"COM1:");
}

TEST(MelodeckE2e, MissingDeviceNameWarnsAndPlaysThroughCom1AfterOk) {
  const std::string song = Song("warned.mid", 62, 4, 240, 120);
  player_run::ClearRegistry();
  // The player has run before (its place is stored), and "DeviceName" has since been removed.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\VivavarUV Uzazuzaze\\Melodeck", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD left = 0;
  RegSetValueExW(key, u"Left", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&left), sizeof left);
  RegCloseKey(key);
  player_run::Options options{{song}, "700 press OK\n1800 quit\n"};
  options.deviceName.clear();
  const auto result = player_run::Run(options);
  const auto boxes = Events(result, "messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0][0], "警告");
  EXPECT_EQ(boxes[0][1], "出力先のデバイスが指定されていません。COM1:に出力します。");
  const auto ons = Find(result, "90 3E 64");
  ASSERT_FALSE(ons.empty());
}

TEST(MelodeckE2e, PausePlayAndStopButtons) {
  const std::string song = Song("long.mid", 64, 40, 240, 200);
  // Pause, resume, stop, then play again from the beginning; taps more than 500 ms apart,
  // since a second tap within that time is a double tap, which does nothing.
  const auto result =
      player_run::Run({{song}, "800 tap 25 130\n1400 tap 25 130\n2600 tap 58 130\n3200 tap 91 130\n4200 quit\n"});
  const auto soundOff = Find(result, kAllSoundOff0);
  const auto reset = Find(result, kResetController0);
  // The pause, the stop, and the close while the second play runs; the stop and the close reset.
  ASSERT_EQ(soundOff.size(), 3u);
  ASSERT_EQ(reset.size(), 2u);
  EXPECT_LT(soundOff[0], soundOff[1]);
  // Notes follow the pause (the resume) and the stop (the second play).
  const auto ons = Find(result, "90 40 64");
  EXPECT_GT(ons.back(), reset[0]);
  size_t afterPause = 0;
  for (size_t i : ons) afterPause += i > soundOff[0] && i < soundOff[1];
  EXPECT_GT(afterPause, 0u);
  // The stop sends all sound off on the 16 channels, then per channel the reset and the
  // expression.
  const size_t stop = soundOff[1];
  ASSERT_GT(result.writes.size(), stop + 48);
  EXPECT_EQ(result.writes[stop + 15].hex, "BF 78 00");
  EXPECT_EQ(result.writes[stop + 16].hex, "B0 79 00");
  EXPECT_EQ(result.writes[stop + 17].hex, "B0 0B 7F");
  bool stoppedCaption = false;
  for (const auto& title : Events(result, "title")) stoppedCaption |= title[1] == "Melodeck ver2.00";
  EXPECT_TRUE(stoppedCaption);
}

TEST(MelodeckE2e, KnobSendsTheMasterVolume) {
  const std::string song = Song("knob.mid", 65, 20, 240, 200);
  // Released straight up: 180 degrees, volume 76 (0x4C). Then a tap in the dead sector and
  // one on the centre change nothing.
  const auto result = player_run::Run(
      {{song}, "600 down 186 110\n700 up 186 110\n1300 tap 196 145\n1900 tap 186 127\n2300 quit\n"});
  size_t volumes = 0;
  for (const auto& w : result.writes) volumes += w.hex.rfind("F0 7F 7F 04 01 00", 0) == 0;
  EXPECT_EQ(volumes, 1u);
  EXPECT_EQ(Find(result, "F0 7F 7F 04 01 00 4C F7").size(), 1u);
}

TEST(MelodeckE2e, SingleSongEndsOrRepeats) {
  const std::string song = Song("short.mid", 67, 3, 480, 120);  // ends after 1125 ms
  {
    const auto result = player_run::Run({{song}, "1800 quit\n"});
    EXPECT_EQ(Find(result, "90 43 64").size(), 3u);
    ASSERT_FALSE(Events(result, "title").empty());
    EXPECT_EQ(Events(result, "title").back()[1], "Melodeck ver.2.00");
  }
  {
    // Repeat on before the first end: the song starts again from the beginning.
    const auto result = player_run::Run({{song}, "600 tap 118 159\n2400 quit\n"});
    EXPECT_GE(Find(result, "90 43 64").size(), 5u);
  }
}

// The exit button, as a person ends the player: the sound stops on every channel, the
// window's place is stored, and the program ends by itself with status 0 (no script quit).
TEST(MelodeckE2e, ExitButtonStopsTheSoundStoresThePlaceAndEnds) {
  player_run::ClearRegistry();
  const std::string song = Song("exit.mid", 64, 20, 240, 200);
  const auto result = player_run::Run({{song}, "800 tap 224 164\n"});
  EXPECT_EQ(result.exitCode, 0);
  const auto notes = Find(result, "90 40 64");
  ASSERT_FALSE(notes.empty());
  EXPECT_LT(notes.size(), 20u) << "stopped before the song's end";
  // All sound off, then reset controllers and full expression, on each channel.
  for (int channel = 0; channel < 16; ++channel) {
    for (const char* data : {" 78 00", " 79 00", " 0B 7F"}) {
      const std::string line = std::string("B") + "0123456789ABCDEF"[channel] + data;
      const auto found = Find(result, line);
      ASSERT_EQ(found.size(), 1u) << line;
      EXPECT_GT(found[0], notes.back()) << line;
    }
  }
  EXPECT_EQ(player_run::StoredNumber(u"Left"), 0);
  EXPECT_EQ(player_run::StoredNumber(u"Top"), 0);
}

TEST(MelodeckE2e, SecondInstanceIsRefused) {
  const std::string song = Song("first.mid", 69, 20, 240, 200);
  auto first = player_run::Start({{song}, "2500 quit\n"});
  player_run::WaitForFirstWindow(first);
  player_run::Options second{{}, "3000 quit\n"};
  second.autoMessageBoxes = true;
  const auto refused = player_run::Run(second);
  EXPECT_EQ(refused.exitCode, 0);
  const auto boxes = Events(refused, "messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0][0], "例外エラー:2");
  EXPECT_EQ(boxes[0][1], "アプリケーションの初期化に失敗しました");
  const auto played = player_run::Finish(first);
  EXPECT_EQ(played.exitCode, 0);
  EXPECT_GT(Find(played, "90 45 64").size(), 4u);  // the first kept playing
}

}  // namespace
