// What each readout shows for a value, and where a scrolled text stands in the band.
#include <gtest/gtest.h>

#include "shell/display_panel_band.h"
#include "shell/display_panel_layout.h"

namespace {

using lcd::Form;
// Short names for the unlit, E, L and R glyphs.
constexpr int U = lcd::kUnlit, E = lcd::kE, L = lcd::kL, R = lcd::kR;

// Values 0–999 show as three digits with leading unlit glyphs. -1 shows 888 as a placeholder, and
// other values out of range show ERR.
TEST(DisplayForms, ChannelReadouts) {
  const struct {
    int kind, value;
    Form form;
  } cases[] = {
      {0, 100, {{1, 0, 0}, 3}},  {0, 5, {{U, U, 5}, 3}},   {0, 50, {{U, 5, 0}, 3}},   {0, 0, {{U, U, 0}, 3}},
      {0, 999, {{9, 9, 9}, 3}},  {0, 1000, {{E, R, R}, 3}}, {0, -2, {{E, R, R}, 3}},  {0, -1, {{8, 8, 8}, 3}},
      {4, 127, {{1, 2, 7}, 3}},  {2, 105, {{1, 0, 5}, 3}},  {3, -1, {{8, 8, 8}, 3}},
      // Pan: distance from the centre 64.
      {1, 64, {{L, R, 0}, 3}},   {1, 0, {{L, 6, 4}, 3}},    {1, 127, {{R, 6, 3}, 3}},  {1, 65, {{R, U, 1}, 3}},
      {1, 54, {{L, 1, 0}, 3}},   {1, -1, {{8, 8, 8}, 3}},   {1, 163, {{R, 9, 9}, 3}},
      // A data byte past 163 has no two-digit distance.
      {1, 164, {{E, R, R}, 3}},  {1, 255, {{E, R, R}, 3}},
      // Channel number: the index plus one, two glyphs.
      {5, 0, {{U, 1, 0}, 2}},    {5, 9, {{1, 0, 0}, 2}},    {5, 15, {{1, 6, 0}, 2}},
  };
  for (const auto& c : cases) {
    const Form form = lcd::ChannelValue(c.kind, c.value);
    EXPECT_EQ(form.count, c.form.count) << c.kind << " " << c.value;
    // Only the first count glyphs are compared, so unused slots need not match.
    for (int i = 0; i < c.form.count; ++i) EXPECT_EQ(form.glyphs[i], c.form.glyphs[i]) << c.kind << " " << c.value;
  }
  // Tempo and timebase: -1 is no placeholder there.
  EXPECT_EQ(lcd::ThreeDigits(-1), (Form{{E, R, R}, 3}));
  // 480 fills all three places: 4, 8, 0.
  EXPECT_EQ(lcd::ThreeDigits(480), (Form{{4, 8, 0}, 3}));
}

// Six digits as MM:SS:hh. The first flag marks overflow: 100 minutes (600000) and negative values
// show no digits. The first colon is lit on even whole seconds and the second on even hundredths;
// 100 is 1 s (odd) with 00 (even), so false, true.
TEST(DisplayForms, ElapsedTimeBlinksItsColons) {
  const struct {
    int32_t hundredths;
    lcd::TimeForm form;
  } cases[] = {
      {0, {false, {0, 0, 0, 0, 0, 0}, true, true}},
      {1, {false, {0, 0, 0, 0, 0, 1}, true, false}},
      {100, {false, {0, 0, 0, 1, 0, 0}, false, true}},
      {6125, {false, {0, 1, 0, 1, 2, 5}, false, false}},
      {359999, {false, {5, 9, 5, 9, 9, 9}, false, false}},
      {599999, {false, {9, 9, 5, 9, 9, 9}, false, false}},
      {600000, {true, {}, true, false}},
      {-1, {true, {}, true, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(lcd::ElapsedTime(c.hundredths), c.form) << c.hundredths;
}

// The first field falls from 211 by one per step until it stops at 31 at position 180. After that
// the second grows by one per step: 181 gives 1 and 400 gives 220. The third is position − 1,
// capped at 179.
TEST(DisplayForms, TextEntersAtTheRightAndIsClippedAtTheLeft) {
  const struct {
    int32_t position;
    TextBand::Copy copy;
  } cases[] = {
      {0, {211, 0, -1}},   {1, {210, 0, 0}},    {2, {209, 0, 1}},
      {180, {31, 0, 179}}, {181, {31, 1, 179}}, {400, {31, 220, 179}},
  };
  for (const auto& c : cases) EXPECT_EQ(TextBand::CopyAt(c.position), c.copy) << c.position;
}

}  // namespace
