// Playback control: start, stop, pause and resume, and the sequencer thread's life.
#include "engine/player.h"

#include <ce/files.h>
#include <ce/text.h>
#include <ce/threads.h>

#include "playlist/playlist.h"
#include "ports/midi.h"

namespace {

Unexpected<StartError> StartFailed(StartFailure failure, std::optional<PortError> port = std::nullopt,
                                   DWORD code = ERROR_SUCCESS) {
  return Unexpected<StartError>(StartError{failure, port, code});
}

}  // namespace

void ChannelTables::Reset() {
  for (int channel = 0; channel < midi::kChannels; ++channel) {
    level[channel] = 0;
    volume[channel] = -1;
    pan[channel] = -1;
    reverb[channel] = -1;
    chorus[channel] = -1;
    expression[channel] = midi::kMaxValue;
  }
}

ChannelTables::Values& ChannelTables::Of(ChannelReadout readout) {
  Values* const values[kChannelReadouts] = {&volume, &pan, &reverb, &chorus, &expression};
  return *values[static_cast<size_t>(readout)];
}

Player::Player(PlayerOwner& owner, const Playlist& playlist, const PlayerPolicy& policy)
    : owner_(owner),
      channels_(owner.Channels()),
      playlist_(playlist),
      policy_(policy),
      wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      sequencer_(owner, policy_, *this, playing_) {}

Player::~Player() {
  Close();
  CloseHandle(wake_);
}

void Player::SetCurrentPath(LPCWSTR path) {
  wcsncpy(currentPath_, path, kPathChars - 1);
  currentPath_[kPathChars - 1] = u'\0';
}

Expected<void, StartError> Player::StartPlayback() {
  Expected<void, StartError> result = PrepareStart();
  // Song time counts from the end of the set-up (the load, the port's opening): the first
  // event leaves once the port is open and every later one keeps its spacing from it.
  if (result && !StartSequencer(GetTickCount())) {
    result = StartFailed(StartFailure::kThreadNotCreated, std::nullopt, GetLastError());
    // Nothing of the start stays: no thread, a silent and closed port.
    StopPlayback();
  }
  return result;
}

Expected<void, StartError> Player::PrepareStart() {
  if (closed_) return StartFailed(StartFailure::kClosed);
  EndSequencer();
  songEnded_ = false;
  portFailed_ = false;
  playing_ = 1;
  channels_.Reset();
  const SongNotices notices{[this](LPCWSTR title) { owner_.ShowTitle(title); },
                            [this](DWORD division) { owner_.ShowTimebase(division); }};
  // A list entry's title starts with its 1-based position in the list.
  WCHAR titlePrefix[16] = {};
  if (playlist_.IsActive()) wsprintfW(titlePrefix, u"%d.", playlist_.CurrentPosition() + 1);
  if (!LoadSong(sequencer_.LoadedSong(), currentPath_, titlePrefix, notices)) {
    return StartFailed(StartFailure::kSongNotLoaded);
  }
  settings_ = owner_.Settings();
  sequencer_.Rewind();
  // A name that is not stored at all opens as null: the policy's fallback decides.
  const Expected<void, PortError> opened =
      port_.OpenPort(settings_.deviceNameStored ? settings_.deviceName.c_str() : nullptr,
                     [this](PortNotice notice) { owner_.ShowPortNotice(notice); }, policy_.portFallback);
  if (!opened && policy_.failedPortStopsStart) return StartFailed(StartFailure::kPortNotOpened, opened.error());
  return {};
}

void Player::StopPlayback() {
  EndSequencer();
  songEnded_ = false;
  portFailed_ = false;
  AllSoundOff();
  ResetChannels();
  for (auto& level : channels_.level) level = 0;
  owner_.PlaybackStopped();
  port_.ClosePort();
}

void Player::PausePlayback() {
  EndSequencer();
  AllSoundOff();
  owner_.PlaybackPaused();
}

bool Player::ResumePlayback() {
  if (closed_) return false;
  settings_ = owner_.Settings();
  return StartSequencer(GetTickCount());
}

void Player::Close() {
  StopPlayback();
  closed_ = true;
}

bool Player::TakeSongEnd() { return !closed_ && songEnded_.exchange(false); }

std::optional<PortError> Player::TakePortFailure() {
  if (!portFailed_.exchange(false)) return std::nullopt;
  return portFailure_;
}

void Player::AllSoundOff() {
  for (int channel = 0; channel < midi::kChannels; ++channel) {
    port_.SendShortMessage(midi::Status(midi::kControlChange, channel), midi::kAllSoundOff, 0);
  }
}

void Player::ResetChannels() {
  for (int channel = 0; channel < midi::kChannels; ++channel) {
    const BYTE status = midi::Status(midi::kControlChange, channel);
    port_.SendShortMessage(status, midi::kResetAllControllers, 0);
    port_.SendShortMessage(status, midi::kExpression, midi::kMaxValue);
  }
}

void Player::SetMasterVolume(BYTE volume) {
  sequencer_.SetMasterVolume(volume);
  SetEvent(wake_);
}

bool Player::StartSequencer(DWORD started) {
  playing_ = 1;
  portFailed_ = false;
  // The run begins here, before the thread exists, so a test's clock cannot move between
  // the start and the thread's first reading.
  SequencerStart(started);
  thread_ = CreateThread(nullptr, 0, &Player::SequencerThread, this, 0, nullptr);
  if (thread_ == nullptr) {
    playing_ = 0;
    SequencerEnd();
    return false;
  }
  SetThreadPriority(thread_, THREAD_PRIORITY_NORMAL);
  return true;
}

void Player::EndSequencer() {
  playing_ = 0;
  if (thread_ == nullptr) return;
  SetEvent(wake_);
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
  SequencerEnd();
}

DWORD Player::SequencerThread(LPVOID parameter) {
  Player& player = *static_cast<Player*>(parameter);
  Sequencer& sequencer = player.sequencer_;
  for (;;) {
    // Each pass runs the steps up to now, so song time is current when a stop or pause
    // ends the loop.
    sequencer.Pass(GetTickCount());
    if (player.playing_ == 0) break;
    // Timed waits end when the counter reaches the deadline; stop, pause and the volume
    // knob end them early.
    const auto wait = static_cast<int32_t>(sequencer.WakeTick() - GetTickCount());
    if (wait > 0) WaitForSingleObject(player.wake_, static_cast<DWORD>(wait));
  }
  return 0;
}

void Player::SequencerStart(DWORD startTick) {
  sequencer_.Start(startTick, settings_);
  owner_.SequencerStarting(port_.DeviceName());
}

bool Player::Send(DWORD /*now*/, const MessageRecord& message) {
  const Expected<void, PortError> sent = port_.SendMessageBytes(message);
  if (sent) return true;
  portFailure_ = sent.error();
  playing_ = 0;
  portFailed_ = true;
  owner_.PortFailed();
  return false;
}

void Player::SongEnded() {
  songEnded_ = true;
  owner_.SongEnded();
}
