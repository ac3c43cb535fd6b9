// Playback control: start, stop, pause and resume, and the sequencer thread's life.
#include "engine/player.h"

#include <ce/files.h>
#include <ce/power.h>
#include <ce/text.h>
#include <ce/threads.h>

#include <algorithm>

#include "playlist/playlist.h"
#include "ports/midi.h"
#include "settings/settings.h"

ChannelTables::ChannelTables() {
  for (int channel = 0; channel < midi::kChannels; ++channel) {
    level[channel] = 0;
    volume[channel] = -1;
    pan[channel] = -1;
    reverb[channel] = -1;
    chorus[channel] = -1;
    expression[channel] = midi::kMaxValue;
  }
}

Player::Player(PlayerOwner& owner, const Playlist& playlist, const PlayerPolicy& policy)
    : owner_(owner),
      channels_(owner.Channels()),
      playlist_(playlist),
      policy_(policy),
      masterVolume_(std::min(policy.initialMasterVolume, midi::kMaxValue)),
      wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

Player::~Player() {
  Close();
  CloseHandle(wake_);
}

void Player::SetCurrentPath(LPCWSTR path) {
  wcsncpy(currentPath_, path, kPathChars - 1);
  currentPath_[kPathChars - 1] = u'\0';
}

StartResult Player::StartPlayback() {
  // Song time counts from this call, so a short set-up (the load, the port's opening) delays
  // only the events due while it ran, which then go out at once. A set-up longer than a stall
  // (a port slow to open: the sound module settling its stream, a card starting) delays the
  // whole song instead, so that its first events keep their spacing.
  const DWORD called = GetTickCount();
  StartResult result = PrepareStart();
  const DWORD opened = GetTickCount();
  const DWORD started = opened - called > kStallMilliseconds ? opened : called;
  if (result && !StartSequencer(started)) {
    // Nothing of the start stays: no thread, a silent and closed port.
    StopPlayback();
    result.failure = StartFailure::kThreadNotCreated;
  }
  return result;
}

StartResult Player::PrepareStart() {
  if (closed_) return {StartFailure::kClosed};
  EndSequencer();
  songEnded_ = false;
  clock_ = TickClock();
  songTime_ = 0;
  nextTimeReport_ = 0;
  playing_ = 1;
  const SongNotices notices{[this](LPCWSTR title) { owner_.ShowTitle(title); },
                            [this](DWORD division) { owner_.ShowTimebase(division); }};
  if (!LoadSong(song_, currentPath_, playlist_, notices)) return {StartFailure::kSongNotLoaded};
  RewindSong(song_);
  if (!port_.OpenPort([this](PortNotice notice) { owner_.ShowPortNotice(notice); }, policy_.portFallback)) {
    if (policy_.failedPortStopsStart) return {StartFailure::kPortNotOpened};
    return {StartFailure::kNone, false};
  }
  return {};
}

void Player::StopPlayback() {
  EndSequencer();
  songEnded_ = false;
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

bool Player::ResumePlayback() { return !closed_ && StartSequencer(GetTickCount()); }

void Player::Close() {
  StopPlayback();
  closed_ = true;
}

bool Player::TakeSongEnd() { return !closed_ && songEnded_.exchange(false); }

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
  masterVolume_ = std::min(volume, midi::kMaxValue);
  volumeChanged_ = 1;
  SetEvent(wake_);
}

bool Player::StartSequencer(DWORD started) {
  playing_ = 1;
  // The thread-start reads run here, before the thread exists, so a test's clock cannot
  // move between the start and the thread's first reading; the first pass runs the steps
  // they took.
  PrepareSequencer();
  last_ = started;
  plannedSteps_ = 0;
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
}

DWORD Player::SequencerThread(LPVOID parameter) {
  Player& player = *static_cast<Player*>(parameter);
  for (;;) {
    // Each pass runs the steps up to now, so song time is current when a stop or pause
    // ends the loop.
    player.SequencerPass(GetTickCount());
    if (player.playing_ == 0) break;
    // Timed waits end when the counter reaches the deadline; stop, pause and the volume
    // knob end them early.
    const auto wait = static_cast<int32_t>(player.WakeTick() - GetTickCount());
    if (wait > 0) WaitForSingleObject(player.wake_, static_cast<DWORD>(wait));
  }
  player.SequencerEnd();
  return 0;
}

void Player::SequencerStart(DWORD startTick) {
  PrepareSequencer();
  last_ = startTick;
  plannedSteps_ = 0;
}

void Player::PrepareSequencer() {
  const settings::Loaded stored = settings::Load(settings::Access::kCreate);
  suspend_ = policy_.suspendGuard && stored.record.suspend.value_or(0) != 0;
  DWORD batteryTimeout = 0;
  SystemParametersInfoW(SPI_GETBATTERYIDLETIMEOUT, 0, &batteryTimeout, 0);
  idleThreshold_ = batteryTimeout != 0 ? 9990 : 0;
  ReadDisplaySettings(stored);
  owner_.SequencerStarting(port_.DeviceName());
}

// The meter settings count only from a settings key that existed before this start.
void Player::ReadDisplaySettings(const settings::Loaded& stored) {
  showVolume_ = true;
  meterPeriod_ = policy_.meterPeriodDefault;
  if (!stored.opened || stored.createdNow) return;
  if (stored.record.showVolume) showVolume_ = *stored.record.showVolume != 0;
  if (stored.record.volumeSpeed) meterPeriod_ = policy_.meterSpeedBase - *stored.record.volumeSpeed;
}

void Player::SequencerEnd() { owner_.SequencerEnding(); }
