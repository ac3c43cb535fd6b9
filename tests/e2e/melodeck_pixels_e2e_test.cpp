// melodeck end to end, seen on the screen: screenshots while a song plays show the lit
// buttons, the readouts, the meters and the scrolling title, compared with the player's own
// skin and glyph strip. The display's places are written out here as the skin's face has
// them, not taken from the layout tables, so a wrong table entry fails.
#include <gtest/gtest.h>

#include <ce/platform.h>

#include <string>
#include <vector>

#include "player_run.h"
#include "screenshot.h"
#include "smf_writer.h"

namespace {

using screenshot::Shot;

constexpr COLORREF kLcd = RGB(0x00, 0x01, 0x67);  // the display's background

// Places on the skin's face (the main window's client pixels).
constexpr int kReadoutX[] = {189, 193, 197};  // the readout column's glyphs, 3 x 5 each
constexpr int kChannelNumberY = 36, kVolumeY = 43, kTempoY = 75, kTimebaseY = 81, kDeviceY = 88;
constexpr int kGlyphWidth = 3, kGlyphHeight = 5;
constexpr int MeterX(int channel) { return 32 + 8 * channel; }  // 7 wide
constexpr int kMeterWidth = 7, kMeterBottomRow = 86;
constexpr int kBandLeft = 31, kBandRight = 211, kBandTop = 18, kBandBottom = 34;  // right and bottom outside

// Places in the skin's bitmap (123): a lit transport button's look, the letters C, O and M of
// the face's row labels, and the meter strip's bottom row.
struct Button {
  WORD id;
  int x, y;        // on the face, 28 x 28
  int litX, litY;  // its look with its flag set
  int offX, offY;  // and clear
};
constexpr int kButtonSize = 28;
constexpr Button kPlay{40001, 78, 117, 56, 206, 56, 234}, kPause{40002, 12, 117, 0, 206, 0, 234},
    kStop{40003, 45, 117, 28, 206, 28, 234};
constexpr POINT kComLetters[] = {{179, 36}, {179, 43}, {175, 75}};
constexpr int kStripX = 175, kStripBottomRow = 255;
// The glyph strip's (106) unlit glyph, which a readout shows in front of a short number.
constexpr int kUnlit = 14;

using screenshot::Picture;
using screenshot::SameBlock;

bool Reads(const Shot& shot, const Picture& glyphs, int y, const std::vector<int>& k) {
  for (size_t i = 0; i < k.size(); ++i) {
    if (!SameBlock(shot, kReadoutX[i], y, glyphs, kGlyphWidth * k[i], 0, kGlyphWidth, kGlyphHeight))
      return false;
  }
  return true;
}

// Pixels of the text band that are not the display's background.
int BandInk(const Shot& shot) {
  int ink = 0;
  for (int y = kBandTop; y < kBandBottom; ++y)
    for (int x = kBandLeft; x < kBandRight; ++x) ink += shot.At(x, y) != kLcd;
  return ink;
}

// Ten seconds at 120 beats per minute: volumes 100 on channel 1 and 50 on channel 2, then a
// note of channel 1 every 250 ms.
std::string Song() {
  std::vector<smf::Event> events{smf::Text(0, 0x03, "Pixel Parade"), smf::Tempo(0, 500000), {0, "B0 07 64"},
                                 {0, "B1 07 32"}};
  for (int i = 0; i < 40; ++i) {
    events.emplace_back(i == 0 ? 0 : 120, "90 3C 64");
    events.emplace_back(120, "80 3C 00");
  }
  smf::File file;
  file.chunks = {smf::Track(events)};
  const std::string path = sandbox::HostPath("pixels.mid");
  smf::Save(path, smf::Build(file));
  return path;
}

TEST(MelodeckPixelsE2e, PlayingShowsLitButtonsReadoutsMetersAndTheTitle) {
  const Picture skin(123), glyphs(106);
  ASSERT_TRUE(skin.Loaded() && glyphs.Loaded());
  player_run::ClearRegistry();  // the window at the screen's top left
  const std::string first = sandbox::HostPath("playing-1.png"), second = sandbox::HostPath("playing-2.png");
  // From the song's start, its title on the window; between the shots, the channel arrow
  // steps the readouts to channel 2.
  const auto result = player_run::Run({{Song()}, "0 wait title Pixel Parade\n1000 shot " + first +
                                                     "\n1600 tap 198 35\n2200 shot " + second + "\n2800 quit\n"});
  EXPECT_EQ(result.exitCode, 0);
  const Shot shot = screenshot::Read(first), later = screenshot::Read(second);
  ASSERT_FALSE(shot.Empty());
  ASSERT_FALSE(later.Empty());

  // Play, pause and stop are all lit while a song plays.
  for (const Button& b : {kPlay, kPause, kStop}) {
    ASSERT_FALSE(SameBlock(shot, b.x, b.y, skin, b.offX, b.offY, kButtonSize, kButtonSize)) << b.id;  // looks differ
    EXPECT_TRUE(SameBlock(shot, b.x, b.y, skin, b.litX, b.litY, kButtonSize, kButtonSize)) << b.id;
  }

  // Channel 1's volume, the tempo and the timebase, and the device code's letters; then
  // channel 2's number and volume.
  EXPECT_TRUE(Reads(shot, glyphs, kVolumeY, {1, 0, 0}));
  EXPECT_TRUE(Reads(shot, glyphs, kTempoY, {1, 2, 0}));
  EXPECT_TRUE(Reads(shot, glyphs, kTimebaseY, {4, 8, 0}));
  for (size_t i = 0; i < 3; ++i) {
    const POINT letter = kComLetters[i];
    EXPECT_TRUE(SameBlock(shot, kReadoutX[i], kDeviceY, skin, letter.x, letter.y, kGlyphWidth, kGlyphHeight)) << i;
  }
  EXPECT_TRUE(Reads(later, glyphs, kChannelNumberY, {kUnlit, 2}));
  EXPECT_TRUE(Reads(later, glyphs, kVolumeY, {kUnlit, 5, 0}));

  // Channel 1's meter stands on its bottom row in the strip's colours; channel 16's is empty.
  EXPECT_TRUE(SameBlock(shot, MeterX(0), kMeterBottomRow, skin, kStripX, kStripBottomRow, kMeterWidth, 1));
  for (int x = MeterX(15); x < MeterX(15) + kMeterWidth; ++x) EXPECT_EQ(shot.At(x, kMeterBottomRow), kLcd);

  // The song's title shows in the band, and scrolls.
  const auto titles = player_run::Events(result, "title");
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.back()[1], "Pixel Parade");
  EXPECT_GT(BandInk(shot), 30);
  EXPECT_GT(BandInk(later), 30);
  bool scrolled = false;
  for (int y = kBandTop; y < kBandBottom && !scrolled; ++y)
    for (int x = kBandLeft; x < kBandRight && !scrolled; ++x) scrolled = shot.At(x, y) != later.At(x, y);
  EXPECT_TRUE(scrolled);
}

}  // namespace
