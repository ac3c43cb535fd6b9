// A walk over the events of one track's data, as the file holds them: for the readers that
// look at a whole song without playing it (its texts, its length).
#pragma once
#include <cstdint>
#include <functional>
#include <span>

#include <ce/types.h>

struct TrackEvent {
  int64_t tick = 0;  // from the track's start: the sum of the delta-times read
  BYTE status = 0;   // 0xFF meta, 0xF0 or 0xF7 system exclusive, else the channel status
  BYTE type = 0;     // a meta event's type; 0 for the others
  std::span<const BYTE> body;  // a channel message's data, or the body after the length
  bool cut = false;            // the data end inside the body
};

// Calls `visit` for each event in order while it answers true. The walk stops after a cut
// event and where the data stop making sense (a data byte without a running status).
void ForEachTrackEvent(std::span<const BYTE> track, const std::function<bool(const TrackEvent&)>& visit);
