// Turns the bytes of a MIDI serial line into whole messages, as a sound module's input does:
// writes may split messages anywhere, channel messages may use running status, system
// exclusive runs up to F7, and real-time bytes may come between any two bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ce::synth {

// Receives each whole message the parser finds.
class MidiSink {
 public:
  virtual ~MidiSink() = default;
  // A channel message 0x80-0xEF; d2 is 0 for the one-data-byte kinds (0xCn, 0xDn).
  virtual void ChannelMessage(uint8_t status, uint8_t d1, uint8_t d2) = 0;
  // The bytes between F0 and F7, all of them data bytes.
  virtual void SystemExclusive(std::span<const uint8_t> body) = 0;
  // A real-time byte 0xF8-0xFF.
  virtual void RealTime(uint8_t byte) = 0;
};

class MidiStreamParser {
 public:
  // Longest system exclusive body kept; a longer message is dropped whole.
  static constexpr size_t kMaxSysExBody = 4096;

  MidiStreamParser();
  void Feed(std::span<const uint8_t> bytes, MidiSink& sink);

 private:
  void Status(uint8_t byte);
  void Data(uint8_t byte, MidiSink& sink);
  void SysExByte(uint8_t byte, MidiSink& sink);

  uint8_t status_ = 0;  // running status, or a system common message being read; 0 for none
  uint8_t needed_ = 0;  // data bytes the current status takes
  uint8_t have_ = 0;
  uint8_t data_[2] = {};
  bool inSysEx_ = false;
  bool sysExTooLong_ = false;
  std::vector<uint8_t> sysEx_;
};

}  // namespace ce::synth
