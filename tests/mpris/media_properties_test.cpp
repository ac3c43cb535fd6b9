/*
 * Tests the plain helpers under the media properties, with no bus involved: volume conversion
 * between 0..127 and a fraction, loop status names in both directions, the play position worked
 * out from a stamped state, and the property names reported for a change between two states. Each
 * case calls one function with fixed input and compares what it returns.
 */
#include "mpris/media_properties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// VolumeFromFraction must undo VolumeFraction exactly for all 128 volumes. It rounds 0.5 × 127 =
// 63.5 up to 64 and clamps below 0 and above 1, infinity included. NaN gives no value at all.
TEST(MediaProperties, VolumeMapsBothWaysWithinTheRange) {
  EXPECT_EQ(mpris::VolumeFraction(0), 0.0);
  EXPECT_EQ(mpris::VolumeFraction(127), 1.0);
  for (int volume = 0; volume <= 127; ++volume) {
    EXPECT_EQ(mpris::VolumeFromFraction(mpris::VolumeFraction(volume)), volume);
  }
  EXPECT_EQ(mpris::VolumeFromFraction(0.5), 64);
  EXPECT_EQ(mpris::VolumeFromFraction(-0.2), 0);
  EXPECT_EQ(mpris::VolumeFromFraction(1.7), 127);
  EXPECT_EQ(mpris::VolumeFromFraction(std::numeric_limits<double>::infinity()), 127);
  EXPECT_EQ(mpris::VolumeFromFraction(std::nan("")), std::nullopt);
}

TEST(MediaProperties, LoopStatusFollowsRepeatWhereItCanBeSet) {
  // The loop status is "Playlist" only when both arguments are true. Going back, "Playlist" and
  // "None" map to a repeat flag, but "Track" has none.
  EXPECT_STREQ(mpris::LoopStatusName(true, true), "Playlist");
  EXPECT_STREQ(mpris::LoopStatusName(false, true), "None");
  EXPECT_STREQ(mpris::LoopStatusName(true, false), "None");
  EXPECT_EQ(mpris::RepeatFromLoopStatus("Playlist"), true);
  EXPECT_EQ(mpris::RepeatFromLoopStatus("None"), false);
  EXPECT_EQ(mpris::RepeatFromLoopStatus("Track"), std::nullopt);
}

// A state holds a position and a length in microseconds, plus the stamp at which the position was
// taken.
TEST(MediaProperties, PositionRunsOnOnlyWhilePlayingAndStopsAtTheEnd) {
  const auto stamp = std::chrono::steady_clock::now();
  mpris::MediaState state;
  state.positionUs = 2000000;
  state.lengthUs = 3000000;
  state.stamp = stamp;
  state.status = mpris::Status::kPaused;
  // While paused, the 500 ms after the stamp add nothing.
  EXPECT_EQ(mpris::PositionAt(state, stamp + 500ms), 2000000);
  state.status = mpris::Status::kPlaying;
  // While playing, 2 000 000 plus 500 ms gives 2 500 000.
  EXPECT_EQ(mpris::PositionAt(state, stamp + 500ms), 2500000);
  // Five seconds on would be 7 000 000, so the result is held at the 3 000 000 length.
  EXPECT_EQ(mpris::PositionAt(state, stamp + 5s), 3000000);
  // A time before the stamp does not move the position backwards.
  EXPECT_EQ(mpris::PositionAt(state, stamp - 1s), 2000000);
}

// Each case changes one field of a default state and expects exactly these names, in this order.
// The last case moves the position and its stamp together and expects nothing, so a running
// position is never reported as a change.
TEST(MediaProperties, EachChangeNamesItsProperties) {
  const mpris::MediaState before;
  const struct {
    void (*change)(mpris::MediaState&);
    std::vector<std::string> names;
  } cases[] = {
      {[](mpris::MediaState& s) { s.status = mpris::Status::kPlaying; }, {"PlaybackStatus"}},
      {[](mpris::MediaState& s) { s.repeat = true; }, {"LoopStatus"}},
      {[](mpris::MediaState& s) { s.shuffle = true; }, {"Shuffle"}},
      {[](mpris::MediaState& s) { s.volume = 3; }, {"Volume"}},
      {[](mpris::MediaState& s) { s.title.assign(1, u't'); }, {"Metadata"}},
      {[](mpris::MediaState& s) { s.track = 2; }, {"Metadata"}},
      {[](mpris::MediaState& s) { s.lengthUs = 1; }, {"Metadata"}},
      {[](mpris::MediaState& s) { s.listLoaded = true; }, {"CanGoNext", "CanGoPrevious"}},
      {[](mpris::MediaState& s) { s.positionUs = 5; s.stamp += 1s; }, {}},
  };
  for (const auto& c : cases) {
    mpris::MediaState after = before;
    c.change(after);
    // The names come back as C strings and are copied into std::string, so the comparison is by
    // text rather than by pointer.
    const std::vector<const char*> changed = mpris::ChangedPlayerProperties(before, after);
    EXPECT_EQ(std::vector<std::string>(changed.begin(), changed.end()), c.names);
  }
}

}  // namespace
