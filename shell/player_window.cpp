#include "shell/player_window.h"

#include <ce/text.h>
#include <ce/windows.h>

#include "ports/output_port.h"
#include "shell/application.h"
#include "shell/file_browser_folder.h"
#include "shell/main_window_layout.h"
#include "shell/settings_dialog.h"

namespace {

// The list reader's refusals and what the user is told of each.
struct ListMessage {
  int answer;
  const WCHAR* text;
};
constexpr ListMessage kListMessages[] = {
    {playlist_answer::kNoEntries, u"リストの中にファイルが見つかりませんでした"},
    {playlist_answer::kBadSize, u"4バイト未満または1MB以上のファイルが開かれようとしました"},
    {playlist_answer::kCannotOpen, u"ファイルを開くことが出来ません"},
    {playlist_answer::kNotUnicode, u"UNICODEテキスト以外の形式のファイルは開けません"},
    {playlist_answer::kTooManyEntries, u"300個を超えるファイルはロードできません"},
};

}  // namespace

PlayerWindow::PlayerWindow() = default;

PlayerWindow::~PlayerWindow() { panel.StopIdleScroller(); }

void PlayerWindow::Caption(LPCWSTR text) { SetWindowTextW(window, text); }

void PlayerWindow::SetPlayingButtons(int on) {
  SetButtonState(kPlayCommand, on);
  SetButtonState(kPauseCommand, on);
  SetButtonState(kStopCommand, on);
}

void PlayerWindow::GoIdle() {
  SetPlayingButtons(0);
  panel.StartIdleScroller();
}

void PlayerWindow::StopIdleScrollerAndClear() {
  if (!panel.IdleScrollerRunning()) return;
  panel.StopIdleScroller();
  panel.ClearTitleAndMeters();
}

void PlayerWindow::ResetElapsedTime() {
  panel.elapsedTime = 0;
  panel.ShowElapsedTime(0);
}

void PlayerWindow::UseEntry() {
  LPCWSTR entry = playlist.Entry(playlist.CurrentPosition());
  player.SetCurrentPath(entry != nullptr ? entry : u"");
}

void PlayerWindow::ShowEntryNotFound() {
  WCHAR caption[32];
  wsprintfW(caption, u"%d.", playlist.CurrentPosition() + 1);
  Caption((std::u16string(caption) + kFileNotFound).c_str());
}

bool PlayerWindow::StartSong() {
  const StartResult started = player.StartPlayback();
  switch (started.failure) {
    case StartFailure::kSongNotLoaded:
      MessageBoxW(window, u"MIDIファイルが開けません", player.CurrentPath(), MB_ICONEXCLAMATION);
      break;
    case StartFailure::kPortNotOpened:
      MessageBoxW(window, u"デバイスをオープンできません", u"エラー", MB_ICONHAND);
      break;
    case StartFailure::kNone:
    case StartFailure::kThreadNotCreated:
    case StartFailure::kClosed:
      break;
  }
  return static_cast<bool>(started);
}

bool PlayerWindow::PreCreate(CREATESTRUCTW& create) {
  OutputPort::PrepareDevice(kMainPlayerPolicy.portFallback);
  return MainWindow::PreCreate(create);
}

void PlayerWindow::Startup() {
  if (application == nullptr || application->commandLine.empty()) return;
  Caption(kEndedCaption);
  panel.StartIdleScroller();
  player.SetCurrentPath(application->commandLine.c_str());
  Play();
}

void PlayerWindow::OpenFile() {
  WCHAR chosen[file_browser::kPathChars] = {};
  fileBrowser.ownerWindow = window;
  fileBrowser.instance = Instance();
  fileBrowser.title = kOpenTitle;
  fileBrowser.result = chosen;
  if (fileBrowser.RunFileBrowser() != 1) return;
  if (playlist.IsActive()) playlist.ClearPlaylist();
  Stop();
  player.SetCurrentPath(chosen);
  Play();
}

void PlayerWindow::Play() {
  if (playLit) return;
  player.SetPaused(false);
  StopIdleScrollerAndClear();
  if (!IsSongFile(player.CurrentPath())) {
    PlayList();
    return;
  }
  if (StartSong()) {
    SetPlayingButtons(1);
    if (!playlist.IsActive()) {
      SetButtonState(kPrevious, 0);
      SetButtonState(kNext, 0);
    }
  } else {
    Caption(kFileNotFound);
    panel.StartIdleScroller();
  }
}

bool PlayerWindow::StartEntry() {
  UseEntry();
  if (StartSong()) {
    SetPlayingButtons(1);
    return true;
  }
  ShowEntryNotFound();
  GoIdle();
  return false;
}

void PlayerWindow::PlayList() {
  if (playlist.IsActive()) {
    // The current entry is missing or not a song: retry it, or pick another at random.
    if (random) playlist.PlayOrder(Playlist::Order::Random);
    if (StartEntry()) {
      SetButtonState(kPrevious, 1);
      SetButtonState(kNext, 1);
    }
    return;
  }
  const int answer = playlist.ReadPlaylist(player.CurrentPath());
  if (answer == playlist_answer::kRead) {
    playlist.PlayOrder(random ? Playlist::Order::Random : Playlist::Order::First);
    SetButtonState(kPrevious, 1);
    SetButtonState(kNext, 1);
    StartEntry();
    return;
  }
  for (const ListMessage& message : kListMessages) {
    if (message.answer == answer) {
      MessageBoxW(window, message.text, application != nullptr ? application->commandLine.c_str() : u"",
                  MB_ICONEXCLAMATION);
    }
  }
  GoIdle();
}

void PlayerWindow::Pause() {
  if (!playLit) return;
  if (player.IsPaused()) {
    player.SetPaused(false);
    player.ResumePlayback();
  } else {
    player.PausePlayback();
    player.SetPaused(true);
  }
}

void PlayerWindow::Stop() {
  player.StopPlayback();
  panel.StartIdleScroller();
  player.SetPaused(false);
  SetPlayingButtons(0);
  Caption(kStoppedCaption);
  ResetElapsedTime();
  if (playlist.IsActive() && random) {
    playlist.PlayOrder(Playlist::Order::Random);
    UseEntry();
  }
}

void PlayerWindow::SongEnded() {
  // A command from a song that a stop, a song change or the close has ended since.
  if (!player.TakeSongEnd()) return;
  player.StopPlayback();
  player.SetPaused(false);
  ResetElapsedTime();
  if (!playlist.IsActive()) {
    if (!repeat) return EndList();
    if (!StartSong()) {
      Caption(kFileNotFound);
      GoIdle();
    }
    return;
  }
  // An entry that does not start (its message shown) is passed over as the list moves on,
  // for one round of the list at most.
  bool failed = false;
  for (int tried = 0; tried < playlist.Count(); ++tried) {
    const int moved = playlist.PlayOrder(random ? Playlist::Order::Random : Playlist::Order::Next);
    if (moved != 1 && !(moved == 0 && repeat)) break;
    UseEntry();
    if (StartSong()) return;
    failed = true;
  }
  if (!failed) return EndList();
  ShowEntryNotFound();
  GoIdle();
}

void PlayerWindow::EndList() {
  Caption(kEndedCaption);
  GoIdle();
}

void PlayerWindow::Previous() {
  if (!playlist.IsActive()) return;
  player.SetPaused(false);
  player.StopPlayback();
  StopIdleScrollerAndClear();
  ResetElapsedTime();
  playlist.PlayOrder(random ? Playlist::Order::Random : Playlist::Order::Previous);
  StartEntry();
}

void PlayerWindow::Next() {
  if (!playlist.IsActive()) return;
  player.SetPaused(false);
  player.StopPlayback();
  StopIdleScrollerAndClear();
  ResetElapsedTime();
  playlist.PlayOrder(random ? Playlist::Order::Random : Playlist::Order::Next);
  StartEntry();
}

void PlayerWindow::SetVolumeAt(LPARAM point) {
  // Signed, so a pen dragged beyond the window's left or top edge still turns the knob.
  const auto x = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(point)));
  const auto y = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(point)));
  const auto setting = layout::KnobAt(x, y);
  if (!setting) return;
  player.SetMasterVolume(static_cast<BYTE>(setting->volume));
  DrawKnob(setting->indicatorX, setting->indicatorY);
}

void PlayerWindow::StepChannel(int step) { panel.StepChannel(step); }

void PlayerWindow::OpenSettings() {
  if (application == nullptr) return;
  SettingsDialog dialog;
  dialog.RunModal(SettingsDialog::kResource, *application);
}

LRESULT PlayerWindow::OnClose() {
  player.Close();
  panel.StopIdleScroller();
  return MainWindow::OnClose();
}
