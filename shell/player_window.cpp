/*
 * Implements the main player's operations. Each transport command goes through Show, which first
 * sets the buttons from the playback state and then applies what the returned view asks for: a
 * caption, the idle scroller, a time reset or a failure box. The overrides of the creation,
 * command, button-release and mouse-move handlers call the base class first and then publish to
 * the media controls, so the bus sees the result of each change.
 */
#include "shell/player_window.h"

#include <ce/text.h>
#include <ce/windows.h>

#include "players/player_boxes.h"
#include "ports/output_port.h"
#include "settings/settings.h"
#include "shell/application.h"
#include "shell/file_browser_folder.h"
#include "shell/main_window_layout.h"
#include "shell/settings_dialog.h"

PlayerWindow::PlayerWindow() = default;

PlayerWindow::~PlayerWindow() { panel.StopIdleScroller(); }

void PlayerWindow::Caption(LPCWSTR text) { SetWindowTextW(window, text); }

void PlayerWindow::BeforeStart(bool resetTime) {
  // The title and meters are cleared only when the idle scroller was running; otherwise a start
  // keeps what the panel shows.
  if (panel.IdleScrollerRunning()) {
    panel.StopIdleScroller();
    panel.ClearTitleAndMeters();
  }
  if (resetTime) ResetElapsedTime();
}

void PlayerWindow::ResetElapsedTime() {
  panel.elapsedTime = 0;
  panel.ShowElapsedTime(0);
}

void PlayerWindow::StartFailed(StartFailure failure) {
  players::ShowStartFailure(window, failure, player.CurrentPath());
}

void PlayerWindow::ListRefused(PlaylistErrc reason) {
  const WCHAR* text = players::SharedListRefusal(reason);
  // These two reasons get this player's own texts in place of the shared ones. A reason that ends
  // up with no text shows no box.
  if (reason == PlaylistErrc::kNoEntries) text = u"リストの中にファイルが見つかりませんでした";
  if (reason == PlaylistErrc::kTooManyEntries) text = u"300個を超えるファイルはロードできません";
  if (text == nullptr) return;
  MessageBoxW(window, text, application != nullptr ? application->commandLine.c_str() : u"", MB_ICONEXCLAMATION);
}

void PlayerWindow::Show(const TransportView& view) {
  // Play, pause and stop share one lit state, on unless stopped. The step buttons change only when
  // the view carries a value.
  const int on = transport.State() != PlaybackState::kStopped;
  SetButtonState(kPlayCommand, on);
  SetButtonState(kPauseCommand, on);
  SetButtonState(kStopCommand, on);
  if (view.stepsEnabled) {
    SetButtonState(kPrevious, *view.stepsEnabled);
    SetButtonState(kNext, *view.stepsEnabled);
  }
  using Text = TransportView::Caption;
  switch (view.caption) {
    case Text::kUnchanged:
      break;
    case Text::kStopped:
      Caption(kStoppedCaption);
      break;
    case Text::kEnded:
      Caption(kEndedCaption);
      break;
    case Text::kNotFound:
      Caption(kFileNotFound);
      break;
    case Text::kEntryNotFound: {
      WCHAR number[32];
      // Entry 7 gives the caption "7.FileNotFound".
      wsprintfW(number, u"%d.", view.entry);
      Caption((std::u16string(number) + kFileNotFound).c_str());
      break;
    }
  }
  if (view.enterIdle) panel.StartIdleScroller();
  if (view.resetElapsedTime) ResetElapsedTime();
  if (view.portFailed) StartFailed(StartFailure::kPortNotOpened);
}

bool PlayerWindow::PreCreate(CREATESTRUCTW& create) {
  const settings::Record stored = settings::Load(settings::Access::kExisting).record;
  // Reads the stored device without creating the settings, and prepares it before the base class
  // creates the window.
  OutputPort::PrepareDevice(stored.deviceName ? stored.deviceName->c_str() : nullptr, kMainPlayerPolicy.portFallback);
  return MainWindow::PreCreate(create);
}

LRESULT PlayerWindow::OnCreate(const CREATESTRUCTW& create) {
  // The server attaches to the window before the base creation runs. The publish that follows
  // reports the finished state.
  media.Start();
  const LRESULT result = MainWindow::OnCreate(create);
  media.Publish();
  return result;
}

LRESULT PlayerWindow::OnCommand(WORD notification, WORD id, LPARAM lParam) {
  const LRESULT result = MainWindow::OnCommand(notification, id, lParam);
  media.Publish();
  return result;
}

void PlayerWindow::OnLButtonUp(WPARAM flags, LPARAM point) {
  MainWindow::OnLButtonUp(flags, point);
  media.Publish();
}

void PlayerWindow::OnMouseMove(WPARAM flags, LPARAM point) {
  MainWindow::OnMouseMove(flags, point);
  // Moves publish only while the knob area is pressed, since there the volume follows the pen.
  if (pressedArea == kKnob) media.Publish();
}

void PlayerWindow::Startup() {
  // Without a command-line path the window stays as created. Otherwise that path becomes current
  // and plays.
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
  // Any result other than 1 leaves playback untouched.
  if (fileBrowser.RunFileBrowser() != 1) return;
  OpenPath(chosen);
}

void PlayerWindow::OpenPath(LPCWSTR path) {
  // An active playlist is dropped and playback stopped before the new path is set and played.
  if (playlist.IsActive()) playlist.ClearPlaylist();
  Stop();
  player.SetCurrentPath(path);
  Play();
}

void PlayerWindow::Play() { Show(transport.Play(Modes())); }
void PlayerWindow::Pause() { Show(transport.Pause()); }
void PlayerWindow::Stop() { Show(transport.Stop(Modes())); }
void PlayerWindow::SongEnded() { Show(transport.SongEnded(Modes())); }
void PlayerWindow::Previous() { Show(transport.Previous(Modes())); }
void PlayerWindow::Next() { Show(transport.Next(Modes())); }

void PlayerWindow::SetVolumeAt(LPARAM point) {
  // Signed, so a pen dragged beyond the window's left or top edge still turns the knob.
  const auto x = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(point)));
  const auto y = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(point)));
  // A pen at x -3 on the centre row reads as -3 rather than 65533, and sets volume 38 like any
  // point left of the centre on that row.
  const auto setting = layout::KnobAt(x, y);
  // At the centre or in the dead sector, neither the volume nor the knob changes.
  if (!setting) return;
  player.SetMasterVolume(static_cast<BYTE>(setting->volume));
  DrawKnob(setting->indicatorX, setting->indicatorY);
}

void PlayerWindow::SetVolume(int volume) {
  const layout::KnobSetting setting = layout::KnobFor(volume);
  player.SetMasterVolume(static_cast<BYTE>(setting.volume));
  DrawKnob(setting.indicatorX, setting.indicatorY);
}

void PlayerWindow::StepChannel(int step) { panel.StepChannel(step); }

void PlayerWindow::OpenSettings() {
  if (application == nullptr) return;
  SettingsDialog dialog;
  dialog.RunModal(SettingsDialog::kResource, *application);
}

void PlayerWindow::OnTimer(UINT_PTR id) {
  if (id == PlayerDisplay::kRefreshTimer) display.Refresh();
}

LRESULT PlayerWindow::OnClose() {
  transport.Close();
  panel.StopIdleScroller();
  return MainWindow::OnClose();
}
