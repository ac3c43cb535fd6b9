/*
 * Maps points on the skin to hit areas, identifiers to areas and sprite sources, and knob points
 * to volumes and back. FindArea tests rectangles only, in table order, and Contains adds the
 * circle test. KnobAt and KnobFor share the centre, the 12-pixel indicator radius and
 * kVolumePerRadian, so a volume set by one is drawn the same way by the other.
 */
#include "shell/main_window_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace layout {
namespace {

constexpr int kAny = 0xFFFF;

// Tested from top to bottom; the first rectangle that holds the point decides.
constexpr Area kAreas[] = {
    {40001, Press::kButton, 78, 105, 117, 144, 91, 130, 28},   // play
    {40002, Press::kButton, 12, 39, 117, 144, 25, 130, 28},    // pause
    {40003, Press::kButton, 45, 72, 117, 144, 58, 130, 28},    // stop
    {40005, Press::kButton, 54, 74, 150, 169, 64, 159, 20},    // previous
    {40006, Press::kButton, 78, 98, 150, 169, 88, 159, 20},    // next
    {40007, Press::kButton, 108, 128, 150, 169, 118, 159, 20}, // repeat
    {40008, Press::kButton, 132, 152, 150, 169, 142, 159, 20}, // random
    {40012, Press::kButton, 138, 158, 102, 122, 148, 112, 20}, // open
    {40009, Press::kButton, 119, 139, 124, 144, 129, 134, 20}, // settings
    {40010, Press::kKnob, 164, 208, 105, 149, 186, 127, 45},   // volume knob
    {40011, Press::kCorner, 201, 214, 7, 20},                  // corner area
    {8, Press::kButton, 218, 230, 158, 170, 224, 164, 13},     // exit
    {0, Press::kChannelUp, 197, 199, 35, 36},
    {0, Press::kChannelDown, 197, 199, 39, 41},
    {0, Press::kChannelColumn, 197, 199, 0, kAny},
    {0, Press::kDisplay, 29, 212, 18, 96},
};
// Kept outside kAreas, so AreaOf never finds it. Its rectangle covers every WORD point, so it
// catches whatever the table misses.
constexpr Area kWindowDragArea{40099, Press::kWindowDrag, 0, kAny, 0, kAny};

constexpr Sprite kSprites[] = {
    {40001, 78, 117, 28, 56, 178, 56, 206, 56, 234},
    {40002, 12, 117, 28, 0, 178, 0, 206, 0, 234},
    {40003, 45, 117, 28, 28, 178, 28, 206, 28, 234},
    {40005, 54, 149, 20, 126, 178, 126, 199, 126, 220},
    {40006, 78, 149, 20, 147, 178, 147, 199, 147, 220},
    {40007, 108, 149, 20, 84, 220, 84, 241, 126, 241},
    {40008, 132, 149, 20, 105, 220, 105, 241, 147, 241},
    {40012, 138, 102, 20, 105, 178, 105, 199, 105, 199},
    {40009, 119, 124, 20, 84, 178, 84, 199, 84, 199},
    {8, 214, 155, 19, 182, 223, 182, 204, 182, 204},
};

bool InRectangle(const Area& area, WORD x, WORD y) {
  return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

}  // namespace

// Overlaps go to the earlier row. (198, 50) lies in both the channel column and the display, and
// lands on the column.
const Area& FindArea(WORD x, WORD y) {
  for (const Area& area : kAreas) {
    if (InRectangle(area, x, y)) return area;
  }
  return kWindowDragArea;
}

bool Contains(const Area& area, WORD x, WORD y) {
  if (!InRectangle(area, x, y)) return false;
  if (area.radius == 0) return true;
  const int dx = x - area.centreX;
  const int dy = y - area.centreY;
  return dx * dx + dy * dy <= area.radius * area.radius;
}

const Area* AreaOf(WORD id) {
  for (const Area& area : kAreas) {
    // The unnamed areas all share id 0, so AreaOf(0) returns null rather than any of them.
    if (area.id == id && id != 0) return &area;
  }
  return nullptr;
}

const Sprite* SpriteOf(WORD id) {
  for (const Sprite& sprite : kSprites) {
    if (sprite.id == id) return &sprite;
  }
  return nullptr;
}

// 127 / (5 pi / 3): the 300 degrees of the knob's travel span the volume's range, to the
// nearest step, so that the end of the travel gives 127.
constexpr double kVolumePerRadian = 24.25521332720485;

std::optional<KnobSetting> KnobAt(int x, int y) {
  // At the centre d is 0 and the direction is undefined.
  if (x == kKnobX && y == kKnobY) return std::nullopt;
  const double dx = x - kKnobX;
  const double dy = y - kKnobY;
  const double d = std::sqrt(dx * dx + dy * dy);
  const double toward = std::acos(std::clamp(dy / d, -1.0, 1.0));
  // acos of the downward component cannot tell left from right. Points right of the centre
  // therefore take 2 pi minus it, so the angle runs from 0 to 2 pi clockwise.
  const double angle = x <= kKnobX ? toward : 2 * std::numbers::pi - toward;
  if (angle > 5 * std::numbers::pi / 3) return std::nullopt;
  // (174, 127), 12 pixels to the left, gives angle pi/2 and volume lround(38.1) = 38. (186, 115),
  // straight above, gives pi and 76. The dot's coordinates are truncated toward zero.
  return KnobSetting{static_cast<int>(std::lround(angle * kVolumePerRadian)), static_cast<int>(kKnobX + 12 * dx / d),
                     static_cast<int>(kKnobY + 12 * dy / d)};
}

KnobSetting KnobFor(int volume) {
  // The angle runs clockwise from straight down, which on the screen is toward the left.
  const double angle = std::clamp(volume, 0, 127) / kVolumePerRadian;
  // Volume 127 gives angle 5 pi/3, so the dot is at (196, 133). A volume of 200 is clamped first
  // and reported as 127.
  return KnobSetting{std::clamp(volume, 0, 127), static_cast<int>(kKnobX - 12 * std::sin(angle)),
                     static_cast<int>(kKnobY + 12 * std::cos(angle))};
}

}  // namespace layout
