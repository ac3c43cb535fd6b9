// What the sequencer has for the display since the display last looked. The sequencer
// thread counts the title's steps and the meters' falls (with every meter's level as it
// stood after each fall), marks the channel values it changed and keeps the latest tempo
// and elapsed time; the display takes them on its window's thread, at its own pace (a
// timer), and draws every step it has not drawn yet, in order. The pictures are those the
// steps made, shown later by at most one period of the display's timer; nothing draws on
// the sequencer thread.
//
// One writer (the sequencer) and one reader (the display); each side holds the lock only
// to copy a few values.
#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "ports/midi.h"

// What a channel readout shows.
enum class ChannelReadout { kVolume, kPan, kReverb, kChorus, kExpression };
inline constexpr int kChannelReadouts = 5;

// One fall of the meters.
struct MeterFall {
  uint32_t fallen = 0;                            // bit n: channel n dropped one unit
  std::array<int32_t, midi::kChannels> levels{};  // every meter after the fall, 0-50
  int32_t masterVolume = 0;                       // 0-127, at the fall
};

class DisplayFeed {
 public:
  // Falls kept for a display that has not looked: eight seconds of them or more at either
  // player's pace. A display that looks less often draws only the latest.
  static constexpr size_t kKeptFalls = 256;

  // Sequencer thread.
  void TitleStep();
  void Fall(const MeterFall& fall);
  void ValueChanged(int channel, ChannelReadout readout);
  void Tempo(int beatsPerMinute);
  void ElapsedTime(int32_t hundredths);

  // What came since the last Take.
  struct News {
    uint32_t titleSteps = 0;
    std::vector<MeterFall> falls;  // oldest first
    // For each readout, bit n: channel n's value changed (the channel tables hold it).
    std::array<uint32_t, kChannelReadouts> changed{};
    std::optional<int> tempo;            // beats per minute
    std::optional<int32_t> elapsedTime;  // hundredths of a second
  };
  // The display's thread.
  News Take();

 private:
  std::mutex lock_;
  News news_;  // its falls wait in the ring below
  std::array<MeterFall, kKeptFalls> falls_;
  size_t firstFall_ = 0;
  size_t fallCount_ = 0;
};
