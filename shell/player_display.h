// `PlayerDisplay`: the main player's side of the engine (PlayerOwner). The display panel
// holds the channel tables and shows the readouts; the title scrolls through the text band
// and the meters fall on the main window's window DC and back buffer; the song end is the
// main window's command 40004, which also carries a port's failure; the port's notices are
// message boxes with the player's texts.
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
  PlayerDisplay(MainWindow& window, DisplayPanel& panel);
  ~PlayerDisplay() override;
  PlayerDisplay(const PlayerDisplay&) = delete;
  PlayerDisplay& operator=(const PlayerDisplay&) = delete;

  ChannelTables& Channels() override;
  PlaybackSettings Settings() override;
  void ShowTitle(LPCWSTR title) override;
  void ShowTimebase(DWORD division) override;
  void ShowPortNotice(PortNotice notice) override;
  void SequencerStarting(LPCWSTR deviceName) override;
  void SequencerEnding() override;
  void PlaybackStopped() override;
  void ShowChannelValue(int channel, int value, ChannelReadout readout) override;
  void ShowTempo(int beatsPerMinute) override;
  void ShowElapsedTime(int32_t hundredths) override;
  void TitleStep() override;
  void MeterStep(uint32_t fallen) override;
  void SongEnded() override;
  void PortFailed() override;

 private:
  MainWindow& window_;
  DisplayPanel& panel_;
  std::unique_ptr<TextBand> titleBand_;  // the title's image, made at each thread start
};
