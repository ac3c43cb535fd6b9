// The sequencer's drawing on the skin: the meters fall one row every 42 ms with the skin's
// colour strip, and the title scrolls into the text band one pixel every 52 ms. The display
// draws the steps when its thread reads the feed, never on the sequencer thread.
#include <chrono>
#include <thread>
#include <vector>

#include "display_fixture.h"
#include "engine_fixture.h"
#include "shell/display_panel.h"
#include "shell/display_panel_layout.h"
#include "shell/player_display.h"

namespace {

class SequencerDrawing : public EngineTest {
 protected:
  // The main player's display on the skin surfaces, new for each SetUp.
  PlayerOwner& FreshOwner() override {
    display_.reset();
    panel_ = std::make_unique<DisplayPanel>(window_);
    display_ = std::make_unique<PlayerDisplay>(window_, *panel_);
    return *display_;
  }
  DisplayPanel& panel() { return *panel_; }
  void ReadDisplay() override { display_->Refresh(); }

  // Whether meter column `channel` shows a bar of m rows and LCD ground above it, on both
  // surfaces.
  bool Bar(int channel, int m) const {
    const int x = lcd::MeterX(channel);
    for (HDC dc : {window_.windowDC, window_.backBuffer}) {
      if (!DisplaySurfaces::SameBlock(dc, x, 87 - m, surfaces_.Skin(), 175, 256 - m, 7, m)) return false;
      if (!DisplaySurfaces::Filled(dc, {x, 35, x + 7, 87 - m}, DisplaySurfaces::kLcd)) return false;
    }
    return true;
  }

  // Every pixel of the window DC and the back buffer.
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> pixels;
    for (HDC dc : {window_.windowDC, window_.backBuffer}) {
      for (int y = 0; y < MainWindow::kBufferHeight; ++y)
        for (int x = 0; x < MainWindow::kWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
    }
    return pixels;
  }

  MainWindow window_;
  DisplaySurfaces surfaces_{window_};
  std::unique_ptr<DisplayPanel> panel_;
  std::unique_ptr<PlayerDisplay> display_;
};

TEST_F(SequencerDrawing, MetersFallOneRowEveryFortyTwoMilliseconds) {
  // Channel 0 rises to 50, channel 1 (volume 100) to 39; channel 2, volume unknown, stays.
  Prepare(OneTrack({{0, "B0 07 7F"}, {0, "90 3C 7F"}, {0, "B1 07 64"}, {0, "91 3C 7F"}, {0, "92 3C 7F"}}));
  const struct {
    DWORD step;
    int first, second;
  } cases[] = {{41, 50, 39}, {42, 49, 38}, {84, 48, 37}, {42 * 39, 11, 0}, {42 * 50, 0, 0}};
  for (const auto& c : cases) {
    RunTo(kStart + c.step);
    EXPECT_EQ(panel().level[0], c.first) << c.step;
    EXPECT_EQ(panel().level[1], c.second) << c.step;
    // A rise is drawn at the next fall, so before the first fall no bar shows.
    EXPECT_TRUE(Bar(0, c.step < 42 ? 0 : c.first)) << c.step;
    EXPECT_TRUE(Bar(1, c.step < 42 ? 0 : c.second)) << c.step;
    EXPECT_TRUE(Bar(2, 0)) << c.step;
  }
}

TEST_F(SequencerDrawing, TitleEntersTheBandFromTheRight) {
  Prepare(OneTrack({smf::Text(0, 0x03, "Scrolling Title"), {0, "90 3C 7F"}}));
  SIZE extent = {};
  GetTextExtentExPointW(window_.windowDC, u"Scrolling Title", 15, 0, nullptr, nullptr, &extent);
  const int width = extent.cx;
  ASSERT_GT(width, 40);
  ASSERT_LT(width + 30, 179);

  const int32_t position = width + 30;
  RunTo(kStart + 52 * static_cast<DWORD>(position));
  EXPECT_EQ(panel().titleScrollPosition, position);
  // The title's image, w + 2 wide, stands at x = 211 - position; the band around it keeps
  // the LCD's ground.
  const int left = 211 - position;
  int inked = 0;
  for (int x = left; x < left + width; ++x) {
    inked += !DisplaySurfaces::Filled(window_.windowDC, {x, 18, x + 1, 34}, DisplaySurfaces::kLcd);
  }
  EXPECT_GT(inked, width / 2);
  for (HDC dc : {window_.windowDC, window_.backBuffer}) {
    EXPECT_TRUE(DisplaySurfaces::Filled(dc, {31, 18, left, 34}, DisplaySurfaces::kLcd));
    EXPECT_TRUE(DisplaySurfaces::Filled(dc, {left + width + 2, 18, 210, 34}, DisplaySurfaces::kLcd));
  }
  EXPECT_TRUE(DisplaySurfaces::SameBlock(window_.windowDC, 31, 18, window_.backBuffer, 31, 18, 179, 16));
}

// The sequencer thread plays 60 steps (readouts, a tempo, a note, a meter fall, a title
// step, the elapsed time) without a pixel changing; the reading thread then draws them all.
TEST_F(SequencerDrawing, OnlyTheReadingThreadDraws) {
  UseSong(OneTrack({smf::Text(0, 0x03, "Title"), {0, "B0 07 7F"}, {0, "B0 0A 20"}, smf::Tempo(0, 500000),
                    {0, "90 3C 7F"}, {50, "80 3C 00"}}));
  ASSERT_TRUE(player().StartPlayback());
  ce::WaitForVirtualClockWaiters(1);  // the first pass has run
  const std::vector<COLORREF> started = Pixels();

  // One pass of 60 steps; the note-off is written in it, and the thread then waits again.
  ce::AdvanceVirtualClock(60);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Writes().size() < 4 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(Writes().size(), 4u);
  ce::WaitForVirtualClockWaiters(1);
  EXPECT_TRUE(Pixels() == started) << "drawn on the sequencer thread";
  EXPECT_EQ(panel().level[0], 49);

  display_->Refresh();
  EXPECT_EQ(panel().ChannelRow(DisplayPanel::kVolume), 127);
  EXPECT_EQ(panel().ChannelRow(DisplayPanel::kPan), 0x20);
  EXPECT_EQ(panel().TempoRow(), 120);
  EXPECT_EQ(panel().elapsedTime, 6);
  EXPECT_EQ(panel().titleScrollPosition, 1);
  EXPECT_TRUE(Bar(0, 49));
  EXPECT_FALSE(Pixels() == started);
  player().StopPlayback();
}

}  // namespace
