// The sequencer's passes: one-millisecond steps that scroll the title, let the meters
// fall and send every event whose time has come.
#include <ce/messages.h>
#include <ce/power.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "engine/player.h"
#include "shell/display_panel.h"
#include "shell/main_window.h"

namespace {

// After a gap longer than kStallMilliseconds only kStallReplay steps are played: the song
// is not caught up.
constexpr DWORD kStallMilliseconds = 100;
constexpr DWORD kStallReplay = 10;
constexpr int64_t kMaxWaitSteps = 50;
constexpr int32_t kTitleStepPeriod = 50;   // the title moves when the counter passes this
constexpr int32_t kLevelDivisor = 127 * 127 * 127;
constexpr BYTE kMasterVolumeMessage[] = {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x00, 0xF7};
constexpr size_t kMasterVolumeByte = 6;
constexpr BYTE kGeneralMidiOn[] = {0x7E, 0x7F, 0x09, 0x01};
constexpr BYTE kEndOfTrack = 0x2F;
constexpr BYTE kSetTempo = 0x51;

// Takes `count` bytes at the track's read position; empty when its data end first.
std::optional<std::span<const BYTE>> Take(Track& track, size_t count) {
  if (count > track.data.size() - track.position) return std::nullopt;
  const std::span<const BYTE> bytes(track.data.data() + track.position, count);
  track.position += count;
  return bytes;
}

std::optional<uint32_t> ReadQuantity(Track& track) { return ReadVariableQuantity(track.data, track.position); }

}  // namespace

void Player::SequencerPass(DWORD now) {
  // Unsigned difference, so the counter's wrap is a step like any other.
  DWORD elapsed = now - last_;
  if (elapsed == 0) return;
  if (volumeChanged_.exchange(0) != 0) {
    BYTE message[sizeof kMasterVolumeMessage];
    std::copy(std::begin(kMasterVolumeMessage), std::end(kMasterVolumeMessage), message);
    message[kMasterVolumeByte] = masterVolume_;
    port_.SendMessageBytes({message, sizeof message});
  }
  if (elapsed > kStallMilliseconds) elapsed = kStallReplay;
  for (DWORD i = 0; i < elapsed; ++i) Step();
  last_ = now;
}

void Player::Step() {
  if (idleCounter_ > idleThreshold_) {
    if (suspend_) SystemIdleTimerReset();
    idleCounter_ = 0;
  }
  ++idleCounter_;

  if (scrollCounter_ <= kTitleStepPeriod) {
    ++scrollCounter_;
  } else {
    MoveTitle();
    scrollCounter_ = 0;
  }

  if (showVolume_) {
    if (decayCounter_ > meterPeriod_) {
      FallMeters();
      decayCounter_ = 0;
    } else {
      ++decayCounter_;
    }
  }

  // An event that changes the tempo leaves this step's song time as it is.
  const int64_t nowTicks = clock_.Now(song_);
  for (Track& track : song_.tracks) {
    while (track.active && track.nextEventTime <= nowTicks) HandleEvent(track);
  }
  ++clock_.milliseconds;
}

DWORD Player::WakeTick() const {
  if (volumeChanged_ != 0) return last_ + 1;
  // Steps to run before the one that has something to do.
  int64_t steps = std::min<int64_t>(kMaxWaitSteps - 1, kTitleStepPeriod + 1 - scrollCounter_);
  const bool metersUp = std::any_of(panel_.level.begin(), panel_.level.end(), [](const auto& l) { return l > 0; });
  if (showVolume_ && metersUp) steps = std::min(steps, std::max<int64_t>(0, meterPeriod_ + 1 - decayCounter_));
  for (const Track& track : song_.tracks) {
    if (!track.active) continue;
    const auto reached = song_.MillisecondsToReach(track.nextEventTime - clock_.tickBase);
    if (reached) steps = std::min(steps, std::max<int64_t>(0, *reached - clock_.milliseconds));
  }
  return last_ + static_cast<DWORD>(steps) + 1;
}

void Player::HandleEvent(Track& track) {
  if (track.position >= track.data.size()) return EndTrack(track);
  BYTE status = track.data[track.position];
  if (status >= 0x80) {
    ++track.position;
  } else {
    status = track.runningStatus;
  }

  bool whole = true;
  if (status >= 0x80 && status < 0xF0) {
    whole = HandleChannelMessage(track, status);
  } else if (status == 0xF0) {
    whole = HandleSystemExclusive(track);
  } else if (status == 0xF7) {
    whole = HandleEscapedBytes(track);
  } else if (status == 0xFF) {
    whole = HandleMetaEvent(track);
  }
  if (!whole) return EndTrack(track);
  if (!track.active) return;  // its end-of-track event

  // Only channel messages carry a running status.
  if (status < 0xF0) track.runningStatus = status;
  const auto delta = ReadQuantity(track);
  if (!delta) return EndTrack(track);
  track.nextEventTime += *delta;
}

bool Player::HandleChannelMessage(Track& track, BYTE status) {
  const BYTE kind = status & 0xF0;
  const int channel = status & 0x0F;
  const auto data = Take(track, kind == 0xC0 || kind == 0xD0 ? 1 : 2);
  if (!data) return false;
  const BYTE data1 = (*data)[0];
  const BYTE data2 = data->size() > 1 ? (*data)[1] : 0;
  if (kind == 0x90) RaiseLevel(channel, data2, panel_.volume[channel], panel_.expression[channel]);
  if (kind == 0xB0) HandleControlChange(channel, data1, data2);
  port_.SendShortMessage(status, data1, data2);
  return true;
}

void Player::HandleControlChange(int channel, BYTE controller, BYTE value) {
  switch (controller) {
    case 7:
      panel_.volume[channel] = value;
      if (panel_.level[channel] != 0) RaiseLevel(channel, value, panel_.volume[channel], panel_.expression[channel]);
      panel_.ShowChannelValue(channel, value, DisplayPanel::kVolume);
      break;
    case 10:
      panel_.pan[channel] = value;
      panel_.ShowChannelValue(channel, value, DisplayPanel::kPan);
      break;
    case 11:
      panel_.expression[channel] = value;
      if (panel_.level[channel] != 0) RaiseLevel(channel, value, panel_.volume[channel], panel_.expression[channel]);
      panel_.ShowChannelValue(channel, value, DisplayPanel::kExpression);
      break;
    case 91:
      panel_.reverb[channel] = value;
      panel_.ShowChannelValue(channel, value, DisplayPanel::kReverb);
      break;
    case 93:
      panel_.chorus[channel] = value;
      panel_.ShowChannelValue(channel, value, DisplayPanel::kChorus);
      break;
    default:
      break;
  }
}

// 0xF0, a length, then the body; sent as 0xF0 and the body in one write.
bool Player::HandleSystemExclusive(Track& track) {
  const auto length = ReadQuantity(track);
  if (!length) return false;
  const auto body = Take(track, *length);
  if (!body) return false;
  std::vector<BYTE> message;
  message.reserve(body->size() + 1);
  message.push_back(0xF0);
  message.insert(message.end(), body->begin(), body->end());
  port_.SendMessageBytes({message.data(), static_cast<DWORD>(message.size())});

  if (body->size() == 5 && std::equal(std::begin(kGeneralMidiOn), std::end(kGeneralMidiOn), body->begin())) {
    for (int channel = 0; channel < DisplayPanel::kChannels; ++channel) {
      panel_.volume[channel] = 100;
      panel_.expression[channel] = 127;
      panel_.ShowChannelValue(channel, 100, DisplayPanel::kVolume);
      panel_.ShowChannelValue(channel, 127, DisplayPanel::kExpression);
    }
  }
  return true;
}

// 0xF7, a length, then bytes sent as they are in one write.
bool Player::HandleEscapedBytes(Track& track) {
  const auto length = ReadQuantity(track);
  if (!length) return false;
  const auto bytes = Take(track, *length);
  if (!bytes) return false;
  if (!bytes->empty()) port_.SendMessageBytes({bytes->data(), static_cast<DWORD>(bytes->size())});
  return true;
}

bool Player::HandleMetaEvent(Track& track) {
  const auto type = Take(track, 1);
  if (!type) return false;
  const auto length = ReadQuantity(track);
  if (!length) return false;
  if ((*type)[0] == kEndOfTrack) {
    EndTrack(track);
    return true;
  }
  const auto body = Take(track, *length);
  if (!body) return false;
  if ((*type)[0] == kSetTempo) {
    uint64_t tempo = 0;
    for (BYTE b : *body) tempo = std::min<uint64_t>((tempo << 8) | b, UINT32_MAX);
    if (clock_.ChangeTempo(song_, static_cast<uint32_t>(tempo))) {
      panel_.ShowNumber(static_cast<int>(60.0 / (song_.tempo * 0.000001)), DisplayPanel::kTempoRow);
    }
  }
  return true;
}

// Raises the channel's meter to velocity x volume x expression on a 0-50 scale; it only
// falls in the meter steps.
void Player::RaiseLevel(int channel, int32_t velocity, int32_t volume, int32_t expression) {
  const int32_t level = std::min(velocity * volume * expression * DisplayPanel::kMaxLevel / kLevelDivisor,
                                 DisplayPanel::kMaxLevel);
  if (panel_.level[channel] < level) panel_.level[channel] = level;
}

void Player::EndTrack(Track& track) {
  track.active = false;
  if (++song_.endedTrackCount == song_.trackCount) {
    PostMessageW(window_.window, WM_COMMAND, kSongEndCommand, 0);
  }
}
