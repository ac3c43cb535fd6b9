// The timing that both players' end-to-end runs check on Song("timed.mid", 60, 3, 480, 240):
// three note-ons 500 ms apart, and the first note-off 250 ms after its note-on, within 40 ms.
#pragma once
#include <gtest/gtest.h>

#include "player_run.h"

namespace player_run {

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
