/*
 * Adapts the shared engine to the compact window. The policy sets how master volume, General MIDI
 * resets, a port that does not open, and the title and meter cadence behave. Each owner callback
 * goes to the status display or to the window given to Attach. The display timer runs only between
 * a sequencer's start and end, and only once a window is attached.
 */
#include "lite/compact_player.h"

#include <ce/messages.h>
#include <ce/windows.h>

#include "players/player_boxes.h"

namespace lite {

PlayerPolicy CompactPlayer::Policy() {
  PlayerPolicy policy;
  policy.masterVolume = PlayerPolicy::MasterVolume::kRescaleChannelVolumes;
  policy.initialMasterVolume = 127;  // where the volume trackbar starts
  policy.generalMidiResetsTables = false;
  policy.controllersAlwaysRaiseLevel = true;
  policy.unsetVolumeRaisesLevel = true;
  policy.levelLaw = PlayerPolicy::LevelLaw::kStepwise;
  policy.expressionReadout = false;
  policy.portFallback = OutputPort::Fallback::UnsetIsCom1;
  policy.failedPortStopsStart = false;
  policy.suspendGuard = false;  // the window's power guard keeps the device awake instead
  policy.titleStepPeriod = 100;
  // Meters fall every 32 steps at speed 0, also when the speed is not set.
  policy.meterSpeedBase = 30;
  policy.meterPeriodDefault = 30;
  return policy;
}

// The engine gets this object as its owner. `display_` is declared before `player_`, so the
// display exists before the engine can report to it.
CompactPlayer::CompactPlayer(const Playlist& playlist) : player_(*this, playlist, Policy()) {}

void CompactPlayer::Attach(HWND window, HWND picture, HINSTANCE instance) {
  window_ = window;
  display_.Bind(picture, instance);
}

void CompactPlayer::ShowTitle(LPCWSTR title) {
  display_.SetTitle(title);
  SetWindowTextW(window_, title);
}

void CompactPlayer::ShowPortNotice(PortNotice notice) { players::ShowPortNotice(notice); }

void CompactPlayer::SequencerStarting(LPCWSTR deviceName) {
  display_.SequencerStarting(deviceName);
  // Before Attach there is no window, so no timer starts. After it the display refreshes every 8
  // milliseconds.
  if (window_ != nullptr) SetTimer(window_, kDisplayTimer, kDisplayPeriod, nullptr);
}

void CompactPlayer::SequencerEnding() {
  // The timer stops before the display ends, so no refresh arrives after SequencerEnding.
  if (window_ != nullptr) KillTimer(window_, kDisplayTimer);
  display_.SequencerEnding();
}

// Policy() is rebuilt on each call; its `suspendGuard` is false, so settings are read with the
// guard off.
PlaybackSettings CompactPlayer::Settings() { return ReadPlaybackSettings(Policy().suspendGuard); }

void CompactPlayer::SongEnded() { PostMessageW(window_, WM_COMMAND, kSongEndCommand, 0); }

void CompactPlayer::PortFailed() { PostMessageW(window_, WM_COMMAND, kSongEndCommand, 0); }

}  // namespace lite
