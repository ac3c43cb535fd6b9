// How the published state reads as the player's MPRIS properties, apart from the bus.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mpris/media_server.h"

namespace mpris {

const char* PlaybackStatusName(Status status);
// "Playlist" while repeat is on, where the player lets it be set; "None" otherwise.
const char* LoopStatusName(bool repeat, bool loopSettable);
// Repeat on or off for a LoopStatus that may be set: "None" and "Playlist"; nothing else.
std::optional<bool> RepeatFromLoopStatus(std::string_view loopStatus);

// Volume 0.0-1.0 for the master volume 0-127, and back (rounded, held to the range).
double VolumeFraction(int volume);
std::optional<int> VolumeFromFraction(double fraction);

// mpris:trackid: an object path that changes with each song.
std::string TrackObjectPath(int track);

// Elapsed song time at `now`: the published position, running on from its stamp while
// playing, never past the song's length.
int64_t PositionAt(const MediaState& state, std::chrono::steady_clock::time_point now);

// The Player interface's properties whose values differ between two states.
std::vector<const char*> ChangedPlayerProperties(const MediaState& before, const MediaState& after);

}  // namespace mpris
