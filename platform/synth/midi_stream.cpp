#include "synth/midi_stream.h"

namespace ce::synth {
namespace {

// Data bytes taken by a channel or system common status.
uint8_t DataLength(uint8_t status) {
  if (status < 0xF0) {
    const uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
  }
  switch (status) {
    case 0xF1: return 1;  // time code quarter frame
    case 0xF2: return 2;  // song position
    case 0xF3: return 1;  // song select
    default: return 0;    // tune request, undefined F4/F5, stray F7
  }
}

}  // namespace

MidiStreamParser::MidiStreamParser() {
  sysEx_.reserve(kMaxSysExBody);  // no allocation while playing
}

void MidiStreamParser::Feed(std::span<const uint8_t> bytes, MidiSink& sink) {
  for (const uint8_t byte : bytes) {
    if (byte >= 0xF8) {
      sink.RealTime(byte);
    } else if (inSysEx_ && (byte < 0x80 || byte == 0xF7)) {
      SysExByte(byte, sink);
    } else if (byte >= 0x80) {
      Status(byte);  // also ends an unfinished system exclusive, which is dropped
    } else {
      Data(byte, sink);
    }
  }
}

void MidiStreamParser::Status(uint8_t byte) {
  inSysEx_ = byte == 0xF0;
  if (inSysEx_) {
    sysEx_.clear();
    sysExTooLong_ = false;
    status_ = 0;
    return;
  }
  // A channel status starts running status. A system common message ends it; its data bytes
  // are read and passed over.
  needed_ = DataLength(byte);
  have_ = 0;
  status_ = (byte < 0xF0 || needed_ > 0) ? byte : 0;
}

void MidiStreamParser::Data(uint8_t byte, MidiSink& sink) {
  if (status_ == 0) return;  // a data byte with no status to belong to
  data_[have_++] = byte;
  if (have_ < needed_) return;
  have_ = 0;
  if (status_ < 0xF0) {
    sink.ChannelMessage(status_, data_[0], needed_ == 2 ? data_[1] : 0);
  } else {
    status_ = 0;
  }
}

void MidiStreamParser::SysExByte(uint8_t byte, MidiSink& sink) {
  if (byte == 0xF7) {
    inSysEx_ = false;
    if (!sysExTooLong_) sink.SystemExclusive(sysEx_);
  } else if (sysEx_.size() < kMaxSysExBody) {
    sysEx_.push_back(byte);
  } else {
    sysExTooLong_ = true;
  }
}

}  // namespace ce::synth
