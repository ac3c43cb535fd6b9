/*
 * Connects the desktop's media-control server to the player window. The server queues commands
 * from the bus, and RunCommands runs them through the MediaCommands overrides, which press the
 * same buttons a user would; each run then ends by publishing the window's state. Start must come
 * first: until it runs, server_ is empty and both RunCommands and Publish do nothing.
 */
#include "shell/media_controls.h"

#include "engine/song_length.h"
#include "shell/player_window.h"

namespace {

// What dist/melodeck.desktop says of the program.
mpris::MediaIdentity Identity() {
  return {"melodeck", "Melodeck", "melodeck", {"audio/midi", "audio/x-midi", "audio/x-rmid", "audio/x-dkq"}, true};
}

mpris::Status StatusOf(PlaybackState state) {
  switch (state) {
    case PlaybackState::kPlaying:
      return mpris::Status::kPlaying;
    case PlaybackState::kPaused:
      return mpris::Status::kPaused;
    case PlaybackState::kStopped:
      break;
  }
  return mpris::Status::kStopped;
}

}  // namespace

void MediaControls::Start() {
  server_.emplace(Identity());
  server_->Attach(window_.window, MainWindow::kMediaMessage);
}

void MediaControls::RunCommands() {
  if (!server_) return;
  server_->RunCommands(*this);
  Publish();
}

void MediaControls::Publish() {
  if (!server_) return;
  mpris::MediaState state;
  state.status = StatusOf(window_.transport.State());
  state.listLoaded = window_.playlist.IsActive();
  state.repeat = window_.repeat != 0;
  state.shuffle = window_.random != 0;
  state.volume = window_.player.MasterVolume();
  state.title = window_.panel.Title();
  state.path = window_.player.CurrentPath();
  // The track id and length change only when a playing or paused song's path differs from the last
  // one. A stop keeps them, so replaying the same path after a stop keeps its id.
  if (state.status != mpris::Status::kStopped && state.path != songPath_) {
    // A new song has started: its own track id, and its length from the song now loaded.
    songPath_ = state.path;
    ++track_;
    lengthUs_ = SongLengthMicroseconds(window_.player.LoadedSong());
  }
  state.track = track_;
  state.lengthUs = lengthUs_;
  // elapsedTime counts 10-millisecond units, so 150 becomes 1,500,000 microseconds, which is 1.5
  // seconds.
  state.positionUs = int64_t{window_.panel.elapsedTime} * 10000;
  state.stamp = std::chrono::steady_clock::now();
  server_->Publish(state);
}

// After Quit the window is closed, and the methods queued behind it do nothing.
void MediaControls::Press(WORD id) {
  if (window_.closed) return;
  window_.PressButton(id);
  window_.DrawButton(id, true);
}

void MediaControls::Play() { Press(MainWindow::kPlayCommand); }

// Pause holds a paused song where it is, where the pause button would resume it.
void MediaControls::Pause() {
  if (window_.transport.State() == PlaybackState::kPlaying) Press(MainWindow::kPauseCommand);
}

void MediaControls::PlayPause() {
  Press(window_.transport.State() == PlaybackState::kPlaying ? MainWindow::kPauseCommand : MainWindow::kPlayCommand);
}

void MediaControls::Stop() { Press(MainWindow::kStopCommand); }
void MediaControls::Next() { Press(MainWindow::kNext); }
void MediaControls::Previous() { Press(MainWindow::kPrevious); }

void MediaControls::SetRepeat(bool on) {
  // Pressing only on a mismatch means a request for the state already held changes nothing.
  if ((window_.repeat != 0) != on) Press(MainWindow::kRepeat);
}

void MediaControls::SetShuffle(bool on) {
  if ((window_.random != 0) != on) Press(MainWindow::kRandom);
}

void MediaControls::SetVolume(int volume) {
  // SetVolume and OpenPath bypass Press, so they check closed themselves.
  if (!window_.closed) window_.SetVolume(volume);
}

void MediaControls::OpenPath(const std::u16string& path) {
  if (!window_.closed) window_.OpenPath(path.c_str());
}
void MediaControls::Quit() { Press(MainWindow::kExit); }
