// The sequencer: plays the loaded song in one-millisecond steps. It is handed the time and
// a sink: song and channel state in, bytes out, with no thread, no registry and no window.
// A pass runs the steps between the last pass and the time it is given, so a caller can
// drive it with chosen times; a thread drives it with GetTickCount and sleeps until the
// next step that has something to do (WakeTick).
//
// Each step keeps the device awake by the settings, moves the title and lets the meters
// fall at the policy's cadence, and sends every event whose time has come. The steps, the
// channel values, the tempo and the elapsed time go into the owner's tables and feed for its
// display to draw on its own thread; the song's end goes to the sink.
#pragma once
#include <atomic>
#include <cstdint>

#include <ce/types.h>

#include "engine/player_owner.h"
#include "engine/song.h"
#include "engine/tick_clock.h"
#include "ports/output_port.h"
#include "settings/playback_settings.h"

// Where the sequencer's bytes go.
class SequencerSink {
 public:
  virtual ~SequencerSink() = default;
  // One message at the pass's time; false when the device refused it, after which the
  // sequencer sends nothing more.
  virtual bool Send(DWORD now, const MessageRecord& message) = 0;
  // The last track has ended (once per song).
  virtual void SongEnded() = 0;
};

class Sequencer {
 public:
  // After a gap longer than kStallMilliseconds between passes only kStallReplay steps are
  // played: the song is not caught up.
  static constexpr DWORD kStallMilliseconds = 100;
  static constexpr DWORD kStallReplay = 10;

  // Steps run only while `running` is non-zero: a stop or pause takes effect at once.
  Sequencer(PlayerOwner& owner, const PlayerPolicy& policy, SequencerSink& sink, const std::atomic<int>& running);

  Song& LoadedSong() { return song_; }
  const Song& LoadedSong() const { return song_; }

  // A new song from its beginning: clock and song time at 0.
  void Rewind();
  // A run of passes begins (a start or resume): steps count from `startTick`.
  void Start(DWORD startTick, const PlaybackSettings& settings);
  // The tick the current run of passes counts from.
  DWORD StartTick() const { return startTick_; }
  void Pass(DWORD now);
  // The millisecond count at which the next pass has something to do (at most 50 ms on);
  // the next pass counts a stall only from there.
  DWORD WakeTick();
  // Interprets and sends the event at the track's read position, then reads the next
  // delta-time. Data that end inside an event end the track as its end-of-track would.
  void HandleEvent(Track& track);

  // The volume knob: the master-volume message goes out at the next pass.
  void SetMasterVolume(BYTE volume);
  BYTE MasterVolume() const { return masterVolume_; }
  bool VolumeChanged() const { return volumeChanged_ != 0; }

 private:
  void Send(const MessageRecord& message);
  void Send(BYTE status, BYTE data1, BYTE data2 = 0);
  void SendMasterVolume();
  // The step's work: the idle timer, the title, the meters and the due events.
  void Step();
  // One millisecond of song time.
  void KeepTime();
  // Steps from the last pass to the one that has something to do.
  DWORD NextDueSteps() const;
  void FallMeters();
  bool HandleChannelMessage(Track& track, BYTE status);
  void HandleControlChange(int channel, BYTE controller, BYTE value);
  bool HandleSystemExclusive(Track& track);
  bool HandleEscapedBytes(Track& track);
  bool HandleMetaEvent(Track& track);
  BYTE ScaledVolume(int32_t volume) const;
  void RaiseLevel(int channel, int32_t velocity, int32_t volume, int32_t expression);
  void EndTrack(Track& track);

  ChannelTables& channels_;
  DisplayFeed& feed_;
  const PlayerPolicy& policy_;
  SequencerSink& sink_;
  const std::atomic<int>& running_;

  Song song_;
  TickClock clock_;
  int64_t songTime_ = 0;        // milliseconds played since the start; a pause keeps it
  int64_t nextTimeReport_ = 0;  // the song time of the next elapsed-time report
  bool sending_ = true;         // false once the sink refused a write, until the next start

  std::atomic<BYTE> masterVolume_;
  std::atomic<int> volumeChanged_{0};

  // From the owner at each start and resume.
  PlaybackSettings settings_;
  int64_t meterPeriod_ = 40;

  // Kept between passes; the counters live as long as the sequencer.
  DWORD startTick_ = 0;
  DWORD now_ = 0;           // the time of the running pass
  DWORD last_ = 0;
  DWORD plannedSteps_ = 0;  // the wake the last WakeTick planned, in steps after last_
  DWORD idleCounter_ = 0;
  int32_t scrollCounter_ = 0;
  int64_t decayCounter_ = 0;
};
