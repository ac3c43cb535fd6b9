// `MediaControls`: the main player on the desktop's media controls (MPRIS on the session
// bus, through the mpris room). Each method runs what the matching button, the knob or the
// exit button runs, and the player's state goes to the bus after every change.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "mpris/media_server.h"

class PlayerWindow;

class MediaControls : private mpris::MediaCommands {
 public:
  explicit MediaControls(PlayerWindow& window) : window_(window) {}

  // Serves the player on the bus once its window exists; silently nothing without a bus
  // or with the name taken.
  void Start();
  // The window's media message: runs the queued methods, then publishes.
  void RunCommands();
  // Tells the bus the player's state as it is now.
  void Publish();

 private:
  void Play() override;
  void Pause() override;
  void PlayPause() override;
  void Stop() override;
  void Next() override;
  void Previous() override;
  void SetRepeat(bool on) override;
  void SetShuffle(bool on) override;
  void SetVolume(int volume) override;
  void OpenPath(const std::u16string& path) override;
  void Quit() override;
  // The button's press and its released look.
  void Press(WORD id);

  PlayerWindow& window_;
  std::optional<mpris::MediaServer> server_;
  std::u16string songPath_;  // the song that `track_` and `lengthUs_` belong to
  int track_ = 0;
  int64_t lengthUs_ = 0;
};
