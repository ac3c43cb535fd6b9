// The transport: play, pause, stop, previous, next and the song's end, over the engine and
// the playlist, for both players. It keeps the playback state (stopped, playing, paused)
// and opens no window: each command answers what the window shows next, and failures are
// told to the window's `TransportNotices` at the moment they happen, so that a message box
// comes before the next step, as the engine's own port notice does.
//
//   Transport transport(player, playlist, policy, notices);
//   Show(transport.Play(modes));         // the window turns the answer into its looks
//
// Each command is what one of the window's commands (a button's WM_COMMAND) runs. What
// differs between the players is named in `TransportPolicy`.
#pragma once
#include <optional>

#include "engine/player.h"
#include "playlist/playlist.h"

enum class PlaybackState { kStopped, kPlaying, kPaused };

struct TransportPolicy {
  // kCurrentPath: Play plays the current path and reads it as a list file when it is not a
  // song; with a list active it retries the current entry (or picks one in random order).
  // kListEntry: Play plays the list's current entry when a list is active, the current path
  // otherwise, and reads no list (the window loads it by LoadList).
  enum class PlayFrom { kCurrentPath, kListEntry };
  PlayFrom playFrom = PlayFrom::kCurrentPath;
  // A song's end plays on through the list, or repeats the song, by the modes; otherwise
  // playback stops there and the next song waits for the user.
  bool songEndPlaysOn = true;
  // Previous and Next start the new entry themselves; otherwise the window follows them
  // with its play command.
  bool stepsStart = true;
  // Stop acts also when nothing plays (caption, banner, the random move in a list).
  bool stopActsWhenStopped = true;
};

// The repeat and random (shuffle) buttons, as the window holds them.
struct TransportModes {
  bool repeat = false;
  bool random = false;
};

// What the window shows after a command. Its buttons follow `Transport::State()`.
struct TransportView {
  enum class Caption {
    kUnchanged,
    kStopped,        // stopped by the user
    kEnded,          // nothing follows the song that ended
    kNotFound,       // the song does not start
    kEntryNotFound,  // the list entry `entry` does not start
  };
  Caption caption = Caption::kUnchanged;
  int entry = 0;  // 1-based
  // Playback has ended: the idle look (the banner that scrolls while nothing plays) begins.
  bool enterIdle = false;
  bool resetElapsedTime = false;
  std::optional<bool> stepsEnabled;  // previous and next
  bool playFollows = false;          // the window posts its play command next
  // The device refused a write under the song: the window tells it, as a device that does
  // not open, once it shows the stop.
  bool portFailed = false;
};

// Told at once, on the window's thread.
class TransportNotices {
 public:
  virtual ~TransportNotices() = default;
  // A start follows with nothing playing (at a song's end, what follows it): the idle look
  // ends before the engine draws, and the time shows 0 when `resetTime`.
  virtual void BeforeStart(bool /*resetTime*/) {}
  // A start that failed for `failure` (kSongNotLoaded or kPortNotOpened), or a song that
  // plays unheard because its port did not open (told as kPortNotOpened).
  virtual void StartFailed(StartFailure failure) = 0;
  // The list reader's refusal.
  virtual void ListRefused(PlaylistErrc reason) = 0;
};

class Transport {
 public:
  Transport(Player& player, Playlist& playlist, const TransportPolicy& policy, TransportNotices& notices);

  PlaybackState State() const { return state_; }

  // While paused, Play resumes as Pause does; while playing it does nothing.
  TransportView Play(TransportModes modes);
  // Pauses while playing, resumes while paused, does nothing while stopped.
  TransportView Pause();
  TransportView Stop(TransportModes modes);
  TransportView Previous(TransportModes modes);
  TransportView Next(TransportModes modes);
  // The answer to the engine's song-end command, which also comes when the device refused
  // a write: that stops as Stop does. Nothing for a song that was left since.
  TransportView SongEnded(TransportModes modes);
  // Reads the current path as a list file and makes its first entry (a random one in
  // random order) current; refusals are told.
  TransportView LoadList(TransportModes modes);
  // Stops for good; no command plays after it.
  void Close();

 private:
  enum class Step { kPrevious, kNext };
  TransportView StepTo(Step step, TransportModes modes);
  TransportView Resume();
  TransportView PlayList(TransportModes modes);
  // After a song's end: the list's next entry, the song again, or the end.
  TransportView PlayOn(TransportModes modes);
  // Starts the current path; failures are told. Answers the engine's result.
  Expected<void, StartError> Start();
  // Starts the list's current entry; on failure the view names it and playback is idle.
  bool StartEntry(TransportView& view);
  // The current path := the list's entry at its position.
  void UseEntry();
  // Nothing plays any more: the view takes the idle look and `caption`.
  TransportView Idle(TransportView view, TransportView::Caption caption, int entry = 0);

  Player& player_;
  Playlist& playlist_;
  const TransportPolicy policy_;
  TransportNotices& notices_;
  PlaybackState state_ = PlaybackState::kStopped;
};
