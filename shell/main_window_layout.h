// The geometry of the main window's skin: the hit areas that presses are tested against,
// the sprite table of the buttons' looks, and the volume knob's angle arithmetic.
#pragma once
#include <optional>

#include <ce/types.h>

namespace layout {

// What a press on an area does.
enum class Press {
  kButton,         // pressed look and capture; the action runs on release inside the area
  kKnob,           // capture; sets the volume where the pen moves and is released
  kCorner,         // capture; nothing else
  kChannelUp,      // steps the selected channel at once, no capture
  kChannelDown,
  kChannelColumn,  // nothing, no capture
  kDisplay,        // capture; nothing else
  kWindowDrag,     // everywhere else: capture and drag the window
};

struct Area {
  WORD id;  // 0 for areas without an identifier
  Press press;
  int left, right, top, bottom;  // inclusive
  int centreX = 0, centreY = 0, radius = 0;  // radius 0: no circle
};

// The first area whose rectangle holds the point, in table order; the window-drag area when none.
const Area& FindArea(WORD x, WORD y);
// Whether the point lies in the area's rectangle and, where it has one, its circle.
bool Contains(const Area& area, WORD x, WORD y);
// The area with this identifier, or null.
const Area* AreaOf(WORD id);

struct Sprite {
  WORD id;
  int x, y, size;           // place on the face
  int pressedX, pressedY;   // sources in the sprite rows
  int setX, setY;           // released, flag set
  int clearX, clearY;       // released, flag clear
};
// The button's sprites, or null for an identifier without any.
const Sprite* SpriteOf(WORD id);

// The volume knob.
inline constexpr int kKnobX = 186;
inline constexpr int kKnobY = 127;
struct KnobSetting {
  int volume;                  // 0 straight down to 127 at 300 degrees clockwise
  int indicatorX, indicatorY;  // the indicator dot's centre, 12 pixels out from the centre
};
// Empty at the centre itself and in the dead sector beyond 300 degrees.
std::optional<KnobSetting> KnobAt(int x, int y);
// The knob turned to `volume` (0-127), as KnobAt would set it.
KnobSetting KnobFor(int volume);

// Sources and places of the knob's drawing in the back buffer.
inline constexpr int kKnobImageX = 202, kKnobImageY = 183, kKnobImageSize = 37;
inline constexpr int kKnobPlaceX = 168, kKnobPlaceY = 109;
inline constexpr int kDotMaskX = 176, kDotMaskY = 184;
inline constexpr int kDotColourX = 168, kDotColourY = 184;
inline constexpr int kDotSize = 8;
inline constexpr int kDotOffset = 3;  // the dot's image starts this far up and left of its centre

}  // namespace layout
