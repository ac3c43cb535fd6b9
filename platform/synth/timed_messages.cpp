#include "synth/timed_messages.h"

#include <utility>

namespace ce::synth {

void TimedMessages::ChannelMessage(uint8_t status, uint8_t d1, uint8_t d2) { Hold({{}, status, d1, d2, {}}); }

void TimedMessages::SystemExclusive(std::span<const uint8_t> body) {
  Hold({{}, 0xF0, 0, 0, std::vector<uint8_t>(body.begin(), body.end())});
}

void TimedMessages::RealTime(uint8_t byte) { Hold({{}, byte, 0, 0, {}}); }

// The stamp is read under the lock, so the messages held are in the order of their stamps and
// a renderer that read the clock before looking holds every message stamped before that.
void TimedMessages::Hold(Message message) {
  std::lock_guard lock(mutex_);
  if (messages_.size() >= kMostHeld) return;
  message.stamp = Clock::now();
  messages_.push_back(std::move(message));
}

std::optional<TimedMessages::Clock::time_point> TimedMessages::OldestStamp() {
  std::lock_guard lock(mutex_);
  if (messages_.empty()) return std::nullopt;
  return messages_.front().stamp;
}

void TimedMessages::PlayOldest(MidiSink& sink) {
  Message message;
  {
    std::lock_guard lock(mutex_);
    if (messages_.empty()) return;
    message = std::move(messages_.front());
    messages_.pop_front();
  }
  if (message.status == 0xF0) {
    sink.SystemExclusive(message.sysEx);
  } else if (message.status >= 0xF8) {
    sink.RealTime(message.status);
  } else {
    sink.ChannelMessage(message.status, message.d1, message.d2);
  }
}

}  // namespace ce::synth
