// `PlayerDisplay`: the main player's side of the engine (PlayerOwner). The display panel
// holds the channel tables and shows the readouts; the title scrolls through the text band
// and the meters fall on the main window's window DC and back buffer; the song end is the
// main window's command 40004, which also carries a port's failure; the port's notices are
// message boxes with the player's texts.
//
// While a sequencer runs, the main window's timer kRefreshTimer calls Refresh every
// kRefreshPeriod milliseconds, a quarter of the meters' fall period: it draws what the
// engine's feed holds, so all drawing happens on the window's thread.
#pragma once
#include <memory>

#include "engine/player_owner.h"
#include "transport/transport.h"

class DisplayPanel;
class MainWindow;
class TextBand;

// The main player's engine choices: the master-volume message, General MIDI System On
// resets the tables, "COM1:" stands in for an unknown device, a port that fails stops the
// start.
inline constexpr PlayerPolicy kMainPlayerPolicy{};

// The main player's transport: Play reads lists and retries a list's entry, a song's end
// plays on through the list by repeat and random, the steps start their entry, and Stop
// acts also while nothing plays.
inline constexpr TransportPolicy kMainTransportPolicy{};

class PlayerDisplay : public PlayerOwner {
 public:
  static constexpr UINT_PTR kRefreshTimer = 1;
  static constexpr UINT kRefreshPeriod = 10;  // milliseconds

  PlayerDisplay(MainWindow& window, DisplayPanel& panel);
  ~PlayerDisplay() override;
  PlayerDisplay(const PlayerDisplay&) = delete;
  PlayerDisplay& operator=(const PlayerDisplay&) = delete;

  ChannelTables& Channels() override;
  DisplayFeed& Feed() override { return feed_; }
  PlaybackSettings Settings() override;
  void ShowTitle(LPCWSTR title) override;
  void ShowTimebase(DWORD division) override;
  void ShowPortNotice(PortNotice notice) override;
  void SequencerStarting(LPCWSTR deviceName) override;
  void SequencerEnding() override;
  void PlaybackStopped() override;
  void SongEnded() override;
  void PortFailed() override;

  // Draws, in order, what the sequencer did since the last call: the selected channel's
  // changed readouts, the tempo, the elapsed time, every title step and every meter fall.
  // Between SequencerStarting and SequencerEnding.
  void Refresh();

 private:
  void TitleStep();
  void DrawFall(const MeterFall& fall);

  MainWindow& window_;
  DisplayPanel& panel_;
  DisplayFeed feed_;
  std::unique_ptr<TextBand> titleBand_;  // the title's image, made at each thread start
};
