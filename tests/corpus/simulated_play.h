// Plays a player's prepared song on simulated time, without its thread: each pass is given
// the moment the sequencer asks to be woken, so whole songs run in a fraction of their length.
#pragma once
#include <algorithm>

#include "engine/player.h"

struct SimulatedRun {
  bool ended;          // every track met its end
  DWORD milliseconds;  // song time played
};

// Runs until the song ends, no track is left to play, or `budget` milliseconds have passed.
inline SimulatedRun PlaySimulated(Player& player, DWORD budget) {
  const Song& song = player.LoadedSong();
  const auto ended = [&] { return song.trackCount > 0 && song.endedTrackCount >= song.trackCount; };
  const auto anyActive = [&] {
    return std::any_of(song.tracks.begin(), song.tracks.end(), [](const Track& t) { return t.active; });
  };
  DWORD now = 0;
  player.SequencerStart(now);
  while (now < budget && !ended() && anyActive()) {
    now = std::min(player.SongSequencer().WakeTick(), budget);
    player.SongSequencer().Pass(now);
  }
  player.SequencerEnd();
  return {ended(), now};
}
