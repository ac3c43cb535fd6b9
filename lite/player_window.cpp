#include "lite/player_window.h"

#include <ce/commandbar.h>
#include <ce/dialogs.h>
#include <ce/messages.h>
#include <ce/registry.h>
#include <ce/resources.h>
#include <ce/trackbar.h>
#include <ce/windows.h>

#include <algorithm>
#include <functional>

#include "engine/song.h"
#include "lite/compact_player.h"
#include "lite/power_guard.h"
#include "lite/player_window_input.h"
#include "modal/modal_dialog.h"
#include "players/player_boxes.h"
#include "playlist/playlist.h"
#include "ports/output_port.h"
#include "settings/settings_key.h"
#include "transport/transport.h"

namespace lite {
namespace {

constexpr int kTemplate = 100;
constexpr int kSmallIcon = 118;
constexpr int kCloseBitmap = 123;
constexpr int kTransportBitmap = 111;
constexpr int kTransportImages = 7;
constexpr int kTransportTop = 84;  // client pixels
constexpr const WCHAR* kIdleTitle = u"Melodeck v2.00β2";

struct Window : TransportNotices {
  explicit Window(const PlayerWindowSetup& windowSetup)
      : setup(windowSetup), transport(windowSetup.player.Engine(), windowSetup.playlist, CompactPlayer::kTransport, *this) {}

  // TransportNotices: every play sends the sixteen channel volumes under the trackbar's
  // volume, before the song's first event; boxes are captioned with the command line.
  void BeforeStart(bool resetTime) override;
  void StartFailed(StartFailure failure) override;
  void ListRefused(PlaylistErrc reason) override;

  const PlayerWindowSetup& setup;
  Transport transport;
  HWND dialog = nullptr;
  HWND transportBar = nullptr;
  HICON icon = nullptr;
  Placement placement;
  bool suspend = false;
  bool shuffle = false;
  bool repeat = false;  // only the button's look: a list does not go on by itself

  TransportModes Modes() const { return {repeat, shuffle}; }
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
  SendMessageW(window->transportBar, TB_CHECKBUTTON, command, checked);
  SendMessageW(window->transportBar, TB_ENABLEBUTTON, command, enabled);
}

// The transport bar's looks for the playback state; play is pressed while a song plays,
// and while paused it resumes.
void ShowState(PlaybackState state) {
  SetButton(kCmdPlay, state != PlaybackState::kStopped, state != PlaybackState::kPlaying);
  SetButton(kCmdPause, state == PlaybackState::kPaused, state != PlaybackState::kStopped);
  SendMessageW(window->transportBar, TB_ENABLEBUTTON, kCmdStop, state != PlaybackState::kStopped);
}

void Tell(const WCHAR* text) {
  MessageBoxW(window->dialog, text, window->setup.commandLine.c_str(), MB_ICONEXCLAMATION);
}

void Window::BeforeStart(bool) {
  setup.player.Engine().SetMasterVolume(static_cast<BYTE>(VolumeOf(GetDlgItem(dialog, kVolumeTrackbar))));
}

void Window::StartFailed(StartFailure failure) {
  // A device that does not open is told after the start: the song plays on, heard by nobody.
  players::ShowStartFailure(dialog, failure, setup.commandLine.c_str());
}

void Window::ListRefused(PlaylistErrc reason) {
  if (reason == PlaylistErrc::kTooManyEntries) return Tell(u"301個以上のファイルはロードできません");
  if (const WCHAR* text = players::SharedListRefusal(reason)) Tell(text);  // no entries: nothing to say
}

// Runs a transport command and shows its answer: the bar's looks when the state changed,
// the idle title after a stop, the steps after a list load, the play that follows, and a
// device that failed under the song.
template <class Command>
void Run(Command command) {
  const PlaybackState before = window->transport.State();
  const TransportView view = std::invoke(command, window->transport, window->Modes());
  if (window->transport.State() != before) ShowState(window->transport.State());
  if (view.caption == TransportView::Caption::kStopped) SetWindowTextW(window->dialog, kIdleTitle);
  if (view.stepsEnabled) {
    SendMessageW(window->transportBar, TB_ENABLEBUTTON, kCmdPrevious, *view.stepsEnabled);
    SendMessageW(window->transportBar, TB_ENABLEBUTTON, kCmdNext, *view.stepsEnabled);
  }
  if (view.playFollows) PostMessageW(window->dialog, WM_COMMAND, kCmdPlay, 0);
  if (view.portFailed) window->StartFailed(StartFailure::kPortNotOpened);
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

  window->transportBar = CommandBar_Create(instance, window->dialog, kTransportBar);
  CommandBar_AddBitmap(window->transportBar, instance, kTransportBitmap, kTransportImages, 0, 0);
  const TBBUTTON buttons[] = {
      {0, kCmdPlay, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},     {1, kCmdPause, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
      {2, kCmdStop, 0, TBSTYLE_BUTTON, 0, 0},                   {0, 0, 0, TBSTYLE_SEP, 0, 0},
      {3, kCmdPrevious, 0, TBSTYLE_BUTTON, 0, 0},               {4, kCmdNext, 0, TBSTYLE_BUTTON, 0, 0},
      {0, 0, 0, TBSTYLE_SEP, 0, 0},                             {5, kCmdRepeat, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
      {6, kCmdShuffle, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
  };
  SendMessageW(window->transportBar, TB_ADDBUTTONSW, std::size(buttons), reinterpret_cast<LPARAM>(buttons));
  SetWindowPos(window->transportBar, HWND_TOP, 0, kTransportTop, 0, 0, SWP_NOSIZE);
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
  window->setup.player.Engine().SetCurrentPath(path.c_str());
  if (!path.empty()) {
    if (IsSongFile(path.c_str()))
      PostMessageW(dialog, WM_COMMAND, kCmdPlay, 0);
    else
      PostMessageW(dialog, kMsgLoadList, 0, 0);
  }
  return FALSE;  // the trackbar has the focus
}

void ToggleLook(bool& flag, int command) {
  flag = !flag;
  SetButton(command, flag, true);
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
  window->transport.Close();
  DestroyIcon(window->icon);
  EndDialog(window->dialog, 1);
}

INT_PTR OnCommand(int command, LPARAM lParam) {
  switch (command) {
    case kCmdClose:
      OnClose();
      return 1;
    case kCmdPlay:
      Run(&Transport::Play);
      return 0;
    case kCmdStop:
      Run(&Transport::Stop);
      return 0;
    case kCmdPause:
      Run([](Transport& transport, TransportModes) { return transport.Pause(); });
      return 0;
    case kCmdRepeat:
      ToggleLook(window->repeat, kCmdRepeat);
      return 0;
    case kCmdShuffle:
      ToggleLook(window->shuffle, kCmdShuffle);
      return 0;
    case kCmdSongEnd:
      Run(&Transport::SongEnded);
      return 0;
    case kCmdNext:
      Run(&Transport::Next);
      return 1;
    case kCmdPrevious:
      Run(&Transport::Previous);
      return 1;
    case kCmdVolume:
      window->setup.player.Engine().SetMasterVolume(static_cast<BYTE>(std::clamp<LPARAM>(lParam, 0, 127)));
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
      Run(&Transport::LoadList);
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
  OutputPort::PrepareDevice(ReadPlaybackSettings(false).deviceName.c_str(), CompactPlayer::Policy().portFallback);
  modal::RunModalDialog(setup.instance, kTemplate, nullptr, PlayerDialog, &state);
  window = nullptr;
}

}  // namespace lite
