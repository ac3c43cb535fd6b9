// `PlayerWindow`: the whole player. It is the main window, and holds the parts that share
// it: the playlist, the display panel, the engine, the transport and the file browser. Its
// player operations run the transport's commands and show their answers on the buttons,
// the caption and the panel; it also opens files, turns the knob and steps the channel, and
// serves the desktop's media controls (MediaControls) through the same operations.
#pragma once
#include "engine/player.h"
#include "playlist/playlist.h"
#include "shell/display_panel.h"
#include "shell/file_browser.h"
#include "shell/main_window.h"
#include "shell/media_controls.h"
#include "shell/player_display.h"
#include "transport/transport.h"

class PlayerWindow : public MainWindow, private TransportNotices {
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
  // Serves the desktop's media controls once the window exists.
  LRESULT OnCreate(const CREATESTRUCTW& create) override;
  // Commands, presses and the knob: the media controls follow each change.
  LRESULT OnCommand(WORD notification, WORD id, LPARAM lParam) override;
  void OnLButtonUp(WPARAM flags, LPARAM point) override;
  void OnMouseMove(WPARAM flags, LPARAM point) override;
  void RunMediaCommands() override { media.RunCommands(); }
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
  // Turns the knob to `volume` (0-127): the master-volume message goes out.
  void SetVolume(int volume);
  // Plays the song or list as if the program had been started with it.
  void OpenPath(LPCWSTR path);
  void StepChannel(int step) override;
  void OpenSettings() override;
  // The display's timer draws what the engine played since its last tick.
  void OnTimer(UINT_PTR id) override;
  bool IsPaused() const override { return transport.State() == PlaybackState::kPaused; }
  // Ends playback for good and the idle scroller before the drawing surfaces go.
  LRESULT OnClose() override;

  // Destroyed in the reverse order: the media controls, the file browser, the transport,
  // the engine, the engine's display, the panel, the playlist.
  Playlist playlist;
  DisplayPanel panel{*this};
  PlayerDisplay display{*this, panel};
  Player player{display, playlist, kMainPlayerPolicy};
  Transport transport{player, playlist, kMainTransportPolicy, *this};
  FileBrowserDialog fileBrowser;
  MediaControls media{*this};

 private:
  // TransportNotices: the boxes in the main player's words, and the banner's end.
  void BeforeStart(bool resetTime) override;
  void StartFailed(StartFailure failure) override;
  void ListRefused(PlaylistErrc reason) override;

  TransportModes Modes() const { return {repeat != 0, random != 0}; }
  // Shows a command's answer: the buttons for the playback state, then what it asks.
  void Show(const TransportView& view);
  void Caption(LPCWSTR text);
  void ResetElapsedTime();
};
