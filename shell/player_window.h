// `PlayerWindow`: the whole player. It is the main window, and holds the parts that share
// it: the playlist, the display panel, the engine and the file browser. It implements the
// player operations behind the buttons and commands: open, play a song or a list, pause
// and resume, stop, previous and next, song end, the knob and the channel arrows.
#pragma once
#include "engine/player.h"
#include "playlist/playlist.h"
#include "shell/display_panel.h"
#include "shell/file_browser.h"
#include "shell/main_window.h"
#include "shell/player_display.h"

class PlayerWindow : public MainWindow {
 public:
  // Captions.
  static constexpr const WCHAR* kStoppedCaption = u"Melodeck ver2.00";
  static constexpr const WCHAR* kEndedCaption = u"Melodeck ver.2.00";
  static constexpr const WCHAR* kFileNotFound = u"FileNotFound";
  static constexpr const WCHAR* kOpenTitle = u"ファイルを開く";

  PlayerWindow();
  ~PlayerWindow() override;

  // Makes the output device ready while the window is made.
  bool PreCreate(CREATESTRUCTW& create) override;
  // Plays the file named on the command line, if any.
  void Startup() override;
  void OpenFile() override;
  void Play() override;
  void Pause() override;
  void Stop() override;
  // Only for the song still current: see Player::TakeSongEnd.
  void SongEnded() override;
  void Previous() override;
  void Next() override;
  void SetVolumeAt(LPARAM point) override;
  void StepChannel(int step) override;
  void OpenSettings() override;
  // Ends playback for good and the idle scroller before the drawing surfaces go.
  LRESULT OnClose() override;

  // Starts the current path; a song that does not load or a device that does not open is
  // reported in a message box. Answers whether it plays.
  bool StartSong();

  // Destroyed in the reverse order: the file browser, the engine, the engine's display,
  // the panel, the playlist.
  Playlist playlist;
  DisplayPanel panel{*this};
  PlayerDisplay display{*this, panel};
  Player player{display, playlist, kMainPlayerPolicy};
  FileBrowserDialog fileBrowser;

 private:
  // Plays the current path as a list file, or the list's current entry when one is active.
  void PlayList();
  // Plays the playlist's current entry; on failure shows "n.FileNotFound" and goes idle.
  bool StartEntry();
  // The caption "n.FileNotFound" for the list's current position.
  void ShowEntryNotFound();
  // Unlights play, pause and stop and lets the banner scroll.
  void GoIdle();
  // Nothing follows the song that ended: the ended caption, then idle.
  void EndList();
  void SetPlayingButtons(int on);
  void StopIdleScrollerAndClear();
  void ResetElapsedTime();
  void UseEntry();
  void Caption(LPCWSTR text);
};
