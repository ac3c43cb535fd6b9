/*
 * Turns values into the glyph indices the readouts draw. A value out of range reads E R R, and a
 * value not seen yet reads 8 8 8.
 */
#include "shell/display_panel_layout.h"

#include <cstdlib>

namespace lcd {

namespace {

constexpr int kPanCentre = 64;
constexpr int kNotSeen = -1;
constexpr int kChannelNumberKind = 5;
constexpr Form kError = {{kE, kR, kR}, 3};
// All three glyphs are 8, so every segment is lit.
constexpr Form kAllLit = {{8, 8, 8}, 3};

// A number below 100 as two glyphs, the tens unlit when 0.
std::array<int, 2> TwoDigits(int value) { return {value / 10 != 0 ? value / 10 : kUnlit, value % 10}; }

}  // namespace

Form ThreeDigits(int value) {
  if (value < 0 || value >= 1000) return kError;
  const int hundreds = value / 100;
  const int tens = value % 100 / 10;
  // The tens digit is unlit only when both the hundreds and the tens are zero: 105 reads 1 0 5,
  // while 5 reads as two unlit glyphs and then 5.
  const int tensGlyph = tens != 0 || hundreds != 0 ? tens : kUnlit;
  return {{hundreds != 0 ? hundreds : kUnlit, tensGlyph, value % 10}, 3};
}

Form Pan(int value) {
  if (value == kPanCentre) return {{kL, kR, 0}, 3};
  // A distance of 100 or more (a data byte above 163) has no two-digit form.
  const int distance = std::abs(value - kPanCentre);
  // For example, 0 reads L 6 4 and 127 reads R 6 3. A negative value, or a distance of 100 or
  // more, reads E R R.
  if (value < 0 || distance >= 100) return kError;
  const auto digits = TwoDigits(distance);
  return {{value < kPanCentre ? kL : kR, digits[0], digits[1]}, 3};
}

Form ChannelValue(int kind, int value) {
  if (kind == kChannelNumberKind) {
    const int number = value + 1;
    // The channel index is shown one-based. A result outside 1-99 reads E R, still two glyphs
    // wide.
    if (number < 1 || number >= 100) return {{kE, kR, 0}, 2};
    const auto digits = TwoDigits(number);
    return {{digits[0], digits[1], 0}, 2};
  }
  // The not-seen value is checked before any range check, so it never reads E R R.
  if (value == kNotSeen) return kAllLit;
  // Kind 1 is pan; every other kind uses three plain digits.
  return kind == 1 ? Pan(value) : ThreeDigits(value);
}

TimeForm ElapsedTime(int32_t hundredths) {
  constexpr int32_t kLimitSeconds = 100 * 60;
  const int32_t seconds = hundredths / 100;
  // On overflow, the digits are all zero, the first colon is lit and the second is unlit.
  if (hundredths < 0 || seconds >= kLimitSeconds) return {true, {}, true, false};
  const int32_t minutes = seconds / 60;
  const int32_t second = seconds % 60;
  // For example, 12345 hundredths is 123 seconds, which gives digits 0 2 0 3 4 5. Both colons are
  // unlit, since 3 and 12345 are both odd.
  return {false,
          {minutes / 10, minutes % 10, second / 10, second % 10, hundredths % 100 / 10, hundredths % 10},
          second % 2 == 0,
          hundredths % 2 == 0};
}

}  // namespace lcd
