// The tick clock: song milliseconds played since the last tempo change and the ticks
// reached at that change. Together with the song's rate they give the song time.
#pragma once
#include <cstdint>

#include "engine/song.h"

struct TickClock {
  int64_t milliseconds = 0;
  int64_t tickBase = 0;

  int64_t Now(const Song& song) const { return tickBase + song.TicksIn(milliseconds); }

  // Closes the running tempo segment (whole ticks, the fraction dropped) and takes the
  // new tempo, so song time does not jump. A tempo of 0 or above 2^31 - 1 is ignored;
  // answers whether it was taken.
  bool ChangeTempo(Song& song, uint32_t tempo) {
    if (tempo == 0 || tempo > static_cast<uint32_t>(INT32_MAX)) return false;
    if (!song.TimedByFrames()) {
      tickBase += song.TicksIn(milliseconds);
      milliseconds = 0;
    }
    song.tempo = static_cast<int32_t>(tempo);
    return true;
  }
};
