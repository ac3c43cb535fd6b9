// The skin's hit areas, the buttons' sprites and the volume knob's arithmetic.
#include <gtest/gtest.h>

#include "shell/main_window_layout.h"

namespace {

using layout::Press;

struct PressCase {
  WORD x, y;
  WORD id;  // of the area found
  Press press;
  bool inside;  // rectangle and circle
};

TEST(MainWindowLayout, PressesFindTheFirstAreaOfTheTable) {
  const PressCase cases[] = {
      {91, 130, 40001, Press::kButton, true},   // play, centre
      {78, 117, 40001, Press::kButton, true},   // play, corner: the circle covers the square
      {25, 130, 40002, Press::kButton, true},
      {58, 130, 40003, Press::kButton, true},
      {64, 159, 40005, Press::kButton, true},
      {88, 159, 40006, Press::kButton, true},
      {118, 159, 40007, Press::kButton, true},
      {142, 159, 40008, Press::kButton, true},
      {148, 112, 40012, Press::kButton, true},
      {129, 134, 40009, Press::kButton, true},
      {186, 127, 40010, Press::kKnob, true},
      {164, 105, 40010, Press::kKnob, true},  // the knob's circle is wider than its square
      {205, 10, 40011, Press::kCorner, true},
      {205, 19, 40011, Press::kCorner, true},  // above the display area that it overlaps
      {224, 164, 8, Press::kButton, true},
      {218, 158, 8, Press::kButton, true},
      {198, 35, 0, Press::kChannelUp, true},
      {198, 36, 0, Press::kChannelUp, true},
      {198, 40, 0, Press::kChannelDown, true},
      {198, 38, 0, Press::kChannelColumn, true},
      {199, 170, 0, Press::kChannelColumn, true},
      {100, 50, 0, Press::kDisplay, true},
      {29, 18, 0, Press::kDisplay, true},
      {28, 18, 40099, Press::kWindowDrag, true},
      {5, 5, 40099, Press::kWindowDrag, true},
      {0xFFFF, 0xFFFF, 40099, Press::kWindowDrag, true},  // a captured release left of the window
  };
  for (const PressCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    const layout::Area& area = layout::FindArea(c.x, c.y);
    EXPECT_EQ(area.id, c.id);
    EXPECT_EQ(area.press, c.press);
    EXPECT_EQ(layout::Contains(area, c.x, c.y), c.inside);
  }
}

TEST(MainWindowLayout, PointsOutsideTheCircleAreOutside) {
  const layout::Area small{1, Press::kButton, 0, 10, 0, 10, 5, 5, 3};
  EXPECT_TRUE(layout::Contains(small, 5, 2));   // on the circle
  EXPECT_FALSE(layout::Contains(small, 0, 0));  // in the square, outside the circle
  EXPECT_FALSE(layout::Contains(small, 7, 8));
}

TEST(MainWindowLayout, ReleasesAreTestedAgainstThePressedArea) {
  const layout::Area* play = layout::AreaOf(40001);
  ASSERT_NE(play, nullptr);
  EXPECT_TRUE(layout::Contains(*play, 105, 130));    // edge of rectangle and circle
  EXPECT_FALSE(layout::Contains(*play, 106, 130));   // off the rectangle
  EXPECT_FALSE(layout::Contains(*play, 0xFFFF, 130));
  EXPECT_EQ(layout::AreaOf(0), nullptr);
  EXPECT_EQ(layout::AreaOf(40099), nullptr);
}

TEST(MainWindowLayout, SpritesFollowTheTable) {
  const layout::Sprite* repeat = layout::SpriteOf(40007);
  ASSERT_NE(repeat, nullptr);
  EXPECT_EQ(repeat->size, 20);
  EXPECT_EQ(repeat->setX, 84);    // the flag chooses the column
  EXPECT_EQ(repeat->clearX, 126);
  const layout::Sprite* exit = layout::SpriteOf(8);
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(exit->size, 19);
  for (WORD none : {WORD{40010}, WORD{40011}, WORD{40099}, WORD{0}}) EXPECT_EQ(layout::SpriteOf(none), nullptr);
}

struct KnobCase {
  int x, y;
  int volume;  // -1: no setting
  int indicatorX, indicatorY;
};

TEST(MainWindowLayout, KnobAnglesGiveVolumesAndIndicatorPoints) {
  const KnobCase cases[] = {
      {186, 140, 0, 186, 139},     // straight down: 0
      {170, 127, 38, 174, 127},    // left, 90 degrees: trunc(pi/2 * 24.255...)
      {186, 110, 76, 186, 115},    // straight up, 180 degrees
      {200, 127, 114, 198, 127},   // right, 270 degrees
      {186, 127, -1, 0, 0},        // the centre itself
      {196, 145, -1, 0, 0},        // between 4 and 6 o'clock: the dead sector
      {196, 144, -1, 0, 0},
      {176, 137, 19, 177, 135},    // 45 degrees: 8.48 out each way, truncated
  };
  for (const KnobCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    const auto setting = layout::KnobAt(c.x, c.y);
    if (c.volume < 0) {
      EXPECT_FALSE(setting.has_value());
      continue;
    }
    ASSERT_TRUE(setting.has_value());
    EXPECT_EQ(setting->volume, c.volume);
    EXPECT_EQ(setting->indicatorX, c.indicatorX);
    EXPECT_EQ(setting->indicatorY, c.indicatorY);
  }
}

TEST(MainWindowLayout, KnobReachesFullVolumeJustBeforeTheDeadSector) {
  // 300 degrees clockwise from straight down points right and 30 degrees below the horizontal.
  const auto last = layout::KnobAt(186 + 1000, 127 + 577);   // 299.99 degrees
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->volume, 127);
  EXPECT_FALSE(layout::KnobAt(186 + 1000, 127 + 578).has_value());  // 300.03 degrees
}

// The knob turned to a volume (from the media controls) stands where a press would have put
// it: a press on its indicator dot reads the same volume, to within the dot's whole pixels.
// (The dot of 127 stands on the dead sector's very edge, where whole pixels can fall beyond.)
TEST(MainWindowLayout, KnobTurnedToAVolumeShowsItWhereAPressReadsIt) {
  for (int volume = 0; volume < 127; ++volume) {
    SCOPED_TRACE(volume);
    const layout::KnobSetting turned = layout::KnobFor(volume);
    EXPECT_EQ(turned.volume, volume);
    const auto pressed = layout::KnobAt(turned.indicatorX, turned.indicatorY);
    ASSERT_TRUE(pressed.has_value());
    EXPECT_NEAR(pressed->volume, volume, 3);
  }
  EXPECT_EQ(layout::KnobFor(-5).volume, 0);
  EXPECT_EQ(layout::KnobFor(200).volume, 127);
}

}  // namespace
