/*
 * Maps the published MediaState onto the values and names of MPRIS Player properties, with no bus
 * involved. Conversions go both ways for LoopStatus and Volume so that setters can validate input.
 * PositionAt extrapolates the playing position from a timestamp. ChangedPlayerProperties diffs two
 * states into the property names a PropertiesChanged signal must carry.
 */
#include "mpris/media_properties.h"

#include <cmath>

namespace mpris {

const char* PlaybackStatusName(Status status) {
  switch (status) {
    case Status::kPlaying:
      return "Playing";
    case Status::kPaused:
      return "Paused";
    case Status::kStopped:
      // kStopped leaves the switch, so it and any value outside the enum read "Stopped".
      break;
  }
  return "Stopped";
}

const char* LoopStatusName(bool repeat, bool loopSettable) {
  return repeat && loopSettable ? "Playlist" : "None";
}

std::optional<bool> RepeatFromLoopStatus(std::string_view loopStatus) {
  if (loopStatus == "None") return false;
  if (loopStatus == "Playlist") return true;
  return std::nullopt;
}

// 127 gives 1.0 and 64 gives about 0.504.
double VolumeFraction(int volume) { return static_cast<double>(volume) / 127.0; }

std::optional<int> VolumeFromFraction(double fraction) {
  // NaN is refused first, because every comparison with NaN is false and it would otherwise reach
  // lround.
  if (std::isnan(fraction)) return std::nullopt;
  if (fraction <= 0.0) return 0;
  if (fraction >= 1.0) return 127;
  // 0.5 gives 63.5, which lround rounds away from zero to 64.
  return static_cast<int>(std::lround(fraction * 127.0));
}

std::string TrackObjectPath(int track) {
  // The unsigned cast keeps any minus sign out of the object path; a negative track becomes its
  // wrapped unsigned value.
  return "/org/melodeck/track/" + std::to_string(static_cast<unsigned>(track));
}

int64_t PositionAt(const MediaState& state, std::chrono::steady_clock::time_point now) {
  int64_t position = state.positionUs;
  // Time moves the position only while playing and only forward from the stamp; a clock reading at
  // or before the stamp adds nothing.
  if (state.status == Status::kPlaying && now > state.stamp) {
    position += std::chrono::duration_cast<std::chrono::microseconds>(now - state.stamp).count();
  }
  // A length of 0 or less means unknown and sets no cap. For example, 5000000 µs published 2 s ago
  // while playing gives 7000000, and a length of 6000000 caps it there.
  if (state.lengthUs > 0 && position > state.lengthUs) position = state.lengthUs;
  return position < 0 ? 0 : position;
}

std::vector<const char*> ChangedPlayerProperties(const MediaState& before, const MediaState& after) {
  std::vector<const char*> names;
  if (before.status != after.status) names.push_back("PlaybackStatus");
  if (before.repeat != after.repeat) names.push_back("LoopStatus");
  if (before.shuffle != after.shuffle) names.push_back("Shuffle");
  if (before.volume != after.volume) names.push_back("Volume");
  // Every field the Metadata getter reads appears here, so a change to any of them announces
  // Metadata.
  if (before.title != after.title || before.path != after.path || before.track != after.track ||
      before.lengthUs != after.lengthUs) {
    names.push_back("Metadata");
  }
  // Both names are emitted because one listLoaded flag backs both getters.
  if (before.listLoaded != after.listLoaded) {
    names.push_back("CanGoNext");
    names.push_back("CanGoPrevious");
  }
  return names;
}

}  // namespace mpris
