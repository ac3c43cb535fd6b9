// melodeck-lite's status display seen on the screen: screenshots while a song plays show the
// readouts, the device tile and the meters where the face puts them, compared with the
// program's own glyph bitmaps; the face's channel arrows stand inside the window's hit
// rectangles and taps there step the channel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lite_player_run.h"
#include "screenshot.h"

namespace {

using screenshot::Picture;
using screenshot::SameBlock;
using screenshot::Shot;

constexpr COLORREF kBackground = RGB(0, 0, 96);
constexpr COLORREF kLit = RGB(0, 255, 0);
constexpr COLORREF kLight = RGB(100, 135, 240);
constexpr int kDigits = 150, kComTile = 160, kLeft = 170, kUnset = 175;
constexpr int kReadoutX = 175;

// The face's point (x, y) on the screen.
lite_run::Point Face(int x, int y) { return lite_run::Screen(lite_run::kFaceX + x, lite_run::kFaceY + y); }

// Whether the readout at row y shows the glyph bitmaps `ids` at x 175, 179 and 183.
bool Reads(const Shot& shot, int y, const std::vector<int>& ids) {
  for (size_t i = 0; i < ids.size(); ++i) {
    const Picture glyph(static_cast<WORD>(ids[i]));
    const auto at = Face(kReadoutX + 4 * static_cast<int>(i), y);
    if (!glyph.Loaded() || !SameBlock(shot, at.x, at.y, glyph, 0, 0, 3, 5)) return false;
  }
  return true;
}
bool ReadsUnset(const Shot& shot, int y) {
  const Picture unset(kUnset);
  const auto at = Face(kReadoutX, y);
  return SameBlock(shot, at.x, at.y, unset, 0, 0, 11, 5);
}
int Digit(int d) { return kDigits + d; }

enum Row { kDevice = 22, kLevel = 30, kPan = 38, kReverb = 46, kChorus = 54, kChannel = 70 };

TEST(LiteDisplay, TheFaceKeepsTheDisplaysBackgroundWhereTheProgramPaints) {
  const Picture face(146);
  ASSERT_TRUE(face.Loaded());
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 195; ++x) ASSERT_EQ(face.At(x, y), kBackground) << x << "," << y;
  for (int y = 20; y < 70; ++y)
    for (int x = 2; x < 144; ++x) ASSERT_EQ(face.At(x, y), kBackground) << x << "," << y;
}

TEST(LiteDisplayE2e, ReadoutsDeviceTileMetersAndChannelArrows) {
  // Channel 1: volume 100, pan 40, reverb 64, no chorus, and a loud note. Channel 2: volume
  // 127 and a stray pan of 200, beyond what the readout's two digits hold.
  const std::string song = lite_run::Song(
      "shown.mid", 60, 6, 480, 470,
      {{0, "B0 07 64"}, {0, "B0 0A 28"}, {0, "B0 5B 40"}, {0, "B1 07 7F"}, {0, "B1 0A C8"}, {0, "90 30 7F"}});
  const std::string first = sandbox::HostPath("shown-1.png"), second = sandbox::HostPath("shown-2.png"),
                    third = sandbox::HostPath("shown-3.png");
  // The arrows' hit rectangles are x 208-218 and y 68-72 (up), 73-78 (down) of the client.
  const std::string script = "1400 shot " + first + "\n" + lite_run::Tap(1500, lite_run::Screen(213, 70)) +
                             "2100 shot " + second + "\n" + lite_run::Tap(2200, lite_run::Screen(213, 76)) +
                             "2800 shot " + third + "\n3000 close\n";
  // Through COM3:, so the tile shows its digit.
  const std::string capture = sandbox::CaptureTo("CE_COM3", "com3.log");
  player_run::ClearRegistry();
  auto options = lite_run::Player({song}, script);
  options.deviceName.clear();
  lite_run::StoreDeviceName(u"COM3:");
  const auto result = player_run::Run(options);
  unsetenv("CE_COM3");
  EXPECT_FALSE(sandbox::ReadCapture(capture).empty());

  const Shot shown = screenshot::Read(first);
  ASSERT_FALSE(shown.Empty());
  EXPECT_TRUE(Reads(shown, kLevel, {Digit(1), Digit(0), Digit(0)}));
  EXPECT_TRUE(Reads(shown, kPan, {kLeft, Digit(2), Digit(4)}));
  EXPECT_TRUE(Reads(shown, kReverb, {Digit(0), Digit(6), Digit(4)}));
  EXPECT_TRUE(ReadsUnset(shown, kChorus));
  EXPECT_TRUE(Reads(shown, kChannel, {Digit(0), Digit(0), Digit(1)}));
  // The tile: COM and a dot from its bitmap, then the port's digit.
  const Picture tile(kComTile);
  const auto tileAt = Face(kReadoutX, kDevice);
  EXPECT_TRUE(SameBlock(shown, tileAt.x, tileAt.y, tile, 0, 0, 14, 5));
  EXPECT_TRUE(SameBlock(shown, tileAt.x + 14, tileAt.y, Picture(Digit(3)), 0, 0, 3, 5));
  // Channel 1's meter stands on the floor, light at full master volume; channel 3's is empty.
  const auto meter = Face(2, 69), empty = Face(2 + 18, 69);
  EXPECT_EQ(shown.At(meter.x, meter.y), kLight);
  EXPECT_EQ(shown.At(empty.x, empty.y), kBackground);

  // The face's arrows: every lit pixel right of the MIDICH readout lies in a hit rectangle,
  // and each rectangle holds some.
  int up = 0, down = 0;
  for (int y = 60; y < 81; ++y) {
    for (int x = 186; x < 195; ++x) {
      const auto at = Face(x, y);
      if (shown.At(at.x, at.y) != kLit) continue;
      const int clientX = lite_run::kFaceX + x, clientY = lite_run::kFaceY + y;
      EXPECT_TRUE(clientX >= 208 && clientX <= 218) << x << "," << y;
      EXPECT_TRUE(clientY >= 68 && clientY <= 78) << x << "," << y;
      (clientY <= 72 ? up : down) += 1;
    }
  }
  EXPECT_GT(up, 0);
  EXPECT_GT(down, 0);

  // Up: channel 2, whose stray pan reads unset; down: channel 1 again.
  const Shot next = screenshot::Read(second);
  EXPECT_TRUE(Reads(next, kChannel, {Digit(0), Digit(0), Digit(2)}));
  EXPECT_TRUE(Reads(next, kLevel, {Digit(1), Digit(2), Digit(7)}));
  EXPECT_TRUE(ReadsUnset(next, kPan));
  EXPECT_TRUE(ReadsUnset(next, kReverb));
  const Shot back = screenshot::Read(third);
  EXPECT_TRUE(Reads(back, kChannel, {Digit(0), Digit(0), Digit(1)}));
  EXPECT_TRUE(Reads(back, kPan, {kLeft, Digit(2), Digit(4)}));
}

}  // namespace
