// The sequencer's passes: one-millisecond steps that count the title's steps and let the
// meters fall, and send every event whose time has come.
#include <ce/power.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "engine/sequencer.h"
#include "ports/midi.h"

namespace {

constexpr int64_t kMaxWaitSteps = 50;
constexpr int64_t kTimeReportPeriod = 250;  // song milliseconds between elapsed-time reports
constexpr int32_t kLevelDivisor = midi::kMaxValue * midi::kMaxValue * midi::kMaxValue;

// Takes `count` bytes at the track's read position; empty when its data end first.
std::optional<std::span<const BYTE>> Take(Track& track, size_t count) {
  if (count > track.data.size() - track.position) return std::nullopt;
  const std::span<const BYTE> bytes(track.data.data() + track.position, count);
  track.position += count;
  return bytes;
}

std::optional<uint32_t> ReadQuantity(Track& track) { return ReadVariableQuantity(track.data, track.position); }

}  // namespace

Sequencer::Sequencer(PlayerOwner& owner, const PlayerPolicy& policy, SequencerSink& sink,
                     const std::atomic<int>& running)
    : channels_(owner.Channels()),
      feed_(owner.Feed()),
      policy_(policy),
      sink_(sink),
      running_(running),
      masterVolume_(std::min(policy.initialMasterVolume, midi::kMaxValue)) {}

void Sequencer::Rewind() {
  RewindSong(song_);
  clock_ = TickClock();
  songTime_ = 0;
  nextTimeReport_ = 0;
}

void Sequencer::Start(DWORD startTick, const PlaybackSettings& settings) {
  settings_ = settings;
  if (!policy_.suspendGuard) settings_.suspend = false;
  meterPeriod_ = settings_.volumeSpeed ? policy_.meterSpeedBase - *settings_.volumeSpeed : policy_.meterPeriodDefault;
  sending_ = true;
  startTick_ = startTick;
  last_ = startTick;
  plannedSteps_ = 0;
}

void Sequencer::SetMasterVolume(BYTE volume) {
  masterVolume_ = std::min(volume, midi::kMaxValue);
  volumeChanged_ = 1;
}

void Sequencer::Pass(DWORD now) {
  // Unsigned difference, so the counter's wrap is a step like any other.
  DWORD elapsed = now - last_;
  if (elapsed == 0) return;
  now_ = now;
  // A knob turned after the flag waits for the next run.
  if (running_ != 0 && volumeChanged_.exchange(0) != 0) SendMasterVolume();
  // A stall is counted from the planned wake (from the last pass when none was planned):
  // the sleep itself is not lateness.
  const DWORD planned = std::min(plannedSteps_, elapsed);
  if (elapsed - planned > kStallMilliseconds) elapsed = planned + kStallReplay;
  // A stop or pause takes effect at once: after its flag the steps only keep song time, so
  // that a resume goes on from the moment of the pause, and nothing is sent or ended.
  for (DWORD i = 0; i < elapsed; ++i) {
    if (running_ != 0) Step();
    KeepTime();
  }
  last_ = now;
  plannedSteps_ = 0;
  if (songTime_ >= nextTimeReport_) {
    feed_.ElapsedTime(static_cast<int32_t>(std::min<int64_t>(songTime_ / 10, INT32_MAX)));
    nextTimeReport_ = (songTime_ / kTimeReportPeriod + 1) * kTimeReportPeriod;
  }
}

void Sequencer::SendMasterVolume() {
  if (policy_.masterVolume == PlayerPolicy::MasterVolume::kRescaleChannelVolumes) {
    for (int channel = 0; channel < midi::kChannels; ++channel) {
      const int32_t volume = channels_.volume[channel];
      Send(midi::Status(midi::kControlChange, channel), midi::kVolume,
           ScaledVolume(volume < 0 ? midi::kDefaultVolume : volume));
    }
    return;
  }
  BYTE message[sizeof midi::kMasterVolumeMessage];
  std::copy(std::begin(midi::kMasterVolumeMessage), std::end(midi::kMasterVolumeMessage), message);
  message[midi::kMasterVolumeByte] = masterVolume_;
  Send({message, sizeof message});
}

void Sequencer::Send(const MessageRecord& message) {
  if (running_ == 0 || !sending_) return;
  sending_ = sink_.Send(now_, message);
}

void Sequencer::Send(BYTE status, BYTE data1, BYTE data2) {
  const BYTE message[3] = {status, data1, data2};
  Send({message, static_cast<DWORD>(1 + midi::DataBytes(status))});
}

// A volume controller's value under the master volume, for the policy that rescales them.
BYTE Sequencer::ScaledVolume(int32_t volume) const {
  return static_cast<BYTE>(std::clamp<int32_t>(volume + masterVolume_ - midi::kMaxValue, 0, midi::kMaxValue));
}

void Sequencer::Step() {
  if (idleCounter_ > settings_.idleThreshold) {
    if (settings_.suspend) SystemIdleTimerReset();
    idleCounter_ = 0;
  }
  ++idleCounter_;

  if (scrollCounter_ <= policy_.titleStepPeriod) {
    ++scrollCounter_;
  } else {
    feed_.TitleStep();
    scrollCounter_ = 0;
  }

  if (settings_.showVolume) {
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
    while (running_ != 0 && sending_ && track.active && track.nextEventTime <= nowTicks) HandleEvent(track);
  }
}

void Sequencer::KeepTime() {
  ++clock_.milliseconds;
  ++songTime_;
}

DWORD Sequencer::WakeTick() {
  plannedSteps_ = NextDueSteps();
  return last_ + plannedSteps_;
}

DWORD Sequencer::NextDueSteps() const {
  if (volumeChanged_ != 0) return 1;
  // Steps to run before the one that has something to do.
  int64_t steps = std::min<int64_t>(kMaxWaitSteps - 1, policy_.titleStepPeriod + 1 - scrollCounter_);
  const bool metersUp =
      std::any_of(channels_.level.begin(), channels_.level.end(), [](const auto& l) { return l > 0; });
  if (settings_.showVolume && metersUp) steps = std::min(steps, std::max<int64_t>(0, meterPeriod_ + 1 - decayCounter_));
  for (const Track& track : song_.tracks) {
    if (!track.active) continue;
    const auto reached = song_.MillisecondsToReach(track.nextEventTime - clock_.tickBase);
    if (reached) steps = std::min(steps, std::max<int64_t>(0, *reached - clock_.milliseconds));
  }
  return static_cast<DWORD>(steps) + 1;
}

void Sequencer::HandleEvent(Track& track) {
  if (track.position >= track.data.size()) return EndTrack(track);
  BYTE status = track.data[track.position];
  if (status >= midi::kStatusBit) {
    ++track.position;
  } else {
    status = track.runningStatus;
  }

  bool whole = true;
  if (midi::IsChannelStatus(status)) {
    whole = HandleChannelMessage(track, status);
  } else if (status == midi::kSystemExclusive) {
    whole = HandleSystemExclusive(track);
  } else if (status == midi::kEscape) {
    whole = HandleEscapedBytes(track);
  } else if (status == midi::kMeta) {
    whole = HandleMetaEvent(track);
  }
  if (!whole) return EndTrack(track);
  if (!track.active) return;  // its end-of-track event

  // Only channel messages carry a running status.
  if (midi::IsChannelStatus(status)) track.runningStatus = status;
  const auto delta = ReadQuantity(track);
  if (!delta) return EndTrack(track);
  track.nextEventTime += *delta;
}

bool Sequencer::HandleChannelMessage(Track& track, BYTE status) {
  const BYTE kind = midi::Kind(status);
  const int channel = midi::ChannelOf(status);
  const auto data = Take(track, midi::DataBytes(status));
  if (!data) return false;
  const BYTE data1 = (*data)[0];
  BYTE data2 = data->size() > 1 ? (*data)[1] : 0;
  if (kind == midi::kNoteOn) RaiseLevel(channel, data2, channels_.volume[channel], channels_.expression[channel]);
  if (kind == midi::kControlChange) {
    HandleControlChange(channel, data1, data2);
    if (data1 == midi::kVolume && policy_.masterVolume == PlayerPolicy::MasterVolume::kRescaleChannelVolumes) {
      data2 = ScaledVolume(data2);
    }
  }
  Send(status, data1, data2);
  return true;
}

void Sequencer::HandleControlChange(int channel, BYTE controller, BYTE value) {
  const bool raise = policy_.controllersAlwaysRaiseLevel || channels_.level[channel] != 0;
  switch (controller) {
    case midi::kVolume:
      channels_.volume[channel] = value;
      if (raise) RaiseLevel(channel, value, channels_.volume[channel], channels_.expression[channel]);
      feed_.ValueChanged(channel, ChannelReadout::kVolume);
      break;
    case midi::kPan:
      channels_.pan[channel] = value;
      feed_.ValueChanged(channel, ChannelReadout::kPan);
      break;
    case midi::kExpression:
      channels_.expression[channel] = value;
      if (raise) RaiseLevel(channel, value, channels_.volume[channel], channels_.expression[channel]);
      if (policy_.expressionReadout) feed_.ValueChanged(channel, ChannelReadout::kExpression);
      break;
    case midi::kReverb:
      channels_.reverb[channel] = value;
      feed_.ValueChanged(channel, ChannelReadout::kReverb);
      break;
    case midi::kChorus:
      channels_.chorus[channel] = value;
      feed_.ValueChanged(channel, ChannelReadout::kChorus);
      break;
    default:
      break;
  }
}

// 0xF0, a length, then the body; sent as 0xF0 and the body in one write.
bool Sequencer::HandleSystemExclusive(Track& track) {
  const auto length = ReadQuantity(track);
  if (!length) return false;
  const auto body = Take(track, *length);
  if (!body) return false;
  std::vector<BYTE> message;
  message.reserve(body->size() + 1);
  message.push_back(midi::kSystemExclusive);
  message.insert(message.end(), body->begin(), body->end());
  Send({message.data(), static_cast<DWORD>(message.size())});

  const bool generalMidiOn = body->size() == std::size(midi::kGeneralMidiOn) + 1 &&
                             std::equal(std::begin(midi::kGeneralMidiOn), std::end(midi::kGeneralMidiOn), body->begin());
  if (generalMidiOn && policy_.generalMidiResetsTables) {
    for (int channel = 0; channel < midi::kChannels; ++channel) {
      channels_.volume[channel] = midi::kDefaultVolume;
      channels_.expression[channel] = midi::kMaxValue;
      feed_.ValueChanged(channel, ChannelReadout::kVolume);
      feed_.ValueChanged(channel, ChannelReadout::kExpression);
    }
  }
  return true;
}

// 0xF7, a length, then bytes sent as they are in one write.
bool Sequencer::HandleEscapedBytes(Track& track) {
  const auto length = ReadQuantity(track);
  if (!length) return false;
  const auto bytes = Take(track, *length);
  if (!bytes) return false;
  if (!bytes->empty()) Send({bytes->data(), static_cast<DWORD>(bytes->size())});
  return true;
}

bool Sequencer::HandleMetaEvent(Track& track) {
  const auto type = Take(track, 1);
  if (!type) return false;
  const auto length = ReadQuantity(track);
  if (!length) return false;
  if ((*type)[0] == midi::kEndOfTrack) {
    EndTrack(track);
    return true;
  }
  const auto body = Take(track, *length);
  if (!body) return false;
  if ((*type)[0] == midi::kSetTempo) {
    uint64_t tempo = 0;
    for (BYTE b : *body) tempo = std::min<uint64_t>((tempo << 8) | b, UINT32_MAX);
    if (clock_.ChangeTempo(song_, static_cast<uint32_t>(tempo))) {
      feed_.Tempo(static_cast<int>(60.0 / (song_.tempo * 0.000001)));
    }
  }
  return true;
}

// Raises the channel's meter to velocity x volume x expression on a 0-50 scale; it only
// falls in the meter steps.
void Sequencer::RaiseLevel(int channel, int32_t velocity, int32_t volume, int32_t expression) {
  if (volume < 0 && policy_.unsetVolumeRaisesLevel) volume = midi::kDefaultVolume;
  int32_t level = 0;
  if (policy_.levelLaw == PlayerPolicy::LevelLaw::kStepwise) {
    level = velocity * ChannelTables::kMaxLevel / midi::kMaxValue;
    level = level * volume / midi::kMaxValue;
    level = level * expression / midi::kMaxValue;
  } else {
    level = velocity * volume * expression * ChannelTables::kMaxLevel / kLevelDivisor;
  }
  level = std::min(level, ChannelTables::kMaxLevel);
  if (channels_.level[channel] < level) channels_.level[channel] = level;
}

// Every meter above 0 drops one unit; the feed keeps the fall for the display, which draws
// the ones that moved.
void Sequencer::FallMeters() {
  MeterFall fall;
  for (int channel = 0; channel < midi::kChannels; ++channel) {
    auto& level = channels_.level[channel];
    if (level > 0) {
      --level;
      fall.fallen |= 1u << channel;
    }
    fall.levels[channel] = level;
  }
  fall.masterVolume = masterVolume_;
  if (fall.fallen != 0) feed_.Fall(fall);
}

void Sequencer::EndTrack(Track& track) {
  track.active = false;
  if (++song_.endedTrackCount == song_.trackCount) {
    sink_.SongEnded();
  }
}
