// Playback control: start, stop, pause and resume, and the sequencer thread's life.
#include "engine/player.h"

#include <ce/files.h>
#include <ce/messages.h>
#include <ce/power.h>
#include <ce/registry.h>
#include <ce/text.h>
#include <ce/threads.h>

#include <algorithm>

#include "playlist/playlist.h"
#include "shell/display_panel.h"
#include "shell/display_panel_band.h"
#include "shell/main_window.h"
#include "shell/settings_key.h"

namespace {

constexpr BYTE kControlChange = 0xB0;
constexpr BYTE kAllSoundOff = 120;
constexpr BYTE kResetAllControllers = 121;
constexpr BYTE kExpression = 11;
constexpr int64_t kDefaultMeterPeriod = 40;

}  // namespace

Player::Player(MainWindow& window, DisplayPanel& panel, const Playlist& playlist)
    : window_(window), panel_(panel), playlist_(playlist), wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

Player::~Player() {
  EndSequencer();
  CloseHandle(wake_);
}

void Player::SetCurrentPath(LPCWSTR path) {
  wcsncpy(currentPath_, path, kPathChars - 1);
  currentPath_[kPathChars - 1] = u'\0';
}

bool Player::StartPlayback() {
  if (!PrepareStart()) return false;
  StartSequencer();
  return true;
}

bool Player::PrepareStart() {
  EndSequencer();
  clock_ = TickClock();
  playing_ = 1;
  const SongNotices notices{
      [this](LPCWSTR title) {
        panel_.SetTitle(title);
        SetWindowTextW(window_.window, title);
      },
      [this](DWORD division) { panel_.ShowNumber(static_cast<int>(division), DisplayPanel::kTimebaseRow); }};
  if (!LoadSong(song_, currentPath_, playlist_, notices)) {
    MessageBoxW(window_.window, u"MIDIファイルが開けません", currentPath_, MB_ICONEXCLAMATION);
    return false;
  }
  RewindSong(song_);
  if (!port_.OpenPort()) {
    MessageBoxW(window_.window, u"デバイスをオープンできません", u"エラー", MB_ICONHAND);
    return false;
  }
  return true;
}

void Player::StopPlayback() {
  EndSequencer();
  AllSoundOff();
  ResetChannels();
  panel_.ClearTitleAndMeters();
  port_.ClosePort();
}

void Player::PausePlayback() {
  EndSequencer();
  AllSoundOff();
}

void Player::ResumePlayback() { StartSequencer(); }

void Player::AllSoundOff() {
  for (int channel = 0; channel < DisplayPanel::kChannels; ++channel) {
    port_.SendShortMessage(static_cast<BYTE>(kControlChange | channel), kAllSoundOff, 0);
  }
}

void Player::ResetChannels() {
  for (int channel = 0; channel < DisplayPanel::kChannels; ++channel) {
    const auto status = static_cast<BYTE>(kControlChange | channel);
    port_.SendShortMessage(status, kResetAllControllers, 0);
    port_.SendShortMessage(status, kExpression, 127);
  }
}

void Player::SetMasterVolume(BYTE volume) {
  masterVolume_ = std::min<BYTE>(volume, 127);
  volumeChanged_ = 1;
  SetEvent(wake_);
}

void Player::StartSequencer() {
  playing_ = 1;
  // The thread-start reads run here, before the thread exists, and the steps count from
  // their end: the settings reads cannot make the first events late, and a test's clock
  // cannot move between the start and the thread's first reading.
  PrepareSequencer();
  last_ = GetTickCount();
  thread_ = CreateThread(nullptr, 0, &Player::SequencerThread, this, 0, nullptr);
  if (thread_ != nullptr) SetThreadPriority(thread_, THREAD_PRIORITY_NORMAL);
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
}

void Player::PrepareSequencer() {
  LONG suspend = 0;
  SettingsKey().ReadDword(settings::kSuspend, suspend);
  suspend_ = suspend != 0;
  DWORD batteryTimeout = 0;
  SystemParametersInfoW(SPI_GETBATTERYIDLETIMEOUT, 0, &batteryTimeout, 0);
  idleThreshold_ = batteryTimeout != 0 ? 9990 : 0;
  PrepareTitle();
  ReadDisplaySettings();
  panel_.PrepareGlyphs();
  panel_.ShowDeviceKind(port_.DeviceName());
}

// The meter settings count only from a settings key that existed before this start.
void Player::ReadDisplaySettings() {
  showVolume_ = true;
  meterPeriod_ = kDefaultMeterPeriod;
  WCHAR keyClass[16] = {};
  wcscpy(keyClass, settings::kKeyClass);
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(settings::kRoot, settings::kKeyPath, 0, keyClass, 0, settings::kAccess, nullptr, &key,
                      &disposition) != ERROR_SUCCESS) {
    return;
  }
  RegCloseKey(key);
  if (disposition != REG_OPENED_EXISTING_KEY) return;
  SettingsKey settingsKey;
  LONG value = 0;
  if (settingsKey.ReadDword(settings::kShowVolume, value)) showVolume_ = value != 0;
  if (settingsKey.ReadDword(settings::kVolumeSpeed, value)) meterPeriod_ = kDefaultMeterPeriod - value;
}

void Player::SequencerEnd() {
  titleBand_.reset();
  panel_.ReleaseGlyphs();
}
