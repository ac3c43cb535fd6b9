#include "lite/player_window.h"

#include <ce/commandbar.h>
#include <ce/dialogs.h>
#include <ce/messages.h>
#include <ce/power.h>
#include <ce/resources.h>
#include <ce/trackbar.h>
#include <ce/windows.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "engine/song.h"
#include "engine/song_length.h"
#include "lite/compact_player.h"
#include "lite/power_guard.h"
#include "lite/player_window_input.h"
#include "mpris/media_server.h"
#include "players/player_boxes.h"
#include "playlist/playlist.h"
#include "ports/output_port.h"
#include "settings/settings.h"
#include "transport/transport.h"
#include "window_state/window_state.h"

namespace lite {
namespace {

constexpr int kTemplate = 100;
constexpr int kSmallIcon = 118;
constexpr int kCloseBitmap = 123;
constexpr int kTransportBitmap = 111;
constexpr int kTransportImages = 7;
constexpr int kTransportTop = 84;  // client pixels
constexpr const WCHAR* kIdleTitle = u"Melodeck v2.00β2";
constexpr UINT_PTR kAwakeTimer = 1;
constexpr UINT kAwakePeriod = 20'000;  // milliseconds

// Who the player is on the session bus: its desktop entry and the files it plays. Its repeat
// button changes nothing, so the loop status is "None" and cannot be set.
mpris::MediaIdentity MediaIdentity() {
  return {kMediaName, "Melodeck Lite", "melodeck-lite", {"audio/midi", "audio/x-midi", "audio/x-rmid", "audio/x-dkq"},
          false};
}

struct Window : TransportNotices, mpris::MediaCommands {
  explicit Window(const PlayerWindowSetup& windowSetup)
      : setup(windowSetup),
        transport(windowSetup.player.Engine(), windowSetup.playlist, CompactPlayer::kTransport, *this),
        media(MediaIdentity()) {}

  // TransportNotices: every play sends the sixteen channel volumes under the trackbar's
  // volume, before the song's first event; boxes are captioned with the command line.
  void BeforeStart(bool resetTime) override;
  void StartFailed(StartFailure failure) override;
  void ListRefused(PlaylistErrc reason) override;

  // MediaCommands: each runs the command of the matching button, which refuses what the
  // button would (pause while stopped, steps without a list).
  void Play() override;
  void Pause() override;
  void PlayPause() override;
  void Stop() override;
  void Next() override;
  void Previous() override;
  void SetRepeat(bool) override {}  // the loop status stays "None"
  void SetShuffle(bool on) override;
  void SetVolume(int volume) override;
  void OpenPath(const std::u16string& path) override;
  void Quit() override;

  const PlayerWindowSetup& setup;
  Transport transport;
  HWND dialog = nullptr;
  HWND transportBar = nullptr;
  HICON icon = nullptr;
  Placement placement;
  bool suspend = false;
  bool shuffle = false;
  bool repeat = false;  // only the button's look: a list does not go on by itself
  // For the media controls: the songs started, the length of the latest, and its time
  // played until `since` (the latest start, pause or stop).
  int track = 0;
  int64_t length = 0;  // microseconds
  std::chrono::microseconds played{0};
  std::chrono::steady_clock::time_point since;
  mpris::MediaServer media;

  TransportModes Modes() const { return {repeat, shuffle}; }
};

void SetButton(Window& window, int command, bool checked, bool enabled) {
  SendMessageW(window.transportBar, TB_CHECKBUTTON, command, checked);
  SendMessageW(window.transportBar, TB_ENABLEBUTTON, command, enabled);
}

// The transport bar's looks for the playback state; play is pressed while a song plays,
// and while paused it resumes.
void ShowState(Window& window, PlaybackState state) {
  SetButton(window, kCmdPlay, state != PlaybackState::kStopped, state != PlaybackState::kPlaying);
  SetButton(window, kCmdPause, state == PlaybackState::kPaused, state != PlaybackState::kStopped);
  SendMessageW(window.transportBar, TB_ENABLEBUTTON, kCmdStop, state != PlaybackState::kStopped);
}

void Tell(Window& window, const WCHAR* text) {
  MessageBoxW(window.dialog, text, window.setup.commandLine.c_str(), MB_ICONEXCLAMATION);
}

void Window::BeforeStart(bool) {
  setup.player.Engine().SetMasterVolume(static_cast<BYTE>(VolumeOf(GetDlgItem(dialog, kVolumeTrackbar))));
}

void Window::StartFailed(StartFailure failure) {
  // A device that does not open is told after the start: the song plays on, heard by nobody.
  players::ShowStartFailure(dialog, failure, setup.commandLine.c_str());
}

void Window::ListRefused(PlaylistErrc reason) {
  if (reason == PlaylistErrc::kTooManyEntries) return Tell(*this, u"301個以上のファイルはロードできません");
  if (const WCHAR* text = players::SharedListRefusal(reason)) Tell(*this, text);  // no entries: nothing to say
}

// The song's time played, after the state changed from `before`: a song starts from 0 (and
// its length is known from its tempo map), a pause keeps the time played so far, a stop
// goes back to 0.
void KeepTime(Window& window, PlaybackState before) {
  const auto now = std::chrono::steady_clock::now();
  switch (window.transport.State()) {
    case PlaybackState::kPlaying:
      if (before == PlaybackState::kStopped) {
        ++window.track;
        window.length = SongLengthMicroseconds(window.setup.player.Engine().LoadedSong());
        window.played = {};
      }
      break;
    case PlaybackState::kPaused:
      window.played += std::chrono::duration_cast<std::chrono::microseconds>(now - window.since);
      break;
    case PlaybackState::kStopped:
      window.played = {};
      break;
  }
  window.since = now;
}

// Runs a transport command and shows its answer: the bar's looks when the state changed,
// the idle title after a stop, the steps after a list load, the play that follows, and a
// device that failed under the song.
template <class Command>
void Run(Window& window, Command command) {
  const PlaybackState before = window.transport.State();
  const TransportView view = std::invoke(command, window.transport, window.Modes());
  if (window.transport.State() != before) {
    ShowState(window, window.transport.State());
    KeepTime(window, before);
  }
  if (view.caption == TransportView::Caption::kStopped) SetWindowTextW(window.dialog, kIdleTitle);
  if (view.stepsEnabled) {
    SendMessageW(window.transportBar, TB_ENABLEBUTTON, kCmdPrevious, *view.stepsEnabled);
    SendMessageW(window.transportBar, TB_ENABLEBUTTON, kCmdNext, *view.stepsEnabled);
  }
  if (view.playFollows) PostMessageW(window.dialog, WM_COMMAND, kCmdPlay, 0);
  if (view.portFailed) window.StartFailed(StartFailure::kPortNotOpened);
}

void MakeCommandBars(Window& window, HINSTANCE instance) {
  HWND close = CommandBar_Create(instance, window.dialog, 1);
  CommandBar_AddBitmap(close, instance, kCloseBitmap, 1, 0, 0);
  const TBBUTTON closeButton{0, kCmdClose, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0};
  SendMessageW(close, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&closeButton));
  // The close bar ends where the picture begins, so the face shows whole beside it.
  RECT picture{};
  GetWindowRect(GetDlgItem(window.dialog, kPicture), &picture);
  POINT corner{picture.left, picture.top};
  ScreenToClient(window.dialog, &corner);
  SetWindowPos(close, nullptr, 0, 0, corner.x, CommandBar_Height(close), SWP_NOMOVE | SWP_NOZORDER);

  window.transportBar = CommandBar_Create(instance, window.dialog, kTransportBar);
  CommandBar_AddBitmap(window.transportBar, instance, kTransportBitmap, kTransportImages, 0, 0);
  const TBBUTTON buttons[] = {
      {0, kCmdPlay, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},     {1, kCmdPause, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
      {2, kCmdStop, 0, TBSTYLE_BUTTON, 0, 0},                   {0, 0, 0, TBSTYLE_SEP, 0, 0},
      {3, kCmdPrevious, 0, TBSTYLE_BUTTON, 0, 0},               {4, kCmdNext, 0, TBSTYLE_BUTTON, 0, 0},
      {0, 0, 0, TBSTYLE_SEP, 0, 0},                             {5, kCmdRepeat, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
      {6, kCmdShuffle, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
  };
  SendMessageW(window.transportBar, TB_ADDBUTTONSW, std::size(buttons), reinterpret_cast<LPARAM>(buttons));
  SetWindowPos(window.transportBar, HWND_TOP, 0, kTransportTop, 0, 0, SWP_NOSIZE);
}

// The command line's song plays, or its list is loaded and then plays.
void StartWithCommandLine(Window& window) {
  const std::u16string& path = window.setup.commandLine;
  window.setup.player.Engine().SetCurrentPath(path.c_str());
  if (path.empty()) return;
  if (IsSongFile(path.c_str()))
    PostMessageW(window.dialog, WM_COMMAND, kCmdPlay, 0);
  else
    PostMessageW(window.dialog, kMsgLoadList, 0, 0);
}

BOOL OnInitDialog(Window& window, HWND dialog) {
  window.dialog = dialog;
  const HINSTANCE instance = window.setup.instance;
  window.icon = reinterpret_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kSmallIcon), IMAGE_ICON, 16, 16, 0));
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(window.icon));

  // Read without creating the settings key; what is missing counts as 0.
  const settings::Record stored = settings::Load(settings::Access::kExisting).record;
  const bool topMost = stored.topMost.value_or(0) != 0;
  window.suspend = stored.suspend.value_or(0) != 0;
  // A stored place off the screen is pulled in, so the whole window shows.
  window.placement = OnScreen(dialog, {stored.left.value_or(0), stored.top.value_or(0)});

  const Placement& at = window.placement;
  if (topMost) SetWindowPos(dialog, HWND_TOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  SetWindowPos(dialog, HWND_TOP, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
  SetWindowTextW(dialog, kIdleTitle);
  // A guard that an earlier run left set (it ended without closing) is undone first.
  RestoreAutoSuspend(dialog);
  if (window.suspend) {
    DisableAutoSuspend(dialog);
    // The host's idle and sleep lock holds while the window is open: the idle timer is reset
    // well within the minute after which the lock would lapse.
    SystemIdleTimerReset();
    SetTimer(dialog, kAwakeTimer, kAwakePeriod, nullptr);
  }

  window.setup.player.Attach(dialog, GetDlgItem(dialog, kPicture), instance);
  MakeCommandBars(window, instance);
  InstallVolumeHook(GetDlgItem(dialog, kVolumeTrackbar), window.placement);

  window.media.Attach(dialog, kMsgMedia);
  StartWithCommandLine(window);
  return FALSE;  // the trackbar has the focus
}

void ToggleLook(Window& window, bool& flag, int command) {
  flag = !flag;
  SetButton(window, command, flag, true);
}

void OnClose(Window& window) {
  settings::Record place;
  place.left = window.placement.x;
  place.top = window.placement.y;
  settings::Save(place, settings::Access::kExisting);
  if (window.suspend) RestoreAutoSuspend(window.dialog);
  window.transport.Close();
  DestroyIcon(window.icon);
  EndDialog(window.dialog, 1);
}

INT_PTR OnCommand(Window& window, int command, LPARAM lParam) {
  switch (command) {
    case kCmdClose:
      OnClose(window);
      return 1;
    case kCmdPlay:
      Run(window, &Transport::Play);
      return 0;
    case kCmdStop:
      Run(window, &Transport::Stop);
      return 0;
    case kCmdPause:
      Run(window, [](Transport& transport, TransportModes) { return transport.Pause(); });
      return 0;
    case kCmdRepeat:
      ToggleLook(window, window.repeat, kCmdRepeat);
      return 0;
    case kCmdShuffle:
      ToggleLook(window, window.shuffle, kCmdShuffle);
      return 0;
    case kCmdSongEnd:
      Run(window, &Transport::SongEnded);
      return 0;
    case kCmdNext:
      Run(window, &Transport::Next);
      return 1;
    case kCmdPrevious:
      Run(window, &Transport::Previous);
      return 1;
    case kCmdVolume:
      window.setup.player.Engine().SetMasterVolume(static_cast<BYTE>(std::clamp<LPARAM>(lParam, 0, 127)));
      return 0;
    default:
      return 0;
  }
}

void Window::Play() { OnCommand(*this, kCmdPlay, 0); }
// The pause button also resumes; the media controls' pause only pauses.
void Window::Pause() {
  if (transport.State() == PlaybackState::kPlaying) OnCommand(*this, kCmdPause, 0);
}
void Window::PlayPause() { OnCommand(*this, transport.State() == PlaybackState::kStopped ? kCmdPlay : kCmdPause, 0); }
void Window::Stop() { OnCommand(*this, kCmdStop, 0); }
void Window::Next() { OnCommand(*this, kCmdNext, 0); }
void Window::Previous() { OnCommand(*this, kCmdPrevious, 0); }
void Window::SetShuffle(bool on) {
  if (on != shuffle) OnCommand(*this, kCmdShuffle, 0);
}
void Window::SetVolume(int volume) { SetVolumeOf(GetDlgItem(dialog, kVolumeTrackbar), volume); }
void Window::Quit() { OnCommand(*this, kCmdClose, 0); }

void Window::OpenPath(const std::u16string& path) {
  // As a start with `path`: what plays stops, a list loaded before goes, and boxes are
  // captioned with the new path.
  OnCommand(*this, kCmdStop, 0);
  setup.playlist.ClearPlaylist();
  SendMessageW(transportBar, TB_ENABLEBUTTON, kCmdPrevious, FALSE);
  SendMessageW(transportBar, TB_ENABLEBUTTON, kCmdNext, FALSE);
  setup.commandLine = path;
  StartWithCommandLine(*this);
}

// What the media controls show, after every change the window makes.
void Publish(Window& window) {
  mpris::MediaState state;
  switch (window.transport.State()) {
    case PlaybackState::kStopped:
      state.status = mpris::Status::kStopped;
      break;
    case PlaybackState::kPlaying:
      state.status = mpris::Status::kPlaying;
      break;
    case PlaybackState::kPaused:
      state.status = mpris::Status::kPaused;
      break;
  }
  state.listLoaded = window.setup.playlist.IsActive();
  state.shuffle = window.shuffle;
  CompactPlayer& player = window.setup.player;
  state.volume = player.Engine().MasterVolume();
  state.title = player.Display().Title();
  state.path = player.Engine().CurrentPath();
  state.track = window.track;
  state.lengthUs = window.length;
  state.positionUs = window.played.count();
  state.stamp = window.since;
  window.media.Publish(state);
}

INT_PTR OnMessage(Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      return OnCommand(window, LOWORD(wParam), lParam);
    case kMsgLoadList:
      Run(window, &Transport::LoadList);
      return 0;
    case kMsgMedia:
      window.media.RunCommands(window);
      return 0;
    default:
      return 0;
  }
}

INT_PTR PlayerDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return OnInitDialog(*window_state::KeepDialogState<Window>(dialog, lParam), dialog);
  Window* window = window_state::DialogState<Window>(dialog);
  if (window == nullptr) return 0;
  switch (message) {
    case WM_COMMAND:
    case kMsgLoadList:
    case kMsgMedia: {
      // Every command, list load and media control may change what the media controls show.
      const INT_PTR answer = OnMessage(*window, message, wParam, lParam);
      Publish(*window);
      return answer;
    }
    case WM_TIMER:
      if (wParam == kAwakeTimer) SystemIdleTimerReset();
      if (wParam == CompactPlayer::kDisplayTimer) window->setup.player.Display().Refresh();
      return 0;
    case WM_LBUTTONDOWN:
      StepChannelAt(window->setup.player.Display(), lParam);
      return 0;
    case WM_CTLCOLORSTATIC:
      window->setup.player.Display().ShowChannelPage();
      return 0;
    default:
      return 0;
  }
}

}  // namespace

void RunPlayerWindow(const PlayerWindowSetup& setup) {
  Window state(setup);
  // The output device gets ready while the dialog is made.
  const settings::Record stored = settings::Load(settings::Access::kExisting).record;
  OutputPort::PrepareDevice(stored.deviceName ? stored.deviceName->c_str() : nullptr,
                            CompactPlayer::Policy().portFallback);
  window_state::RunModalDialog(setup.instance, kTemplate, nullptr, PlayerDialog, &state);
}

}  // namespace lite
