/*
 * Walks every track's events to find the last tick reached and to gather its tempo events, then
 * turns that tick into microseconds. A song timed by frames uses the frame rate from its division
 * word. Any other song adds up tempo segments in tick order, starting at the default tempo.
 */
#include "engine/song_length.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/track_events.h"
#include "ports/midi.h"

namespace {

struct TempoChange {
  int64_t tick;
  uint32_t tempo;  // microseconds per quarter note
};

// a * b / c, held to int64_t's range.
int64_t Scaled(int64_t a, int64_t b, int64_t c) {
  // The 128-bit product cannot overflow; the result is capped at int64_t's maximum.
  const auto product = static_cast<__int128>(a) * b / c;
  return static_cast<int64_t>(std::min<__int128>(product, std::numeric_limits<int64_t>::max()));
}

}  // namespace

int64_t SongLengthMicroseconds(const Song& song) {
  int64_t endTick = 0;
  std::vector<TempoChange> tempos;
  for (const Track& track : song.tracks) {
    ForEachTrackEvent(track.data, [&](const TrackEvent& event) {
      // The tick is taken before the checks below, so an end-of-track event's own delta-time still
      // counts toward the length.
      endTick = std::max(endTick, event.tick);
      if (event.status != midi::kMeta || event.cut) return true;
      // Answering false ends this track's walk, so bytes after its end-of-track event add no
      // ticks.
      if (event.type == midi::kEndOfTrack) return false;
      if (event.type == midi::kSetTempo) {
        // The sequencer's reading: big-endian, held to 32 bits; 0 and values above
        // 2^31 - 1 are ignored.
        uint64_t tempo = 0;
        for (const BYTE b : event.body) tempo = std::min<uint64_t>((tempo << 8) | b, UINT32_MAX);
        if (tempo != 0 && tempo <= static_cast<uint64_t>(INT32_MAX)) {
          tempos.push_back({event.tick, static_cast<uint32_t>(tempo)});
        }
      }
      return true;
    });
  }
  if (song.TimedByFrames()) {
    // Frames per second (29 stands for 29.97) times ticks per frame, in hundredths.
    const int frames = -static_cast<int8_t>(song.division >> 8);
    const int64_t hundredths = (frames == 29 ? 2997 : frames * 100) * static_cast<int64_t>(song.division & 0xFF);
    // For example, division 0xE728 gives 25 frames per second times 40 ticks: hundredths = 100000,
    // and 1000 ticks give 1000 * 10^8 / 10^5 = 1,000,000 µs.
    return hundredths > 0 ? Scaled(endTick, 100000000, hundredths) : 0;
  }
  if (song.division == 0) return 0;
  // A stable sort keeps changes at the same tick in track order, so the last one read there sets
  // the tempo.
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  int64_t length = 0;
  int64_t tick = 0;
  int64_t tempo = Song::kDefaultTempo;
  for (const TempoChange& change : tempos) {
    if (change.tick >= endTick) break;
    // For example, 960 ticks at 500000 µs per quarter note and division 480 give 1,000,000 µs.
    length += Scaled(change.tick - tick, tempo, song.division);
    tick = change.tick;
    tempo = change.tempo;
  }
  return length + Scaled(endTick - tick, tempo, song.division);
}
