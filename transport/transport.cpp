#include "transport/transport.h"

#include "engine/song.h"
#include "playlist/playlist.h"

using Caption = TransportView::Caption;

Transport::Transport(Player& player, Playlist& playlist, const TransportPolicy& policy, TransportNotices& notices)
    : player_(player), playlist_(playlist), policy_(policy), notices_(notices) {}

void Transport::UseEntry() {
  LPCWSTR entry = playlist_.Entry(playlist_.CurrentPosition());
  player_.SetCurrentPath(entry != nullptr ? entry : u"");
}

Expected<void, StartError> Transport::Start() {
  const Expected<void, StartError> started = player_.StartPlayback();
  if (!started) {
    const StartFailure failure = started.error().failure;
    if (failure == StartFailure::kSongNotLoaded || failure == StartFailure::kPortNotOpened) {
      notices_.StartFailed(failure);
    }
  } else if (!player_.Port().IsOpen()) {
    notices_.StartFailed(StartFailure::kPortNotOpened);
  }
  return started;
}

TransportView Transport::Idle(TransportView view, Caption caption, int entry) {
  state_ = PlaybackState::kStopped;
  view.caption = caption;
  view.entry = entry;
  view.enterIdle = true;
  return view;
}

bool Transport::StartEntry(TransportView& view) {
  UseEntry();
  if (Start()) {
    state_ = PlaybackState::kPlaying;
    return true;
  }
  view = Idle(view, Caption::kEntryNotFound, playlist_.CurrentPosition() + 1);
  return false;
}

TransportView Transport::Play(TransportModes modes) {
  if (state_ == PlaybackState::kPaused) return Resume();
  if (state_ == PlaybackState::kPlaying) return {};
  notices_.BeforeStart(false);
  if (policy_.playFrom == TransportPolicy::PlayFrom::kListEntry) {
    if (playlist_.IsActive()) UseEntry();
    if (Start()) state_ = PlaybackState::kPlaying;
    return {};
  }
  if (!IsSongFile(player_.CurrentPath())) return PlayList(modes);
  TransportView view;
  if (!Start()) return Idle(view, Caption::kNotFound);
  state_ = PlaybackState::kPlaying;
  if (!playlist_.IsActive()) view.stepsEnabled = false;
  return view;
}

TransportView Transport::PlayList(TransportModes modes) {
  TransportView view;
  if (playlist_.IsActive()) {
    // The current entry is missing or not a song: retry it, or pick another at random.
    if (modes.random) playlist_.PlayOrder(Playlist::Order::Random);
    if (StartEntry(view)) view.stepsEnabled = true;
    return view;
  }
  view = LoadList(modes);
  if (!playlist_.IsActive()) return Idle(view, Caption::kUnchanged);
  view.playFollows = false;  // the entry starts here
  StartEntry(view);
  return view;
}

TransportView Transport::LoadList(TransportModes modes) {
  TransportView view;
  if (const Expected<void, PlaylistError> read = playlist_.ReadPlaylist(player_.CurrentPath()); !read) {
    notices_.ListRefused(read.error().reason);
    return view;
  }
  playlist_.PlayOrder(modes.random ? Playlist::Order::Random : Playlist::Order::First);
  UseEntry();
  view.stepsEnabled = true;
  view.playFollows = true;
  return view;
}

TransportView Transport::Pause() {
  if (state_ == PlaybackState::kPaused) return Resume();
  if (state_ == PlaybackState::kPlaying) {
    player_.PausePlayback();
    state_ = PlaybackState::kPaused;
  }
  return {};
}

TransportView Transport::Resume() {
  if (player_.ResumePlayback()) state_ = PlaybackState::kPlaying;
  return {};
}

TransportView Transport::Stop(TransportModes modes) {
  if (state_ == PlaybackState::kStopped && !policy_.stopActsWhenStopped) return {};
  player_.StopPlayback();
  TransportView view = Idle({}, Caption::kStopped);
  view.resetElapsedTime = true;
  // In random order the next Play starts another entry.
  if (playlist_.IsActive() && modes.random) {
    playlist_.PlayOrder(Playlist::Order::Random);
    UseEntry();
  }
  return view;
}

TransportView Transport::Previous(TransportModes modes) { return StepTo(Step::kPrevious, modes); }
TransportView Transport::Next(TransportModes modes) { return StepTo(Step::kNext, modes); }

TransportView Transport::StepTo(Step step, TransportModes modes) {
  if (!playlist_.IsActive()) return {};
  player_.StopPlayback();
  state_ = PlaybackState::kStopped;
  const Playlist::Order order = modes.random          ? Playlist::Order::Random
                                : step == Step::kNext ? Playlist::Order::Next
                                                      : Playlist::Order::Previous;
  TransportView view;
  if (!policy_.stepsStart) {
    playlist_.PlayOrder(order);
    view.playFollows = true;
    return view;
  }
  notices_.BeforeStart(true);
  // The position wraps at both ends.
  playlist_.PlayOrder(order);
  StartEntry(view);
  return view;
}

TransportView Transport::SongEnded(TransportModes modes) {
  if (player_.TakePortFailure()) {
    TransportView view = Stop(modes);
    view.portFailed = true;
    return view;
  }
  // A command from a song that a stop, a song change or the close has ended since.
  if (!player_.TakeSongEnd()) return {};
  player_.StopPlayback();
  if (!policy_.songEndPlaysOn) {
    state_ = PlaybackState::kStopped;  // the title stays, and nothing else starts
    return {};
  }
  notices_.BeforeStart(true);
  return PlayOn(modes);
}

TransportView Transport::PlayOn(TransportModes modes) {
  TransportView view;
  if (!playlist_.IsActive()) {
    if (!modes.repeat) return Idle(view, Caption::kEnded);
    // A song that does not start again keeps the caption and the buttons; its box was shown.
    if (Start()) state_ = PlaybackState::kPlaying;
    return view;
  }
  // Entries whose file does not load are passed over, for one round of the list at most. A
  // port that does not open ends the round at once: every entry would meet it again.
  int failed = -1;
  for (int tried = 0; tried < playlist_.Count(); ++tried) {
    const int moved = playlist_.PlayOrder(modes.random ? Playlist::Order::Random : Playlist::Order::Next);
    if (moved != 1 && !(moved == 0 && modes.repeat)) break;
    UseEntry();
    const Expected<void, StartError> started = Start();
    if (started) {
      state_ = PlaybackState::kPlaying;
      return view;
    }
    failed = playlist_.CurrentPosition();
    if (started.error().failure != StartFailure::kSongNotLoaded) break;
  }
  if (failed < 0) return Idle(view, Caption::kEnded);
  // The caption names the entry that failed; the current path follows the position, so
  // that Play starts the entry the list stands on.
  UseEntry();
  return Idle(view, Caption::kEntryNotFound, failed + 1);
}

void Transport::Close() {
  player_.Close();
  state_ = PlaybackState::kStopped;
}
