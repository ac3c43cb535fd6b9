#include "lite/player_window.h"

#include <ce/commandbar.h>
#include <ce/dialogs.h>
#include <ce/messages.h>
#include <ce/registry.h>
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
#include "ports/output_port.h"
#include "settings/settings_key.h"

namespace lite {
namespace {

constexpr int kTemplate = 100;
constexpr int kSmallIcon = 118;
constexpr int kCloseBitmap = 123;
constexpr int kTransportBitmap = 111;
constexpr int kTransportImages = 7;
constexpr int kTransportTop = 84;  // client pixels
constexpr const WCHAR* kIdleTitle = u"Melodeck v2.00β2";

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
Window* window = nullptr;  // one player window per process

// A value of the settings key as a number; 0 when the key or the value cannot be read.
LONG ReadSetting(HKEY key, const WCHAR* name) {
  DWORD type = 0, value = 0, size = sizeof value;
  if (!key || RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value)
    return 0;
  return static_cast<LONG>(value);
}

void SetButton(int command, bool checked, bool enabled) {
  SendMessageW(window->transport, TB_CHECKBUTTON, command, checked);
  SendMessageW(window->transport, TB_ENABLEBUTTON, command, enabled);
}

void ShowStopped() {
  SetButton(kCmdPlay, false, true);
  SetButton(kCmdPause, false, false);
  SendMessageW(window->transport, TB_ENABLEBUTTON, kCmdStop, FALSE);
  window->playback = Playback::kStopped;
}

void Tell(const WCHAR* text) {
  MessageBoxW(window->dialog, text, window->setup.commandLine.c_str(), MB_ICONEXCLAMATION);
}

void MakeCommandBars(HINSTANCE instance) {
  HWND close = CommandBar_Create(instance, window->dialog, 1);
  CommandBar_AddBitmap(close, instance, kCloseBitmap, 1, 0, 0);
  const TBBUTTON closeButton{0, kCmdClose, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0};
  SendMessageW(close, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&closeButton));
  // The close bar ends where the picture begins, so the face shows whole beside it.
  RECT picture{};
  GetWindowRect(GetDlgItem(window->dialog, kPicture), &picture);
  POINT corner{picture.left, picture.top};
  ScreenToClient(window->dialog, &corner);
  SetWindowPos(close, nullptr, 0, 0, corner.x, CommandBar_Height(close), SWP_NOMOVE | SWP_NOZORDER);

  window->transport = CommandBar_Create(instance, window->dialog, kTransportBar);
  CommandBar_AddBitmap(window->transport, instance, kTransportBitmap, kTransportImages, 0, 0);
  const TBBUTTON buttons[] = {
      {0, kCmdPlay, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},     {1, kCmdPause, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
      {2, kCmdStop, 0, TBSTYLE_BUTTON, 0, 0},                   {0, 0, 0, TBSTYLE_SEP, 0, 0},
      {3, kCmdPrevious, 0, TBSTYLE_BUTTON, 0, 0},               {4, kCmdNext, 0, TBSTYLE_BUTTON, 0, 0},
      {0, 0, 0, TBSTYLE_SEP, 0, 0},                             {5, kCmdRepeat, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
      {6, kCmdShuffle, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
  };
  SendMessageW(window->transport, TB_ADDBUTTONSW, std::size(buttons), reinterpret_cast<LPARAM>(buttons));
  SetWindowPos(window->transport, HWND_TOP, 0, kTransportTop, 0, 0, SWP_NOSIZE);
}

BOOL OnInitDialog(HWND dialog) {
  window->dialog = dialog;
  const HINSTANCE instance = window->setup.instance;
  window->icon = reinterpret_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kSmallIcon), IMAGE_ICON, 16, 16, 0));
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(window->icon));

  HKEY key = nullptr;
  if (RegOpenKeyExW(settings::kRoot, settings::kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) key = nullptr;
  const bool topMost = ReadSetting(key, settings::kTopMost) != 0;
  window->placement = {ReadSetting(key, settings::kLeft), ReadSetting(key, settings::kTop)};
  window->suspend = ReadSetting(key, settings::kSuspend) != 0;
  if (key) RegCloseKey(key);

  const Placement& at = window->placement;
  if (topMost) SetWindowPos(dialog, HWND_TOPMOST, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  SetWindowPos(dialog, HWND_TOP, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
  SetWindowTextW(dialog, kIdleTitle);
  // A guard that an earlier run left set (it ended without closing) is undone first.
  RestoreAutoSuspend(dialog);
  if (window->suspend) DisableAutoSuspend(dialog);

  window->setup.player.Attach(dialog, GetDlgItem(dialog, kPicture), instance);
  MakeCommandBars(instance);
  InstallVolumeHook(GetDlgItem(dialog, kVolumeTrackbar), window->placement);

  const std::u16string& path = window->setup.commandLine;
  if (!path.empty()) {
    if (IsSongFile(path.c_str()))
      PostMessageW(dialog, WM_COMMAND, kCmdPlay, 0);
    else
      PostMessageW(dialog, kMsgLoadList, 0, 0);
  }
  return FALSE;  // the trackbar has the focus
}

void OnPlay() {
  // A song that plays or is paused goes on as it is.
  if (window->playback != Playback::kStopped) return;
  Playlist& list = window->setup.playlist;
  Player& engine = window->engine();
  if (list.IsActive()) {
    if (LPCWSTR entry = list.Entry(list.CurrentPosition())) engine.SetCurrentPath(entry);
  } else {
    engine.SetCurrentPath(window->setup.commandLine.c_str());
  }
  // Every play sends the sixteen channel volumes under the trackbar's volume, before the
  // song's first event.
  engine.SetMasterVolume(static_cast<BYTE>(VolumeOf(GetDlgItem(window->dialog, kVolumeTrackbar))));
  const StartResult started = engine.StartPlayback();
  if (!started) {
    if (started.failure == StartFailure::kSongNotLoaded) Tell(u"MIDIファイルが開けません");
    return;
  }
  window->playback = Playback::kPlaying;
  // The song plays on, heard by nobody, while the user reads this.
  if (!started.portOpen) MessageBoxW(window->dialog, u"デバイスをオープンできません", u"エラー", MB_ICONHAND);
  SetButton(kCmdPlay, true, false);
  SetButton(kCmdPause, false, true);
  SendMessageW(window->transport, TB_ENABLEBUTTON, kCmdStop, TRUE);
}

void OnStop() {
  if (window->playback == Playback::kStopped) return;
  window->engine().StopPlayback();
  ShowStopped();
  Playlist& list = window->setup.playlist;
  if (window->shuffle && list.IsActive()) list.PlayOrder(Playlist::Order::Random);
  SetWindowTextW(window->dialog, kIdleTitle);
}

void OnSongEnd() {
  if (!window->engine().TakeSongEnd()) return;
  window->engine().StopPlayback();
  ShowStopped();  // the title stays, and nothing else starts
}

void OnPause() {
  Player& engine = window->engine();
  if (window->playback == Playback::kPaused) {
    SetButton(kCmdPause, false, true);
    if (engine.ResumePlayback()) window->playback = Playback::kPlaying;
  } else if (window->playback == Playback::kPlaying) {
    engine.PausePlayback();
    SetButton(kCmdPause, true, true);
    window->playback = Playback::kPaused;
  }
}

void OnStep(bool next) {
  Playlist& list = window->setup.playlist;
  if (!list.IsActive()) return;
  window->engine().StopPlayback();
  ShowStopped();
  list.PlayOrder(window->shuffle ? Playlist::Order::Random : next ? Playlist::Order::Next : Playlist::Order::Previous);
  PostMessageW(window->dialog, WM_COMMAND, kCmdPlay, 0);
}

void ToggleLook(bool& flag, int command) {
  flag = !flag;
  SetButton(command, flag, true);
}

void OnLoadList() {
  Playlist& list = window->setup.playlist;
  switch (list.ReadPlaylist(window->setup.commandLine.c_str())) {
    case playlist_answer::kRead:
      list.PlayOrder(Playlist::Order::First);
      SendMessageW(window->transport, TB_ENABLEBUTTON, kCmdPrevious, TRUE);
      SendMessageW(window->transport, TB_ENABLEBUTTON, kCmdNext, TRUE);
      PostMessageW(window->dialog, WM_COMMAND, kCmdPlay, 0);
      return;
    case playlist_answer::kTooManyEntries:
      return Tell(u"301個以上のファイルはロードできません");
    case playlist_answer::kNotUnicode:
      return Tell(u"UNICODEテキスト以外の形式のファイルは開けません");
    case playlist_answer::kCannotOpen:
      return Tell(u"ファイルを開くことが出来ません");
    case playlist_answer::kBadSize:
      return Tell(u"4バイト未満または1MB以上のファイルが開かれようとしました");
    default:
      return;  // no entries: nothing to say
  }
}

void OnClose() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(settings::kRoot, settings::kKeyPath, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    for (const auto& [name, value] : {std::pair{settings::kLeft, window->placement.x}, {settings::kTop, window->placement.y}}) {
      const DWORD number = static_cast<DWORD>(value);
      RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    }
    RegCloseKey(key);
  }
  if (window->suspend) RestoreAutoSuspend(window->dialog);
  window->engine().Close();
  DestroyIcon(window->icon);
  EndDialog(window->dialog, 1);
}

INT_PTR OnCommand(int command, LPARAM lParam) {
  switch (command) {
    case kCmdClose:
      OnClose();
      return 1;
    case kCmdPlay:
      OnPlay();
      return 0;
    case kCmdStop:
      OnStop();
      return 0;
    case kCmdPause:
      OnPause();
      return 0;
    case kCmdRepeat:
      ToggleLook(window->repeat, kCmdRepeat);
      return 0;
    case kCmdShuffle:
      ToggleLook(window->shuffle, kCmdShuffle);
      return 0;
    case kCmdSongEnd:
      OnSongEnd();
      return 0;
    case kCmdNext:
    case kCmdPrevious:
      OnStep(command == kCmdNext);
      return 1;
    case kCmdVolume:
      window->engine().SetMasterVolume(static_cast<BYTE>(std::clamp<LPARAM>(lParam, 0, 127)));
      return 0;
    default:
      return 0;
  }
}

INT_PTR PlayerDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), lParam);
    case kMsgLoadList:
      OnLoadList();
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
  window = &state;
  // The output device gets ready while the dialog is made.
  OutputPort::PrepareDevice(CompactPlayer::Policy().portFallback);
  RunModalDialog(setup.instance, kTemplate, PlayerDialog, 0);
  window = nullptr;
}

}  // namespace lite
