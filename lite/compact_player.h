// The compact player's engine: the shared `Player` under the compact policy, reporting to
// the status display and the player window. The master volume rescales every channel's
// volume controller, a port that does not open leaves the song playing unheard, General
// MIDI System On touches no table, and the title and meters keep the compact cadence.
#pragma once
#include <ce/types.h>

#include "engine/player.h"
#include "lite/status_display.h"
#include "transport/transport.h"

class Playlist;

namespace lite {

class CompactPlayer : public PlayerOwner {
 public:
  // Posted to the window as WM_COMMAND when the last track has ended.
  static constexpr WPARAM kSongEndCommand = 1005;
  // The window's timer at which the status display draws what the engine played, while a
  // sequencer runs: every kDisplayPeriod milliseconds, a quarter of the meters' fall period.
  static constexpr UINT_PTR kDisplayTimer = 2;
  static constexpr UINT kDisplayPeriod = 8;

  static PlayerPolicy Policy();
  // Its transport: Play takes the list's current entry and reads no list, a song's end
  // stops and leaves its title, the steps leave the start to the posted play, and Stop does
  // nothing while stopped.
  static constexpr TransportPolicy kTransport{
      .playFrom = TransportPolicy::PlayFrom::kListEntry,
      .songEndPlaysOn = false,
      .stepsStart = false,
      .stopActsWhenStopped = false,
  };

  explicit CompactPlayer(const Playlist& playlist);
  // The window that shows titles and message boxes and receives the song end, and its
  // picture control, which the status display draws on.
  void Attach(HWND window, HWND picture, HINSTANCE instance);

  Player& Engine() { return player_; }
  StatusDisplay& Display() { return display_; }

  ChannelTables& Channels() override { return display_.Channels(); }
  DisplayFeed& Feed() override { return display_.Feed(); }
  PlaybackSettings Settings() override;
  void ShowTitle(LPCWSTR title) override;
  void ShowPortNotice(PortNotice notice) override;
  void SequencerStarting(LPCWSTR deviceName) override;
  void SequencerEnding() override;
  void PlaybackStopped() override { display_.ClearMeterArea(); }
  void PlaybackPaused() override { display_.ClearMeterArea(); }
  void SongEnded() override;
  // Posted as the song end's command, where the window asks the player which it was.
  void PortFailed() override;

 private:
  StatusDisplay display_;
  HWND window_ = nullptr;
  Player player_;  // made after the display it reports to, and gone before it
};

}  // namespace lite
