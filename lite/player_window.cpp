#include "lite/player_window.h"

#include <ce/commandbar.h>
#include <ce/dialogs.h>
#include <ce/messages.h>
#include <ce/power.h>
#include <ce/resources.h>
#include <ce/trackbar.h>
#include <ce/windows.h>

#include <algorithm>

#include "engine/song.h"
#include "lite/compact_player.h"
#include "lite/modal_dialog.h"
#include "lite/power_guard.h"
#include "lite/player_window_input.h"
#include "playlist/playlist.h"
#include "settings/settings.h"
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

enum class Playback { kStopped, kPlaying, kPaused };

struct Window {
  explicit Window(const PlayerWindowSetup& windowSetup) : setup(windowSetup) {}

  const PlayerWindowSetup& setup;
  HWND dialog = nullptr;
  HWND transport = nullptr;
  HICON icon = nullptr;
  Placement placement;
  bool suspend = false;
  Playback playback = Playback::kStopped;
  bool shuffle = false;
  bool repeat = false;  // only the button's look: a list does not go on by itself

  Player& engine() { return setup.player.Engine(); }
};

void SetButton(Window& window, int command, bool checked, bool enabled) {
  SendMessageW(window.transport, TB_CHECKBUTTON, command, checked);
  SendMessageW(window.transport, TB_ENABLEBUTTON, command, enabled);
}

void ShowStopped(Window& window) {
  SetButton(window, kCmdPlay, false, true);
  SetButton(window, kCmdPause, false, false);
  SendMessageW(window.transport, TB_ENABLEBUTTON, kCmdStop, FALSE);
  window.playback = Playback::kStopped;
}

void Tell(Window& window, const WCHAR* text) {
  MessageBoxW(window.dialog, text, window.setup.commandLine.c_str(), MB_ICONEXCLAMATION);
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

  window.transport = CommandBar_Create(instance, window.dialog, kTransportBar);
  CommandBar_AddBitmap(window.transport, instance, kTransportBitmap, kTransportImages, 0, 0);
  const TBBUTTON buttons[] = {
      {0, kCmdPlay, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},     {1, kCmdPause, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
      {2, kCmdStop, 0, TBSTYLE_BUTTON, 0, 0},                   {0, 0, 0, TBSTYLE_SEP, 0, 0},
      {3, kCmdPrevious, 0, TBSTYLE_BUTTON, 0, 0},               {4, kCmdNext, 0, TBSTYLE_BUTTON, 0, 0},
      {0, 0, 0, TBSTYLE_SEP, 0, 0},                             {5, kCmdRepeat, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
      {6, kCmdShuffle, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
  };
  SendMessageW(window.transport, TB_ADDBUTTONSW, std::size(buttons), reinterpret_cast<LPARAM>(buttons));
  SetWindowPos(window.transport, HWND_TOP, 0, kTransportTop, 0, 0, SWP_NOSIZE);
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

  const std::u16string& path = window.setup.commandLine;
  if (!path.empty()) {
    if (IsSongFile(path.c_str()))
      PostMessageW(dialog, WM_COMMAND, kCmdPlay, 0);
    else
      PostMessageW(dialog, kMsgLoadList, 0, 0);
  }
  return FALSE;  // the trackbar has the focus
}

void OnPlay(Window& window) {
  // A song that plays or is paused goes on as it is.
  if (window.playback != Playback::kStopped) return;
  Playlist& list = window.setup.playlist;
  Player& engine = window.engine();
  if (list.IsActive()) {
    if (LPCWSTR entry = list.Entry(list.CurrentPosition())) engine.SetCurrentPath(entry);
  } else {
    engine.SetCurrentPath(window.setup.commandLine.c_str());
  }
  // Every play sends the sixteen channel volumes under the trackbar's volume, before the
  // song's first event.
  engine.SetMasterVolume(static_cast<BYTE>(VolumeOf(GetDlgItem(window.dialog, kVolumeTrackbar))));
  const StartResult started = engine.StartPlayback();
  if (!started) {
    if (started.failure == StartFailure::kSongNotLoaded) Tell(window, u"MIDIファイルが開けません");
    return;
  }
  window.playback = Playback::kPlaying;
  // The song plays on, heard by nobody, while the user reads this.
  if (!started.portOpen) MessageBoxW(window.dialog, u"デバイスをオープンできません", u"エラー", MB_ICONHAND);
  SetButton(window, kCmdPlay, true, false);
  SetButton(window, kCmdPause, false, true);
  SendMessageW(window.transport, TB_ENABLEBUTTON, kCmdStop, TRUE);
}

void OnStop(Window& window) {
  if (window.playback == Playback::kStopped) return;
  window.engine().StopPlayback();
  ShowStopped(window);
  Playlist& list = window.setup.playlist;
  if (window.shuffle && list.IsActive()) list.PlayOrder(Playlist::Order::Random);
  SetWindowTextW(window.dialog, kIdleTitle);
}

void OnSongEnd(Window& window) {
  if (!window.engine().TakeSongEnd()) return;
  window.engine().StopPlayback();
  ShowStopped(window);  // the title stays, and nothing else starts
}

void OnPause(Window& window) {
  Player& engine = window.engine();
  if (window.playback == Playback::kPaused) {
    SetButton(window, kCmdPause, false, true);
    if (engine.ResumePlayback()) window.playback = Playback::kPlaying;
  } else if (window.playback == Playback::kPlaying) {
    engine.PausePlayback();
    SetButton(window, kCmdPause, true, true);
    window.playback = Playback::kPaused;
  }
}

void OnStep(Window& window, bool next) {
  Playlist& list = window.setup.playlist;
  if (!list.IsActive()) return;
  window.engine().StopPlayback();
  ShowStopped(window);
  list.PlayOrder(window.shuffle ? Playlist::Order::Random : next ? Playlist::Order::Next : Playlist::Order::Previous);
  PostMessageW(window.dialog, WM_COMMAND, kCmdPlay, 0);
}

void ToggleLook(Window& window, bool& flag, int command) {
  flag = !flag;
  SetButton(window, command, flag, true);
}

void OnLoadList(Window& window) {
  Playlist& list = window.setup.playlist;
  switch (list.ReadPlaylist(window.setup.commandLine.c_str())) {
    case playlist_answer::kRead:
      list.PlayOrder(Playlist::Order::First);
      SendMessageW(window.transport, TB_ENABLEBUTTON, kCmdPrevious, TRUE);
      SendMessageW(window.transport, TB_ENABLEBUTTON, kCmdNext, TRUE);
      PostMessageW(window.dialog, WM_COMMAND, kCmdPlay, 0);
      return;
    case playlist_answer::kTooManyEntries:
      return Tell(window, u"301個以上のファイルはロードできません");
    case playlist_answer::kNotUnicode:
      return Tell(window, u"UNICODEテキスト以外の形式のファイルは開けません");
    case playlist_answer::kCannotOpen:
      return Tell(window, u"ファイルを開くことが出来ません");
    case playlist_answer::kBadSize:
      return Tell(window, u"4バイト未満または1MB以上のファイルが開かれようとしました");
    default:
      return;  // no entries: nothing to say
  }
}

void OnClose(Window& window) {
  settings::Record place;
  place.left = window.placement.x;
  place.top = window.placement.y;
  settings::Save(place, settings::Access::kExisting);
  if (window.suspend) RestoreAutoSuspend(window.dialog);
  window.engine().Close();
  DestroyIcon(window.icon);
  EndDialog(window.dialog, 1);
}

INT_PTR OnCommand(Window& window, int command, LPARAM lParam) {
  switch (command) {
    case kCmdClose:
      OnClose(window);
      return 1;
    case kCmdPlay:
      OnPlay(window);
      return 0;
    case kCmdStop:
      OnStop(window);
      return 0;
    case kCmdPause:
      OnPause(window);
      return 0;
    case kCmdRepeat:
      ToggleLook(window, window.repeat, kCmdRepeat);
      return 0;
    case kCmdShuffle:
      ToggleLook(window, window.shuffle, kCmdShuffle);
      return 0;
    case kCmdSongEnd:
      OnSongEnd(window);
      return 0;
    case kCmdNext:
    case kCmdPrevious:
      OnStep(window, command == kCmdNext);
      return 1;
    case kCmdVolume:
      window.engine().SetMasterVolume(static_cast<BYTE>(std::clamp<LPARAM>(lParam, 0, 127)));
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
      return OnCommand(*window, LOWORD(wParam), lParam);
    case WM_TIMER:
      if (wParam == kAwakeTimer) SystemIdleTimerReset();
      return 0;
    case kMsgLoadList:
      OnLoadList(*window);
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
  RunModalDialog(setup.instance, kTemplate, PlayerDialog, reinterpret_cast<LPARAM>(&state));
}

}  // namespace lite
