// The idle scroller: the banner moves one pixel every 30 ms through the text band, counts
// a long gap as 10 ms, and goes on where it stopped when the scroller starts again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "display_fixture.h"
#include "shell/display_panel.h"
#include "shell/display_panel_band.h"
#include "shell/display_panel_layout.h"

namespace {

class DisplayScroller : public ::testing::Test {
 protected:
  void SetUp() override { ce::UseVirtualClock(0); }
  void TearDown() override { ce::UseRealClock(); }

  // Whether band column x shows only the LCD's background.
  bool Empty(HDC dc, int x) const { return DisplaySurfaces::Filled(dc, {x, 18, x + 1, 34}, DisplaySurfaces::kLcd); }

  MainWindow window_;
  DisplaySurfaces surfaces_{window_};
  DisplayPanel panel_{window_};
};

TEST_F(DisplayScroller, StepsEveryThirtiethMillisecondAndCountsLongGapsAsTen) {
  const TextBand banner(window_, panel_.BackgroundBrush(), u"Melodeck ver.2.00");
  ASSERT_GT(banner.Width(), 60);
  const struct {
    DWORD now;
    int32_t position;
  } passes[] = {{29, 0}, {30, 1}, {90, 3}, {240, 3}, {260, 4}, {261, 4}, {262, 4}, {290, 5}};
  for (const auto& p : passes) {
    panel_.ScrollBanner(banner, p.now);
    EXPECT_EQ(panel_.IdleScrollerPosition(), p.position) << p.now;
  }

  // At position 60 the banner's first 59 columns stand at x 151-209, with the LCD's ground
  // to their left; the screen and the back buffer agree.
  for (DWORD now = 320; panel_.IdleScrollerPosition() < 60; now += 30) panel_.ScrollBanner(banner, now);
  int inked = 0;
  for (int x = 151; x < 210; ++x) inked += !Empty(window_.windowDC, x);
  EXPECT_GT(inked, 10);
  EXPECT_TRUE(Empty(window_.windowDC, 150));
  EXPECT_TRUE(DisplaySurfaces::SameBlock(window_.windowDC, 31, 18, window_.backBuffer, 31, 18, 179, 16));

  // Once the banner has left the band, the position starts again at 0.
  const int32_t last = banner.Width() + lcd::kBandRight;
  EXPECT_EQ(banner.Next(last - 1), last);
  EXPECT_EQ(banner.Next(last), 0);
}

TEST_F(DisplayScroller, ThreadScrollsUntilStoppedAndResumesWhereItStopped) {
  // Moves the clock a millisecond at a time until the thread has reached `position`;
  // answers the lowest position seen on the way.
  auto scrollTo = [this](int32_t position) {
    int32_t lowest = panel_.IdleScrollerPosition();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (panel_.IdleScrollerPosition() < position && std::chrono::steady_clock::now() < deadline) {
      ce::AdvanceVirtualClock(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      lowest = std::min(lowest, panel_.IdleScrollerPosition());
    }
    return lowest;
  };
  panel_.StartIdleScroller();
  panel_.StartIdleScroller();
  EXPECT_TRUE(panel_.IdleScrollerRunning());
  scrollTo(2);
  panel_.StopIdleScroller();
  EXPECT_FALSE(panel_.IdleScrollerRunning());
  const int32_t stopped = panel_.IdleScrollerPosition();
  EXPECT_GE(stopped, 2);

  panel_.StartIdleScroller();
  EXPECT_EQ(scrollTo(stopped + 1), stopped) << "the banner goes on where it stopped";
  EXPECT_EQ(panel_.IdleScrollerPosition(), stopped + 1);
  panel_.StopIdleScroller();
}

}  // namespace
