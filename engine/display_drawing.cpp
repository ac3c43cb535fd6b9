// The sequencer's drawing on the main window's window DC and back buffer: the song title
// scrolling through the text band and the level meters falling.
#include <ce/gdi.h>

#include "engine/player.h"
#include "shell/display_panel.h"
#include "shell/display_panel_band.h"
#include "shell/display_panel_layout.h"
#include "shell/main_window.h"

void Player::PrepareTitle() {
  titleBand_ = std::make_unique<TextBand>(window_, panel_.BackgroundBrush(), panel_.Title());
}

// Moves the title one pixel; it starts again once it has left the band.
void Player::MoveTitle() {
  const int32_t position = titleBand_->Next(panel_.titleScrollPosition);
  panel_.titleScrollPosition = position;
  titleBand_->Show(position);
}

// Every meter above 0 drops one row: the row it leaves goes back to the background and the
// bar of m rows is redrawn from the bottom m rows of the skin's meter strip.
void Player::FallMeters() {
  for (int channel = 0; channel < DisplayPanel::kChannels; ++channel) {
    auto& level = panel_.level[channel];
    if (level <= 0) continue;
    const int32_t m = --level;
    const int x = lcd::MeterX(channel);
    const RECT vacated = {x, lcd::kMeterFloor - 1 - m, x + lcd::kMeterWidth, lcd::kMeterFloor - m};
    for (HDC surface : {window_.windowDC, window_.backBuffer}) {
      FillRect(surface, &vacated, panel_.BackgroundBrush());
      BitBlt(surface, x, lcd::kMeterFloor - m, lcd::kMeterWidth, m, window_.backBuffer, lcd::kStripX,
             lcd::kStripFloor - m, SRCCOPY);
    }
  }
}
