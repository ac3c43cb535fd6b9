// melodeck started on songs titled in UTF-8, Western and Shift-JIS shows each title as
// written, in the window title and in the display's text band; a song wrapped in an RMID
// file plays as the song inside it.
#include <gtest/gtest.h>

#include <ce/text.h>

#include "player_run.h"
#include "screenshot.h"
#include "titled_songs.h"

namespace {

using player_run::Events;

constexpr screenshot::TextLook kBandLook{RGB(0x37, 0xCB, 0xFF), RGB(0x00, 0x01, 0x67)};
// The columns that the scrolling title is copied to (the band's last column, x 210, never is).
constexpr RECT kBand{31, 18, 210, 34};

class MelodeckTitlesE2e : public testing::TestWithParam<titled_songs::Case> {};

TEST_P(MelodeckTitlesE2e, ShowsTheTitleAsWritten) {
  const titled_songs::Case& c = GetParam();
  player_run::ClearRegistry();  // the window at the screen's top left
  const std::string shot = sandbox::HostPath(std::string(c.name) + ".png");
  const auto result = player_run::Run({{titled_songs::Write(c)}, "2500 shot " + shot + "\n2700 quit\n"});
  EXPECT_EQ(result.exitCode, 0);
  const auto titles = Events(result, "title");
  ASSERT_GE(titles.size(), 2u);
  EXPECT_EQ(titles[1][1], c.title);
  // The title has entered the band from its right edge: its first 40 columns at least.
  EXPECT_TRUE(screenshot::ShowsTextStart(screenshot::Read(shot), ce::Utf16FromUtf8(c.title), kBandLook, kBand, 40));
}

INSTANTIATE_TEST_SUITE_P(Encodings, MelodeckTitlesE2e, testing::ValuesIn(titled_songs::kCases),
                         [](const auto& run) { return std::string(run.param.name); });

TEST(MelodeckWrappedSongE2e, PlaysAsTheSongInside) {
  const auto [plain, wrapped] = titled_songs::WriteWrapped();
  const auto inner = player_run::Run({{plain}, "3000 quit\n"});
  const auto outer = player_run::Run({{wrapped}, "3000 quit\n"});
  ASSERT_FALSE(player_run::Find(inner, "90 3E 64").empty());
  EXPECT_EQ(titled_songs::Written(outer), titled_songs::Written(inner));
  ASSERT_GE(Events(outer, "title").size(), 2u);
  EXPECT_EQ(Events(outer, "title")[1][1], "Inner");
}

}  // namespace
