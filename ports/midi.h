// MIDI facts that the engine and the ports share: status kinds, controller numbers, the
// length of a channel message and the system messages the player sends or recognises.
#pragma once
#include <cstddef>

#include <ce/types.h>

namespace midi {

inline constexpr int kChannels = 16;
inline constexpr BYTE kMaxValue = 127;

// Status bytes: the upper four bits of a channel status are its kind, the lower four its
// channel.
inline constexpr BYTE kStatusBit = 0x80;
inline constexpr BYTE kKindMask = 0xF0;
inline constexpr BYTE kChannelMask = 0x0F;
inline constexpr BYTE kNoteOff = 0x80;
inline constexpr BYTE kNoteOn = 0x90;
inline constexpr BYTE kKeyPressure = 0xA0;
inline constexpr BYTE kControlChange = 0xB0;
inline constexpr BYTE kProgramChange = 0xC0;
inline constexpr BYTE kChannelPressure = 0xD0;
inline constexpr BYTE kPitchBend = 0xE0;
inline constexpr BYTE kSystemExclusive = 0xF0;
inline constexpr BYTE kEscape = 0xF7;  // in a file: bytes sent as they are
inline constexpr BYTE kMeta = 0xFF;    // in a file: a meta event

inline constexpr BYTE Kind(BYTE status) { return status & kKindMask; }
inline constexpr int ChannelOf(BYTE status) { return status & kChannelMask; }
inline constexpr BYTE Status(BYTE kind, int channel) { return static_cast<BYTE>(kind | (channel & kChannelMask)); }
inline constexpr bool IsChannelStatus(BYTE status) { return status >= kStatusBit && status < kSystemExclusive; }
// Data bytes after a channel status: program change and channel pressure carry one.
inline constexpr size_t DataBytes(BYTE status) {
  return Kind(status) == kProgramChange || Kind(status) == kChannelPressure ? 1 : 2;
}

// Controller numbers.
inline constexpr BYTE kVolume = 7;
inline constexpr BYTE kPan = 10;
inline constexpr BYTE kExpression = 11;
inline constexpr BYTE kReverb = 91;
inline constexpr BYTE kChorus = 93;
inline constexpr BYTE kAllSoundOff = 120;
inline constexpr BYTE kResetAllControllers = 121;
// A channel's volume before any volume controller, by General MIDI.
inline constexpr BYTE kDefaultVolume = 100;

// Meta event types.
inline constexpr BYTE kText = 0x01;
inline constexpr BYTE kTrackName = 0x03;
inline constexpr BYTE kMarker = 0x06;
inline constexpr BYTE kEndOfTrack = 0x2F;
inline constexpr BYTE kSetTempo = 0x51;

// The universal real-time master volume, all devices, least significant byte 0; the most
// significant byte goes at kMasterVolumeByte.
inline constexpr BYTE kMasterVolumeMessage[] = {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x00, 0xF7};
inline constexpr size_t kMasterVolumeByte = 6;
// The body of General MIDI System On after 0xF0 (its closing 0xF7 follows).
inline constexpr BYTE kGeneralMidiOn[] = {0x7E, 0x7F, 0x09, 0x01};

}  // namespace midi
