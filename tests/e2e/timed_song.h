// The song whose timing both players' end-to-end runs check, and the check: three note-ons of
// key 60, 500 ms apart, the first note-off 250 ms after its note-on, each within 40 ms.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "player_run.h"

namespace player_run {

// Writes the song ("timed.mid" in the sandbox, so its title is "timed"); answers its host path.
inline std::string TimedSong() { return Song("timed.mid", 60, 3, 480, 240); }

// The song's notes as the capture of a run that played it shows them.
inline void ExpectTimedSongOnTime(const Result& result) {
  const auto ons = Find(result, "90 3C 64");
  ASSERT_EQ(ons.size(), 3u);
  for (size_t i = 1; i < ons.size(); ++i) {
    const int64_t gap = int64_t(result.writes[ons[i]].tick) - result.writes[ons[i - 1]].tick;
    EXPECT_NEAR(gap, 500, 40) << i;
  }
  // The note-off lies between, 250 ms after its note-on.
  const auto offs = Find(result, "80 3C 00");
  ASSERT_FALSE(offs.empty());
  EXPECT_NEAR(int64_t(result.writes[offs[0]].tick) - result.writes[ons[0]].tick, 250, 40);
}

}  // namespace player_run
