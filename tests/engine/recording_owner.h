// An owner of the engine that keeps what it is told: the channel tables, the readouts last
// shown for channel 0, the tempo, the title steps, the elapsed times and the song ends. A
// song end is also posted as WM_COMMAND kSongEndCommand to songEndWindow when there is one.
#pragma once
#include <ce/messages.h>
#include <ce/platform.h>

#include <climits>
#include <mutex>
#include <string>
#include <vector>

#include "engine/player_owner.h"

class RecordingOwner : public PlayerOwner, public ChannelTables {
 public:
  static constexpr int32_t kPlaceholder = INT32_MIN;  // a readout not shown yet
  static constexpr WPARAM kSongEndCommand = 40004;

  ChannelTables& Channels() override { return *this; }
  PlaybackSettings Settings() override { return ReadPlaybackSettings(true); }
  void ShowTitle(LPCWSTR text) override {
    title = text;
    ce::AdvanceVirtualClock(loadingTakes);
  }
  void ShowTimebase(DWORD division) override { timebase = static_cast<int32_t>(division); }
  void ShowPortNotice(PortNotice notice) override { notices.push_back(notice); }
  void SequencerStarting(LPCWSTR name) override { deviceName = name; }
  void SequencerEnding() override {}
  void PlaybackStopped() override { ++stops; }
  void ShowChannelValue(int channel, int value, ChannelReadout readout) override {
    if (channel == 0) rows_[static_cast<int>(readout)] = value;
  }
  void ShowTempo(int beatsPerMinute) override { tempo_ = beatsPerMinute; }
  void ShowElapsedTime(int32_t hundredths) override {
    const std::lock_guard lock(mutex_);
    elapsed_.push_back(hundredths);
  }
  void TitleStep() override { ++titleScrollPosition; }
  void MeterStep(uint32_t) override {}
  void SongEnded() override {
    ++songEnds;
    if (songEndWindow != nullptr) PostMessageW(songEndWindow, WM_COMMAND, kSongEndCommand, 0);
  }
  void PortFailed() override { ++portFailures; }

  int32_t ChannelRow(ChannelReadout readout) const { return rows_[static_cast<int>(readout)]; }
  int32_t TempoRow() const { return tempo_; }
  std::vector<int32_t> ElapsedTimes() {
    const std::lock_guard lock(mutex_);
    return elapsed_;
  }

  std::u16string title;
  int32_t timebase = kPlaceholder;
  std::vector<PortNotice> notices;
  std::u16string deviceName;
  DWORD loadingTakes = 0;  // virtual milliseconds that loading a song takes here
  int stops = 0;
  std::atomic<int32_t> titleScrollPosition{0};
  std::atomic<int> songEnds{0};
  std::atomic<int> portFailures{0};
  HWND songEndWindow = nullptr;

 private:
  std::atomic<int32_t> rows_[5] = {kPlaceholder, kPlaceholder, kPlaceholder, kPlaceholder, kPlaceholder};
  std::atomic<int32_t> tempo_{kPlaceholder};
  std::mutex mutex_;
  std::vector<int32_t> elapsed_;
};
