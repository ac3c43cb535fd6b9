// The panel's drawing on the skin: after each call the glyphs, letters and colours stand
// at their places on the back buffer and on the screen.
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "shell/display_panel.h"
#include "shell/display_panel_layout.h"

namespace {

// Short names for the unlit glyph and the E glyph in the expected rows.
constexpr int U = lcd::kUnlit, E = lcd::kE;

class DisplayDrawing : public ::testing::Test {
 protected:
  // Whether the readout column's row y shows these glyphs.
  bool Row(int y, std::initializer_list<int> glyphs) const {
    int i = 0;
    for (int k : glyphs) {
      if (!surfaces_.GlyphAt(lcd::kReadoutX[i++], y, k)) return false;
    }
    return true;
  }
  // Whether the row still shows the face's own look.
  bool Untouched(int y) const {
    // Compares the 11 × 5 block at x 189 on both surfaces with the same block of the unchanged
    // skin.
    return DisplaySurfaces::SameBlock(window_.backBuffer, 189, y, surfaces_.Skin(), 189, y, 11, 5) &&
           DisplaySurfaces::SameBlock(window_.windowDC, 189, y, surfaces_.Skin(), 189, y, 11, 5);
  }

  // Declared first, so it exists when surfaces_ and panel_ are built from it. surfaces_ gives it
  // its windowDC and backBuffer, and clears them on destruction.
  MainWindow window_;
  DisplaySurfaces surfaces_{window_};
  DisplayPanel panel_{window_};
};

TEST_F(DisplayDrawing, ChannelValuesShowForTheSelectedChannelWhileGlyphsExist) {
  panel_.ShowChannelValue(0, 100, DisplayPanel::kVolume);
  // Without prepared glyphs nothing is drawn.
  EXPECT_TRUE(Untouched(43)) << "no glyphs before PrepareGlyphs";

  panel_.PrepareGlyphs();
  panel_.ShowChannelValue(1, 100, DisplayPanel::kVolume);
  // Channel 1 is not the selected channel, so its value is not shown.
  EXPECT_TRUE(Untouched(43)) << "another channel";
  const struct {
    int kind, value, y;
    std::initializer_list<int> glyphs;
  } cases[] = {
      {DisplayPanel::kVolume, 100, 43, {1, 0, 0}},    {DisplayPanel::kPan, 0, 49, {lcd::kL, 6, 4}},
      {DisplayPanel::kReverb, 5, 55, {U, U, 5}},      {DisplayPanel::kChorus, 50, 61, {U, 5, 0}},
      {DisplayPanel::kExpression, -2, 67, {E, lcd::kR, lcd::kR}}, {DisplayPanel::kChannelNumber, 0, 36, {U, 1}},
  };
  for (const auto& c : cases) {
    // Pan 0 shows L64 (64 left of centre), expression -2 shows ERR, and channel index 0 shows as
    // 1.
    panel_.ShowChannelValue(0, c.value, c.kind);
    EXPECT_TRUE(Row(c.y, c.glyphs)) << "kind " << c.kind;
  }
  // The two-glyph channel number leaves the arrows beside it alone.
  EXPECT_TRUE(DisplaySurfaces::SameBlock(window_.windowDC, 196, 35, surfaces_.Skin(), 196, 35, 4, 7));

  panel_.ReleaseGlyphs();
  // After ReleaseGlyphs the row keeps the 100 drawn before, not 7.
  panel_.ShowChannelValue(0, 7, DisplayPanel::kVolume);
  EXPECT_TRUE(Row(43, {1, 0, 0})) << "glyphs released";
}

TEST_F(DisplayDrawing, ChannelArrowsStepWithinOneToSixteenAndShowThePage) {
  panel_.volume[1] = 90;
  panel_.pan[1] = 127;
  // Stepping back from channel 0 stays at 0.
  panel_.StepChannel(-1);
  EXPECT_EQ(panel_.selectedChannel, 0) << "the first channel has no previous";

  panel_.StepChannel(+1);
  EXPECT_EQ(panel_.selectedChannel, 1);
  EXPECT_TRUE(Untouched(36)) << "without glyphs the page is not drawn";

  panel_.PrepareGlyphs();
  // A step of 0 redraws the selected channel's page.
  panel_.StepChannel(0);
  EXPECT_TRUE(Row(36, {U, 2}));
  panel_.StepChannel(-1);
  panel_.StepChannel(+1);
  // Channel 1's values set above: volume 90 shows " 90", and pan 127 shows R63 (127 − 64).
  EXPECT_TRUE(Row(43, {U, 9, 0}));
  EXPECT_TRUE(Row(49, {lcd::kR, 6, 3}));
  EXPECT_TRUE(Row(55, {8, 8, 8})) << "reverb not seen yet";
  // Expression was never set, yet shows 127.
  EXPECT_TRUE(Row(67, {1, 2, 7}));
  EXPECT_TRUE(Row(36, {U, 2}));

  // Index 15 is channel 16, which the page shows as "16".
  panel_.selectedChannel = 15;
  panel_.StepChannel(+1);
  EXPECT_EQ(panel_.selectedChannel, 15) << "channel 16 has no next";
  panel_.StepChannel(0);
  EXPECT_TRUE(Row(36, {1, 6}));
}

TEST_F(DisplayDrawing, NumbersShowOnTheTempoAndTimebaseRowsWithoutPreparedGlyphs) {
  panel_.ShowNumber(120, DisplayPanel::kTempoRow);
  panel_.ShowNumber(480, DisplayPanel::kTimebaseRow);
  // Row 3 is neither the tempo row nor the timebase row; y 88 stays as the skin.
  panel_.ShowNumber(5, 3);
  EXPECT_TRUE(Row(75, {1, 2, 0}));
  EXPECT_TRUE(Row(81, {4, 8, 0}));
  EXPECT_TRUE(Untouched(88));
  EXPECT_FALSE(panel_.GlyphsReady()) << "the rows brought glyphs of their own";
}

// The time is MM:SS:hh from hundredths: 6125 is 1 min 1.25 s, so 01 01 25. The first colon is lit
// on even whole seconds and the second on even hundredths; for 101 both are odd, so both are
// unlit.
TEST_F(DisplayDrawing, ElapsedTimeShowsDigitsAndColonsOfItsParity) {
  const COLORREF lit = lcd::kLit, unlit = lcd::kUnlitColour;
  const struct {
    int32_t hundredths;
    std::array<int, 6> digits;
    COLORREF first, second;
  } cases[] = {
      {359999, {5, 9, 5, 9, 9, 9}, unlit, unlit},
      {6125, {0, 1, 0, 1, 2, 5}, unlit, unlit},
      {0, {0, 0, 0, 0, 0, 0}, lit, lit},
      {200, {0, 0, 0, 2, 0, 0}, lit, lit},
      {101, {0, 0, 0, 1, 0, 1}, unlit, unlit},
  };
  for (const auto& c : cases) {
    panel_.ShowElapsedTime(c.hundredths);
    for (size_t i = 0; i < c.digits.size(); ++i) {
      EXPECT_TRUE(surfaces_.GlyphAt(lcd::kTimeDigitX[i], lcd::kTimeY, c.digits[i])) << c.hundredths << " digit " << i;
    }
    for (HDC dc : {window_.backBuffer, window_.windowDC}) {
      for (int y : {159, 161}) {
        EXPECT_EQ(GetPixel(dc, 24, y), c.first) << c.hundredths;
        EXPECT_EQ(GetPixel(dc, 34, y), c.second) << c.hundredths;
      }
    }
  }

  // 100 minutes and more: E E : E E, with nothing of the last digits left.
  panel_.ShowElapsedTime(600000);
  // 600000 is 100 minutes, one past the 99:59:99 the six digits can hold.
  for (int x : lcd::kTimeOverflowX) EXPECT_TRUE(surfaces_.GlyphAt(x, lcd::kTimeY, E)) << x;
  for (int y = 158; y < 163; ++y) {
    // Only the middle colon's two dots at x 26 are lit.
    EXPECT_EQ(GetPixel(window_.windowDC, 26, y), y == 159 || y == 161 ? lit : DisplaySurfaces::kLcd) << y;
    for (int x : {16, 17, 21, 25, 27, 31, 35, 36, 42}) EXPECT_EQ(GetPixel(window_.windowDC, x, y), DisplaySurfaces::kLcd);
  }
}

TEST_F(DisplayDrawing, DeviceCodeIsCopiedFromTheLabelLetters) {
  const struct {
    const char16_t* name;
    std::array<POINT, 3> letters;
  } cases[] = {
      {u"TGX1:", {lcd::kLetterT, lcd::kLetterG, lcd::kLetterX}},
      {u"COM2:", {lcd::kLetterC, lcd::kLetterO, lcd::kLetterM}},
      {u"WMM1:", {lcd::kLetterM, lcd::kLetterM, lcd::kLetterM}},
      {u"SSS1:", {lcd::kLetterS, lcd::kLetterS, lcd::kLetterS}},
      {u"xyz", {POINT{0, 0}, POINT{0, 0}, POINT{0, 0}}},
  };
  for (const auto& c : cases) {
    // WMM1: shows MMM. A name of no known kind copies the skin's block at (0, 0).
    panel_.ShowDeviceKind(c.name);
    for (size_t i = 0; i < 3; ++i) {
      for (HDC dc : {window_.backBuffer, window_.windowDC}) {
        EXPECT_TRUE(DisplaySurfaces::SameBlock(dc, lcd::kReadoutX[i], lcd::kDeviceY, surfaces_.Skin(),
                                               c.letters[i].x, c.letters[i].y, 3, 5))
            << "letter " << i;
      }
    }
  }
  // The letters are real letter shapes of the labels' ink, not empty LCD.
  for (POINT p : {lcd::kLetterC, lcd::kLetterO, lcd::kLetterM, lcd::kLetterT, lcd::kLetterG, lcd::kLetterX,
                  lcd::kLetterS}) {
    // Each letter block holds some ink, so matching a copied letter cannot pass on plain LCD.
    EXPECT_FALSE(DisplaySurfaces::Filled(surfaces_.Skin(), {p.x, p.y, p.x + 3, p.y + 5}, DisplaySurfaces::kLcd));
  }
}

TEST_F(DisplayDrawing, ClearTitleAndMetersEmptiesTheBandAndEveryMeter) {
  for (HDC dc : {window_.windowDC, window_.backBuffer}) {
    const RECT everything = {0, 0, 240, 177};
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // White first, so any pixel the clear misses stays white and can be told apart.
    FillRect(dc, &everything, white);
  }
  panel_.level[3] = 20;
  panel_.ClearTitleAndMeters();
  EXPECT_EQ(panel_.level[3], 0);
  for (HDC dc : {window_.windowDC, window_.backBuffer}) {
    EXPECT_TRUE(DisplaySurfaces::Filled(dc, lcd::kBandClear, DisplaySurfaces::kLcd));
    for (int channel = 0; channel < DisplayPanel::kChannels; ++channel) {
      const int x = lcd::MeterX(channel);
      // Each meter column is 7 × 52 pixels, cleared to the LCD colour.
      EXPECT_TRUE(DisplaySurfaces::Filled(dc, {x, 35, x + 7, 87}, DisplaySurfaces::kLcd)) << channel;
      EXPECT_EQ(GetPixel(dc, x + 7, 60), RGB(255, 255, 255)) << "the gap between meters";
    }
    EXPECT_EQ(GetPixel(dc, 100, 34), RGB(255, 255, 255)) << "the rule under the band";
  }
}

}  // namespace
