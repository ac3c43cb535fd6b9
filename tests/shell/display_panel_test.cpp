/*
 * Checks DisplayPanel's state on a panel with no window: the starting values, how the title is
 * kept, which channel values reach the channel rows, which rows take numbers, the code shown for a
 * device name and the clearing of the meters. Each test builds its own panel over the shared
 * kNoWindow, so no state carries from one test to the next.
 */
#include "shell/display_panel.h"
#include "shell/main_window.h"

#include <gtest/gtest.h>

namespace {

// A panel without a window keeps its state and draws nowhere.
const MainWindow kNoWindow;

// Volume, pan, reverb and chorus start at -1 for every channel. Expression starts at 127 and level
// at 0, and the tempo row holds the placeholder until a number is shown.
TEST(DisplayPanelTest, StartsWithValuesUnknownExceptExpression) {
  DisplayPanel panel(kNoWindow);
  for (int ch = 0; ch < DisplayPanel::kChannels; ++ch) {
    EXPECT_EQ(panel.volume[ch], -1);
    EXPECT_EQ(panel.pan[ch], -1);
    EXPECT_EQ(panel.reverb[ch], -1);
    EXPECT_EQ(panel.chorus[ch], -1);
    EXPECT_EQ(panel.expression[ch], 127);
    EXPECT_EQ(panel.level[ch], 0);
  }
  EXPECT_EQ(panel.selectedChannel, 0);
  EXPECT_EQ(panel.TempoRow(), DisplayPanel::kPlaceholder);
}

// Overwriting the source string after SetTitle leaves the title unchanged, so the panel reads from
// its own copy and not from the caller's buffer. A second SetTitle replaces that copy.
TEST(DisplayPanelTest, SecondTitleReplacesTheFirstCopy) {
  DisplayPanel panel(kNoWindow);
  std::u16string first = u"first song";
  panel.SetTitle(first.c_str());
  first.assign(u"overwritten");
  EXPECT_EQ(std::u16string(panel.Title()), u"first song");
  panel.SetTitle(u"2.second");
  EXPECT_EQ(std::u16string(panel.Title()), u"2.second");
}

// Before PrepareGlyphs the value is dropped and the row keeps its placeholder. Once the glyphs are
// ready, only a value for selectedChannel (3 here) reaches the row. After ReleaseGlyphs, updates
// stop again, so 41 never replaces 40.
TEST(DisplayPanelTest, ChannelRowsShowOnlyTheSelectedChannelWhileGlyphsAreReady) {
  DisplayPanel panel(kNoWindow);
  panel.ShowChannelValue(0, 90, DisplayPanel::kVolume);
  EXPECT_EQ(panel.ChannelRow(DisplayPanel::kVolume), DisplayPanel::kPlaceholder) << "no glyphs yet";

  panel.PrepareGlyphs();
  panel.selectedChannel = 3;
  panel.ShowChannelValue(2, 40, DisplayPanel::kPan);
  EXPECT_EQ(panel.ChannelRow(DisplayPanel::kPan), DisplayPanel::kPlaceholder) << "another channel";
  panel.ShowChannelValue(3, 40, DisplayPanel::kPan);
  EXPECT_EQ(panel.ChannelRow(DisplayPanel::kPan), 40);

  panel.ReleaseGlyphs();
  panel.ShowChannelValue(3, 41, DisplayPanel::kPan);
  EXPECT_EQ(panel.ChannelRow(DisplayPanel::kPan), 40);
}

// Row 3 is neither the tempo row nor the timebase row, and showing 5 there must leave both values
// as they were.
TEST(DisplayPanelTest, NumbersGoToTheTempoAndTimebaseRowsOnly) {
  DisplayPanel panel(kNoWindow);
  panel.ShowNumber(120, DisplayPanel::kTempoRow);
  panel.ShowNumber(480, DisplayPanel::kTimebaseRow);
  panel.ShowNumber(5, 3);
  EXPECT_EQ(panel.TempoRow(), 120);
  EXPECT_EQ(panel.TimebaseRow(), 480);
}

// Only a known upper-case family prefix is shown, so "com1:" and the empty name show nothing, and
// "TGXCOM" shows "TGX". "WMM1:" is shown as "MMM". The failure message narrows each char16_t to a
// char.
TEST(DisplayPanelTest, DeviceKindShowsTheFamilyCode) {
  const struct {
    const char16_t* name;
    const char16_t* shown;
  } cases[] = {
      {u"COM1:", u"COM"}, {u"TGX1:", u"TGX"}, {u"SSS1:", u"SSS"}, {u"WMM1:", u"MMM"},
      {u"", u""},         {u"com1:", u""},    {u"TGXCOM", u"TGX"},
  };
  for (const auto& c : cases) {
    DisplayPanel panel(kNoWindow);
    panel.ShowDeviceKind(c.name);
    EXPECT_EQ(panel.DeviceRow(), c.shown) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
  }
}

// Every channel's level drops to 0, while the channel settings, here volume[0], are kept.
TEST(DisplayPanelTest, ClearTitleAndMetersEmptiesEveryMeter) {
  DisplayPanel panel(kNoWindow);
  panel.level[0] = 50;
  panel.level[15] = 3;
  panel.volume[0] = 90;
  panel.ClearTitleAndMeters();
  for (int ch = 0; ch < DisplayPanel::kChannels; ++ch) EXPECT_EQ(panel.level[ch], 0);
  EXPECT_EQ(panel.volume[0], 90);
}

}  // namespace
