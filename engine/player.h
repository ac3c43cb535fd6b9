// The engine object: it owns the song, the output port, the tick clock and the sequencer
// thread, and plays the current path. It reports to its owner (player_owner.h) and reads
// the playlist's position by reference.
//
// The sequencer works in one-millisecond steps. A pass runs the steps between the last
// pass and the time it is given, so a caller can drive it with chosen times; the thread
// drives it with GetTickCount and sleeps until the next step that has something to do.
#pragma once
#include <atomic>
#include <cstdint>

#include <ce/types.h>

#include "engine/player_owner.h"
#include "engine/song.h"
#include "engine/tick_clock.h"
#include "ports/output_port.h"
#include "settings/settings.h"

class Playlist;

// Why a start did not play, or kNone when it plays.
enum class StartFailure { kNone, kSongNotLoaded, kPortNotOpened, kThreadNotCreated, kClosed };

struct StartResult {
  StartFailure failure = StartFailure::kNone;
  // False when the song plays on a port that did not open (a policy that lets it).
  bool portOpen = true;
  explicit operator bool() const { return failure == StartFailure::kNone; }
};

class Player {
 public:
  static constexpr size_t kPathChars = 2048;
  // After a gap longer than kStallMilliseconds between passes only kStallReplay steps are
  // played: the song is not caught up. A start whose set-up took longer begins the song then.
  static constexpr DWORD kStallMilliseconds = 100;
  static constexpr DWORD kStallReplay = 10;

  Player(PlayerOwner& owner, const Playlist& playlist, const PlayerPolicy& policy = {});
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // The song or list file that playback uses; a longer path is cut to fit.
  void SetCurrentPath(LPCWSTR path);
  LPCWSTR CurrentPath() const { return currentPath_; }
  bool IsPaused() const { return paused_; }
  void SetPaused(bool paused) { paused_ = paused; }
  bool IsPlaying() const { return playing_ != 0; }

  // Plays the current path from its beginning; answers why it does not.
  StartResult StartPlayback();
  // Ends the thread, silences and resets every channel, empties the meters, closes the port.
  void StopPlayback();
  // Ends the thread and silences every channel; position and port stay.
  void PausePlayback();
  // Continues at the kept position on a new thread; false when no thread could be made.
  bool ResumePlayback();
  // Stops for good: after it no start or resume plays and no song end is taken. The
  // owner's window closes next.
  void Close();
  // True once for the end of the song that is still current: the answer to the owner's
  // song-end command (see player_owner.h).
  bool TakeSongEnd();
  void AllSoundOff();
  void ResetChannels();

  // The volume knob: the master-volume message goes out at the next pass, or at the next
  // start while stopped.
  void SetMasterVolume(BYTE volume);
  BYTE MasterVolume() const { return masterVolume_; }

  // StartPlayback without its thread: clock reset, load, rewind, port open.
  StartResult PrepareStart();
  // The sequencer's pieces, in the order the thread runs them; steps are counted from
  // `startTick`.
  void SequencerStart(DWORD startTick);
  void SequencerPass(DWORD now);
  // The millisecond count at which the next pass has something to do (at most 50 ms on);
  // the next pass counts a stall only from there.
  DWORD WakeTick();
  void SequencerEnd();
  // Interprets and sends the event at the track's read position, then reads the next
  // delta-time. Data that end inside an event end the track as its end-of-track would.
  void HandleEvent(Track& track);

  const Song& LoadedSong() const { return song_; }
  OutputPort& Port() { return port_; }

  static DWORD SequencerThread(LPVOID player);

 private:
  bool StartSequencer(DWORD started);
  void SendMasterVolume();
  // The thread-start reads and set-up, before the first step.
  void PrepareSequencer();
  void EndSequencer();
  void ReadDisplaySettings(const settings::Loaded& stored);
  void Step();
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

  PlayerOwner& owner_;
  ChannelTables& channels_;
  const Playlist& playlist_;
  const PlayerPolicy policy_;

  Song song_;
  OutputPort port_;
  TickClock clock_;
  int64_t songTime_ = 0;        // milliseconds played since the start; a pause keeps it
  int64_t nextTimeReport_ = 0;  // the song time of the next elapsed-time report
  WCHAR currentPath_[kPathChars] = {};
  bool paused_ = false;

  std::atomic<int> playing_{0};
  std::atomic<bool> songEnded_{false};
  bool closed_ = false;
  std::atomic<BYTE> masterVolume_;
  std::atomic<int> volumeChanged_{0};
  HANDLE thread_ = nullptr;
  HANDLE wake_ = nullptr;  // set to end a wait early: stop, pause, volume change

  // Read at each thread start.
  bool suspend_ = false;
  DWORD idleThreshold_ = 0;
  bool showVolume_ = true;
  int64_t meterPeriod_ = 40;

  // Kept by the sequencer between passes; the counters live as long as the player.
  DWORD last_ = 0;
  DWORD plannedSteps_ = 0;  // the wake the last WakeTick planned, in steps after last_
  DWORD idleCounter_ = 0;
  int32_t scrollCounter_ = 0;
  int64_t decayCounter_ = 0;
};
