/*
 * Reads a track's events one at a time: the delta-time, the status (a running status stands in for
 * a missing one) and the body. Each event goes to the visitor, and the walk stops where the data
 * run out or stop making sense.
 */
#include "engine/track_events.h"

#include <algorithm>

#include "engine/song.h"
#include "ports/midi.h"

void ForEachTrackEvent(std::span<const BYTE> track, const std::function<bool(const TrackEvent&)>& visit) {
  size_t position = 0;
  int64_t tick = 0;
  BYTE running = 0;
  while (position < track.size()) {
    const auto delta = ReadVariableQuantity(track, position);
    if (!delta || position >= track.size()) return;
    tick += *delta;
    TrackEvent event;
    event.tick = tick;
    event.status = track[position++];
    size_t length = 0;
    // A meta or system exclusive event states its body length as a variable-length quantity and
    // leaves the running status as it was.
    if (event.status == midi::kMeta || event.status == midi::kSystemExclusive || event.status == midi::kEscape) {
      if (event.status == midi::kMeta) {
        if (position >= track.size()) return;
        event.type = track[position++];
      }
      const auto declared = ReadVariableQuantity(track, position);
      if (!declared) return;
      length = *declared;
    } else {
      if (midi::IsChannelStatus(event.status)) {
        running = event.status;
      } else if ((event.status & midi::kStatusBit) != 0 || running == 0) {
        return;
      } else {
        // For example, 0x40 0x7F after a 0x90 event is read again as 0x90 0x40 0x7F.
        --position;  // running status: the byte is the first data byte
        event.status = running;
      }
      length = midi::DataBytes(running);
    }
    const size_t available = track.size() - position;
    event.cut = length > available;
    event.body = track.subspan(position, std::min(length, available));
    // A cut body reaches past the data's end, so nothing after it can be read.
    if (!visit(event) || event.cut) return;
    position += length;
  }
}
