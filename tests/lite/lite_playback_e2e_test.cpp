// melodeck-lite's player mode end to end: started with a song, driven by taps on its bars
// and keys on its volume trackbar, heard in the capture of COM1:, ended by its close button.
#include <gtest/gtest.h>

#include "lite_player_run.h"
#include "timed_song.h"

namespace {

using lite_run::Button;
using lite_run::Starting;
using lite_run::Tap;
using lite_run::Transport;
using player_run::Events;
using player_run::Find;

// The sixteen channel volumes that every play sends, as "Bn 07 vv", from index `from`.
void ExpectChannelVolumes(const player_run::Result& result, size_t from, const std::vector<int>& values) {
  ASSERT_GE(result.writes.size(), from + 16);
  for (int channel = 0; channel < 16; ++channel) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "B%X 07 %02X", channel, values[channel]);
    EXPECT_EQ(result.writes[from + channel].hex, hex) << "channel " << channel + 1;
  }
}

TEST(LitePlaybackE2e, PlaysASongOnTimeAndClosesByItsButton) {
  const auto result = player_run::Run(
      lite_run::Player({player_run::TimedSong()}, Tap(1800, lite_run::CloseButton()) + "4000 quit\n"));
  EXPECT_EQ(result.exitCode, 0);
  // The play sets every channel's volume: a channel that has none of its own counts as 100.
  const auto volumes = Starting(result, "B0 07");
  ASSERT_FALSE(volumes.empty());
  ExpectChannelVolumes(result, volumes[0], std::vector<int>(16, 100));
  player_run::ExpectTimedSongOnTime(result);
  // The song's end stops the window and leaves its title; the close button ends the program.
  const auto titles = Events(result, "title");
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0][1], "Melodeck v2.00β2");
  EXPECT_EQ(titles[1][1], "timed");
  EXPECT_EQ(Find(result, "B0 79 00").size(), 1u) << "the song end's stop; the close finds the port closed";
  EXPECT_EQ(Events(result, "destroy").size(), 1u);
}

TEST(LitePlaybackE2e, PauseResumeStopAndPlayAgain) {
  const std::string song = lite_run::Song("long.mid", 64, 40, 240, 200);
  // Pause, resume, stop, a pause while stopped (nothing), play again, close.
  const std::string script = Tap(700, Transport(Button::kPause)) + Tap(1300, Transport(Button::kPause)) +
                             Tap(1900, Transport(Button::kStop)) + Tap(2500, Transport(Button::kPause)) +
                             Tap(3100, Transport(Button::kPlay)) + "3700 close\n";
  const auto result = player_run::Run(lite_run::Player({song}, script));
  EXPECT_EQ(result.exitCode, 0);
  const auto soundOff = Find(result, "B0 78 00");
  const auto reset = Find(result, "B0 79 00");
  ASSERT_EQ(soundOff.size(), 3u) << "the pause, the stop and the close";
  ASSERT_EQ(reset.size(), 2u) << "only stops reset";
  // The pause silences the sixteen channels and nothing else.
  for (int channel = 0; channel < 16; ++channel) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "B%X 78 00", channel);
    EXPECT_EQ(result.writes[soundOff[0] + channel].hex, hex);
  }
  EXPECT_NE(result.writes[soundOff[0] + 16].hex, "B0 79 00");
  // The stop: sound off on all sixteen, then per channel the reset and full expression.
  const size_t stop = soundOff[1];
  EXPECT_EQ(reset[0], stop + 16);
  EXPECT_EQ(result.writes[stop + 17].hex, "B0 0B 7F");
  EXPECT_EQ(result.writes[stop + 47].hex, "BF 0B 7F");
  // Notes follow the resume, and the second play starts with the channel volumes again.
  const auto ons = Find(result, "90 40 64");
  size_t resumed = 0;
  for (size_t i : ons) resumed += i > soundOff[0] + 16 && i < stop;
  EXPECT_GT(resumed, 0u);
  const auto volumes = Starting(result, "B0 07");
  ASSERT_EQ(volumes.size(), 2u);
  EXPECT_GE(volumes[1], stop + 48);
  EXPECT_GT(ons.back(), volumes[1]);
  EXPECT_GT(result.writes[ons.back()].tick - result.writes[stop].tick, 1000u) << "no play before the tap";
}

// Play while paused resumes the song where it stopped, as a second press of pause does.
TEST(LitePlaybackE2e, PlayWhilePausedResumes) {
  const std::string song = lite_run::Song("long.mid", 64, 40, 240, 200);
  const std::string script =
      Tap(700, Transport(Button::kPause)) + Tap(1300, Transport(Button::kPlay)) + "1900 close\n";
  const auto result = player_run::Run(lite_run::Player({song}, script));
  EXPECT_EQ(result.exitCode, 0);
  const auto soundOff = Find(result, "B0 78 00");
  ASSERT_EQ(soundOff.size(), 2u) << "the pause and the close";
  EXPECT_EQ(Find(result, "B0 79 00").size(), 1u) << "only the close resets";
  EXPECT_EQ(Starting(result, "B0 07").size(), 1u) << "the song started again";
  const auto ons = Find(result, "90 40 64");
  ASSERT_FALSE(ons.empty());
  EXPECT_GT(ons.back(), soundOff[0]) << "no notes after the pause";
}

TEST(LitePlaybackE2e, VolumeTrackbarRescalesEveryChannelVolume) {
  // Channel 2 has a volume of its own from the start; channel 3 gets one later.
  const std::string song =
      lite_run::Song("volume.mid", 62, 12, 240, 200, {{0, "B1 07 40"}, {0, "B2 07 7F"}});
  // Two Page Downs take the trackbar from 0 to 8: master volume 119.
  const auto result = player_run::Run(lite_run::Player({song}, "700 key Next\n1300 key Next\n1900 close\n"));
  const auto volumes = Starting(result, "B0 07");
  ASSERT_EQ(volumes.size(), 3u) << "the play and each key";
  std::vector<int> expected(16, 100 - 8);
  expected[1] = 64 - 8;
  expected[2] = 127 - 8;
  ExpectChannelVolumes(result, volumes[2], expected);
  std::vector<int> first(16, 100 - 4);
  first[1] = 64 - 4;
  first[2] = 127 - 4;
  ExpectChannelVolumes(result, volumes[1], first);
}

}  // namespace
