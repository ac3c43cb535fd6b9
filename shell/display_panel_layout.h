// The LCD's layout: where the text band, the meters and the readouts stand (client pixels
// of the main window, also places in the skin's face), the cells of the glyph strip, and
// the glyphs each readout shows for a value.
#pragma once
#include <array>
#include <cstdint>

#include <ce/types.h>

#include "settings/devices.h"

namespace lcd {

// The text band: text shows in x 31-209, rows 18-33; it is cleared as a whole.
inline constexpr int kBandLeft = 31;
inline constexpr int kBandRight = 211;  // a scrolled text's left edge starts here
inline constexpr int kBandTop = 18;
inline constexpr int kBandHeight = 16;
inline constexpr int kBandShown = 179;  // columns shown once the text has reached the left
inline constexpr RECT kBandClear = {30, 18, 211, 34};

// Meter column c spans x 32 + 8c to 38 + 8c; a bar of m rows occupies rows 87 - m to 86.
inline constexpr int kMeterLeft = 32;
inline constexpr int kMeterPitch = 8;
inline constexpr int kMeterWidth = 7;
inline constexpr int kMeterTop = 35;
inline constexpr int kMeterFloor = 87;  // one below the bottom row
// The meter colour strip in the sprite rows: a bar of m rows is its bottom m rows.
inline constexpr int kStripX = 175;
inline constexpr int kStripFloor = 256;
inline constexpr int MeterX(int channel) { return kMeterLeft + kMeterPitch * channel; }

// Glyphs: 3 x 5 cells of the strip (bitmap 106), cell k at x = 3k.
inline constexpr int kGlyphWidth = 3;
inline constexpr int kGlyphHeight = 5;
enum Glyph { kL = 10, kR = 11, kPlus = 12, kMinus = 13, kUnlit = 14, kE = 15 };
inline constexpr COLORREF kLit = RGB(0, 255, 0);
inline constexpr COLORREF kUnlitColour = RGB(0, 128, 0);

// The readout column: glyphs at x 189, 193, 197, copied as 11 x 5 (7 x 5 for two).
inline constexpr std::array<int, 3> kReadoutX = {189, 193, 197};
inline constexpr int kReadoutPitch = 4;
inline constexpr int kChannelNumberY = 36;
inline constexpr std::array<int, 5> kChannelValueY = {43, 49, 55, 61, 67};  // volume .. expression
inline constexpr int kTempoY = 75;
inline constexpr int kTimebaseY = 81;
inline constexpr int kDeviceY = 88;

// The time readout MM:SS:hh below the buttons.
inline constexpr int kTimeX = 16;
inline constexpr int kTimeY = 158;
inline constexpr int kTimeWidth = 27;
inline constexpr std::array<int, 6> kTimeDigitX = {16, 20, 26, 30, 36, 40};
inline constexpr std::array<int, 4> kTimeOverflowX = {18, 22, 28, 32};
inline constexpr int kFirstColonX = 24;
inline constexpr int kSecondColonX = 34;
inline constexpr int kOverflowColonX = 26;
inline constexpr std::array<int, 2> kColonDotY = {159, 161};

// The device row's families: the kind each stands for, the code it shows, and where the
// face's row labels hold the code's letters (C, O, M, T, G, X and S in the labels' style).
struct DeviceFamily {
  settings::DeviceKind kind;
  const WCHAR* code;
  std::array<POINT, 3> letters;
};
inline constexpr POINT kLetterC = {179, 36}, kLetterO = {179, 43}, kLetterM = {175, 75}, kLetterT = {167, 75},
                       kLetterG = {183, 88}, kLetterX = {179, 67}, kLetterS = {179, 81};
inline constexpr DeviceFamily kDeviceFamilies[] = {
    {settings::DeviceKind::kSerial, u"COM", {kLetterC, kLetterO, kLetterM}},
    {settings::DeviceKind::kCard, u"TGX", {kLetterT, kLetterG, kLetterX}},
    {settings::DeviceKind::kSoftwareSynthesizer, u"SSS", {kLetterS, kLetterS, kLetterS}},
    {settings::DeviceKind::kSystemMidi, u"MMM", {kLetterM, kLetterM, kLetterM}},
};

// Up to three glyphs of one readout.
struct Form {
  std::array<int, 3> glyphs;
  int count;
  bool operator==(const Form&) const = default;
};

// Volume, reverb, chorus, expression, tempo, timebase: leading zeros unlit; E R R out of
// 0-999.
Form ThreeDigits(int value);
// Pan: L R 0 at the centre (64), else L or R and the distance from it in two digits.
Form Pan(int value);
// A channel readout of kind 0-4 (-1, not seen yet, reads 8 8 8) or the channel number of
// kind 5 (the channel index plus one, two glyphs).
Form ChannelValue(int kind, int value);

// The time readout for hundredths of a second: digits of MM SS hh and the colons' looks
// (the first blinks with the seconds, the second with the hundredths). From 100 minutes
// on, and for a negative time, it reads E E : E E.
struct TimeForm {
  bool overflow;
  std::array<int, 6> digits;
  bool firstColonLit;
  bool secondColonLit;
  bool operator==(const TimeForm&) const = default;
};
TimeForm ElapsedTime(int32_t hundredths);

}  // namespace lcd
