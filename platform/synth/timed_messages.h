// Messages stamped with the moment they were written, held until the renderer reaches that
// moment. Any thread may write; one thread renders.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "midi_stream.h"

namespace ce::synth {

class TimedMessages final : public MidiSink {
 public:
  using Clock = std::chrono::steady_clock;
  // Messages held at most; a renderer that stopped pulling loses what comes after.
  static constexpr size_t kMostHeld = 1 << 16;

  void ChannelMessage(uint8_t status, uint8_t d1, uint8_t d2) override;
  void SystemExclusive(std::span<const uint8_t> body) override;
  void RealTime(uint8_t byte) override;

  // When the oldest message held was written; none when nothing is held.
  std::optional<Clock::time_point> OldestStamp();
  // Hands the oldest message to sink and lets it go.
  void PlayOldest(MidiSink& sink);

 private:
  struct Message {
    Clock::time_point stamp;
    uint8_t status, d1, d2;      // status 0xF0 for a system exclusive
    std::vector<uint8_t> sysEx;  // its body
  };
  void Hold(Message message);

  std::mutex mutex_;
  std::deque<Message> messages_;
};

}  // namespace ce::synth
