// An owner of the engine that keeps what it is told: the channel tables and the song ends,
// and, from its feed at each Read (as a display's timer reads it) and at each sequencer
// run's end, the readouts last changed for channel 0, the tempo, the title steps and the
// elapsed times. A song end is also posted as WM_COMMAND kSongEndCommand to songEndWindow
// when there is one.
#pragma once
#include <ce/messages.h>
#include <ce/platform.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/player_owner.h"

class RecordingOwner : public PlayerOwner, public ChannelTables {
 public:
  static constexpr int32_t kPlaceholder = INT32_MIN;  // a readout not shown yet
  static constexpr WPARAM kSongEndCommand = 40004;

  ChannelTables& Channels() override { return *this; }
  DisplayFeed& Feed() override { return feed_; }
  PlaybackSettings Settings() override { return ReadPlaybackSettings(true); }
  void ShowTitle(LPCWSTR text) override {
    title = text;
    ce::AdvanceVirtualClock(loadingTakes);
  }
  void ShowTimebase(DWORD division) override { timebase = static_cast<int32_t>(division); }
  void ShowPortNotice(PortNotice notice) override { notices.push_back(notice); }
  void SequencerStarting(LPCWSTR name) override { deviceName = name; }
  void SequencerEnding() override { Read(); }
  void PlaybackStopped() override { ++stops; }
  void SongEnded() override {
    ++songEnds;
    if (songEndWindow != nullptr) PostMessageW(songEndWindow, WM_COMMAND, kSongEndCommand, 0);
  }
  void PortFailed() override { ++portFailures; }

  // Takes what the feed holds.
  void Read() {
    const DisplayFeed::News news = feed_.Take();
    for (int kind = 0; kind < kChannelReadouts; ++kind) {
      if (news.changed[kind] & 1u) rows_[kind] = Of(static_cast<ChannelReadout>(kind))[0];
    }
    if (news.tempo) tempo_ = *news.tempo;
    if (news.elapsedTime) elapsed_.push_back(*news.elapsedTime);
    titleScrollPosition += static_cast<int32_t>(news.titleSteps);
  }

  int32_t ChannelRow(ChannelReadout readout) const { return rows_[static_cast<int>(readout)]; }
  int32_t TempoRow() const { return tempo_; }
  std::vector<int32_t> ElapsedTimes() const { return elapsed_; }

  std::u16string title;
  int32_t timebase = kPlaceholder;
  std::vector<PortNotice> notices;
  std::u16string deviceName;
  DWORD loadingTakes = 0;  // virtual milliseconds that loading a song takes here
  int stops = 0;
  int32_t titleScrollPosition = 0;
  std::atomic<int> songEnds{0};
  std::atomic<int> portFailures{0};
  HWND songEndWindow = nullptr;

 private:
  DisplayFeed feed_;
  int32_t rows_[kChannelReadouts] = {kPlaceholder, kPlaceholder, kPlaceholder, kPlaceholder, kPlaceholder};
  int32_t tempo_ = kPlaceholder;
  std::vector<int32_t> elapsed_;
};
