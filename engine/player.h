// The playback object: it holds the current path, loads it, opens the output port, and runs
// the sequencer (sequencer.h) on a thread of its own from each start or resume to each stop
// or pause. It reports to its owner (player_owner.h), takes its settings from the owner at
// each start and resume, and reads the playlist's position by reference.
#pragma once
#include <atomic>
#include <cstdint>
#include <optional>

#include <ce/types.h>

#include "engine/player_owner.h"
#include "engine/sequencer.h"
#include "engine/song.h"
#include "ports/output_port.h"
#include "results/expected.h"

class Playlist;

// Why a start did not play.
enum class StartFailure { kSongNotLoaded, kPortNotOpened, kThreadNotCreated, kClosed };

struct StartError {
  StartFailure failure;
  // Why the port did not open, with kPortNotOpened: tells a busy device from a missing one.
  std::optional<PortError> port;
  // The platform's code of a thread that could not be made.
  DWORD code = ERROR_SUCCESS;
};

class Player : private SequencerSink {
 public:
  static constexpr size_t kPathChars = 2048;

  Player(PlayerOwner& owner, const Playlist& playlist, const PlayerPolicy& policy = {});
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // The song or list file that playback uses; a longer path is cut to fit.
  void SetCurrentPath(LPCWSTR path);
  LPCWSTR CurrentPath() const { return currentPath_; }
  bool IsPaused() const { return paused_; }
  void SetPaused(bool paused) { paused_ = paused; }
  bool IsPlaying() const { return playing_ != 0; }

  // Plays the current path from its beginning; answers why it does not. A port that does
  // not open under a policy that plays on leaves the start a success and Port() closed.
  Expected<void, StartError> StartPlayback();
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
  // True while a song end waits to be taken.
  bool HasSongEnded() const { return songEnded_; }
  // The port's failure that ended the sending since the last start or resume, once; none
  // when there was none. The owner stops playback and tells the user.
  std::optional<PortError> TakePortFailure();
  void AllSoundOff();
  void ResetChannels();

  // The volume knob: the master-volume message goes out at the next pass, or at the next
  // start while stopped.
  void SetMasterVolume(BYTE volume);
  BYTE MasterVolume() const { return sequencer_.MasterVolume(); }

  // StartPlayback without its thread: load, settings, rewind, port open. A caller can then
  // run the sequencer's passes itself, from SequencerStart on.
  Expected<void, StartError> PrepareStart();
  // Starts a run of passes at `startTick` under the settings of the start: the owner
  // prepares its display for it.
  void SequencerStart(DWORD startTick);
  // Ends a run of passes: the owner draws what is left and lets go of what its display
  // prepared.
  void SequencerEnd() { owner_.SequencerEnding(); }
  Sequencer& SongSequencer() { return sequencer_; }

  const Song& LoadedSong() const { return sequencer_.LoadedSong(); }
  OutputPort& Port() { return port_; }

 private:
  static DWORD SequencerThread(LPVOID player);
  bool StartSequencer(DWORD started);
  void EndSequencer();
  // SequencerSink: the port's writes, and the song's end.
  bool Send(DWORD now, const MessageRecord& message) override;
  void SongEnded() override;

  PlayerOwner& owner_;
  ChannelTables& channels_;
  const Playlist& playlist_;
  const PlayerPolicy policy_;

  OutputPort port_;
  PlaybackSettings settings_;  // from the owner at each start and resume
  WCHAR currentPath_[kPathChars] = {};
  bool paused_ = false;

  std::atomic<int> playing_{0};
  std::atomic<bool> songEnded_{false};
  PortError portFailure_{};  // written by the sequencer, read once portFailed_ is seen
  std::atomic<bool> portFailed_{false};
  bool closed_ = false;
  HANDLE thread_ = nullptr;
  HANDLE wake_ = nullptr;  // set to end a wait early: stop, pause, volume change

  Sequencer sequencer_;  // after the flag and policy it reads
};
