// melodeck-lite started on songs titled in UTF-8, Western and Shift-JIS shows each title as
// written, in the window title and in the status display's title band; a song wrapped in an
// RMID file plays as the song inside it.
#include <gtest/gtest.h>

#include <ce/text.h>

#include "lite_player_run.h"
#include "screenshot.h"
#include "titled_songs.h"

namespace {

using player_run::Events;

constexpr screenshot::TextLook kBandLook{RGB(110, 150, 255), RGB(0, 0, 96)};
// The face's title band on the screen: rows 0-15 across the face's 195 columns.
const lite_run::Point kFace = lite_run::Screen(lite_run::kFaceX, lite_run::kFaceY);
const RECT kBand{kFace.x, kFace.y, kFace.x + 195, kFace.y + 16};

class LiteTitlesE2e : public testing::TestWithParam<titled_songs::Case> {};

TEST_P(LiteTitlesE2e, ShowsTheTitleAsWritten) {
  const titled_songs::Case& c = GetParam();
  player_run::ClearRegistry();  // the window at the screen's top left
  const std::string shot = sandbox::HostPath(std::string(c.name) + ".png");
  const auto result = player_run::Run(lite_run::Player({titled_songs::Write(c)}, "5000 shot " + shot + "\n5200 close\n"));
  EXPECT_EQ(result.exitCode, 0);
  const auto titles = Events(result, "title");
  ASSERT_GE(titles.size(), 2u);
  EXPECT_EQ(titles[1][1], c.title);
  // The title moves in from the band's right edge a pixel every tenth of a second.
  EXPECT_TRUE(screenshot::ShowsTextStart(screenshot::Read(shot), ce::Utf16FromUtf8(c.title), kBandLook, kBand, 24));
}

INSTANTIATE_TEST_SUITE_P(Encodings, LiteTitlesE2e, testing::ValuesIn(titled_songs::kCases),
                         [](const auto& run) { return std::string(run.param.name); });

TEST(LiteWrappedSongE2e, PlaysAsTheSongInside) {
  const auto [plain, wrapped] = titled_songs::WriteWrapped();
  const auto inner = player_run::Run(lite_run::Player({plain}, "3000 close\n"));
  const auto outer = player_run::Run(lite_run::Player({wrapped}, "3000 close\n"));
  ASSERT_FALSE(player_run::Find(inner, "90 3E 64").empty());
  EXPECT_EQ(titled_songs::Written(outer), titled_songs::Written(inner));
  ASSERT_GE(Events(outer, "title").size(), 2u);
  EXPECT_EQ(Events(outer, "title")[1][1], "Inner");
}

}  // namespace
