/*
 * Receives the engine's callbacks for the main player and turns them into drawing on the panel and
 * the window. SequencerStarting builds the title band and starts the refresh timer, and
 * SequencerEnding stops it; between the two, Refresh drains the feed once per tick. The song's end
 * and a port failure both post the same command to the window instead of acting here, so the
 * transport handles them later from the window's message queue.
 */
#include "shell/player_display.h"

#include <ce/gdi.h>
#include <ce/messages.h>
#include <ce/windows.h>

#include "players/player_boxes.h"
#include "shell/display_panel.h"
#include "shell/display_panel_band.h"
#include "shell/display_panel_layout.h"
#include "shell/main_window.h"

PlayerDisplay::PlayerDisplay(MainWindow& window, DisplayPanel& panel) : window_(window), panel_(panel) {}

PlayerDisplay::~PlayerDisplay() = default;

ChannelTables& PlayerDisplay::Channels() { return panel_; }

PlaybackSettings PlayerDisplay::Settings() { return ReadPlaybackSettings(kMainPlayerPolicy.suspendGuard); }

void PlayerDisplay::ShowTitle(LPCWSTR title) {
  panel_.SetTitle(title);
  SetWindowTextW(window_.window, title);
}

void PlayerDisplay::ShowTimebase(DWORD division) {
  panel_.ShowNumber(static_cast<int>(division), DisplayPanel::kTimebaseRow);
}

void PlayerDisplay::ShowPortNotice(PortNotice notice) { players::ShowPortNotice(notice); }

void PlayerDisplay::SequencerStarting(LPCWSTR deviceName) {
  titleBand_ = std::make_unique<TextBand>(window_, panel_.BackgroundBrush(), panel_.Title());
  panel_.PrepareGlyphs();
  panel_.ShowDeviceKind(deviceName);
  // Without a window no timer is set, and KillTimer is skipped to match.
  if (window_.window != nullptr) SetTimer(window_.window, kRefreshTimer, kRefreshPeriod, nullptr);
}

void PlayerDisplay::SequencerEnding() {
  if (window_.window != nullptr) KillTimer(window_.window, kRefreshTimer);
  // A last Refresh draws what the feed still holds. It must run before titleBand_ is reset,
  // because a title step dereferences it.
  Refresh();
  titleBand_.reset();
  panel_.ReleaseGlyphs();
}

void PlayerDisplay::PlaybackStopped() { panel_.ClearTitleAndMeters(); }

void PlayerDisplay::Refresh() {
  static_assert(static_cast<int>(ChannelReadout::kExpression) == DisplayPanel::kExpression);
  const DisplayFeed::News news = feed_.Take();
  const int channel = panel_.selectedChannel;
  for (int kind = 0; kind < kChannelReadouts; ++kind) {
    // Only the selected channel's bit in each readout mask matters. With channel 3 selected, the
    // bit tested is 8.
    if ((news.changed[kind] & (1u << channel)) == 0) continue;
    panel_.ShowChannelValue(channel, panel_.Of(static_cast<ChannelReadout>(kind))[channel], kind);
  }
  if (news.tempo) panel_.ShowNumber(*news.tempo, DisplayPanel::kTempoRow);
  if (news.elapsedTime) {
    // The elapsed time is also kept on the panel, where the media controls read the playing
    // position.
    panel_.elapsedTime = *news.elapsedTime;
    panel_.ShowElapsedTime(*news.elapsedTime);
  }
  for (uint32_t step = 0; step < news.titleSteps; ++step) TitleStep();
  for (const MeterFall& fall : news.falls) DrawFall(fall);
}

// Moves the title one pixel; it starts again once it has left the band.
void PlayerDisplay::TitleStep() {
  const int32_t position = titleBand_->Next(panel_.titleScrollPosition);
  panel_.titleScrollPosition = position;
  titleBand_->Show(position);
}

// A meter that dropped to m units: the row it left goes back to the background and the bar
// of m rows is redrawn from the bottom m rows of the skin's meter strip.
void PlayerDisplay::DrawFall(const MeterFall& fall) {
  for (int channel = 0; channel < DisplayPanel::kChannels; ++channel) {
    if ((fall.fallen & (1u << channel)) == 0) continue;
    const int32_t m = fall.levels[channel];
    const int x = lcd::MeterX(channel);
    // With m = 5, the single row from kMeterFloor - 6 to kMeterFloor - 5 is cleared. The five rows
    // ending at kStripFloor are then copied to the meter's place, on the window and in the back
    // buffer alike.
    const RECT vacated = {x, lcd::kMeterFloor - 1 - m, x + lcd::kMeterWidth, lcd::kMeterFloor - m};
    for (HDC surface : {window_.windowDC, window_.backBuffer}) {
      FillRect(surface, &vacated, panel_.BackgroundBrush());
      BitBlt(surface, x, lcd::kMeterFloor - m, lcd::kMeterWidth, m, window_.backBuffer, lcd::kStripX,
             lcd::kStripFloor - m, SRCCOPY);
    }
  }
}

void PlayerDisplay::SongEnded() { PostMessageW(window_.window, WM_COMMAND, MainWindow::kSongEndCommand, 0); }

void PlayerDisplay::PortFailed() { PostMessageW(window_.window, WM_COMMAND, MainWindow::kSongEndCommand, 0); }
