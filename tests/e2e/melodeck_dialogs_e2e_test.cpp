// melodeck end to end through its two dialogs, by pen: the file browser walking folders and
// opening a song, and the settings dialog writing the registry and moving the window.
// The dialogs open at the screen's top left, over the main window, which starts there too.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "player_run.h"
#include "screenshot.h"
#include "smf_writer.h"

namespace {

using player_run::Events;
using player_run::Find;

// A song of `count` notes of `key`, 250 ms apart.
void Song(const std::string& name, int key, int count) {
  std::vector<smf::Event> events;
  char on[16], off[16];
  std::snprintf(on, sizeof on, "90 %02X 64", key);
  std::snprintf(off, sizeof off, "80 %02X 00", key);
  for (int i = 0; i < count; ++i) {
    events.emplace_back(i == 0 ? 0 : 120, on);
    events.emplace_back(120, off);
  }
  smf::File file;
  file.chunks = {smf::Track(events)};
  smf::Save(sandbox::HostPath(name), smf::Build(file));
}

// Two taps at one point, close enough in time to make a double tap.
std::string DoubleTap(int at, int x, int y) {
  const std::string point = " tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
  return std::to_string(at) + point + std::to_string(at + 120) + point;
}

// Where the main window's buttons and the dialogs' controls are, at scale 1.
constexpr const char* kOpenButton = "148 112";
constexpr const char* kSettingsButton = "129 134";
constexpr int kRowX = 40, kUpRowY = 70, kRowPitch = 18;  // the file list: "上へ" first
constexpr const char* kNameBox = "118 32";
constexpr const char* kLeftBox = "195 86";
constexpr const char* kTopBox = "195 114";
constexpr const char* kDeviceTab = "67 34";
constexpr const char* kDeviceList = "115 61";
constexpr const char* kThirdDeviceRow = "90 106";  // "COM3:シリアルポート3" in the open list

// Waits for the main window and for the dialogs (the file browser has no caption).
const std::string kMainWindowShown = "0 wait class Melodeck v2.00\n";
const std::string kBrowserShown = "0 wait class Dialog\n";
const std::string kSettingsShown = "0 wait window Melodeckの設定 <現在開発中...>\n";

TEST(MelodeckDialogsE2e, FileBrowserWalksFoldersAndOpensASong) {
  // \1-songs\ holds the folder Old (with another song) and tune.mid; it lists first at the
  // root, before the sandbox's state folder.
  std::filesystem::create_directories(sandbox::HostPath("1-songs/Old"));
  Song("1-songs/tune.mid", 0x48, 8);
  Song("1-songs/Old/old.mid", 0x30, 8);
  const int folderRow = kUpRowY + kRowPitch, songRow = kUpRowY + 2 * kRowPitch;

  // Enter \1-songs\ by its typed name, Old by a double tap, back up with "上へ", then open
  // tune.mid by a double tap.
  std::string script = kMainWindowShown + "100 tap " + kOpenButton + "\n" +  //
                       kBrowserShown + "100 tap " + kNameBox + "\n" +          //
                       "900 text 1-songs\\\n" +                               //
                       "1700 press 開\n" +                                      //
                       DoubleTap(2900, kRowX, folderRow) +                      //
                       DoubleTap(4100, kRowX, kUpRowY) +                        //
                       DoubleTap(5300, kRowX, songRow) +                        //
                       "0 wait title tune\n1000 quit\n";
  const auto result = player_run::Run({{}, script});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_GE(Find(result, "90 48 64").size(), 3u);
  EXPECT_TRUE(Find(result, "90 30 64").empty());
  bool titled = false;
  for (const auto& title : Events(result, "title")) titled |= title.size() > 1 && title[1] == "tune";
  EXPECT_TRUE(titled);
}

TEST(MelodeckDialogsE2e, SettingsWriteTheRegistryAndMoveTheWindow) {
  player_run::ClearRegistry();
  const std::string before = sandbox::HostPath("settings-before.png");
  const std::string after = sandbox::HostPath("settings-after.png");
  // The place boxes hold the window's place (0, 0); each is emptied and given a new one.
  const std::string script = kMainWindowShown + "300 shot " + before + "\n" +                //
                             "400 tap " + kSettingsButton + "\n" + kSettingsShown +                 //
                             "200 tap " + kLeftBox + "\n800 key End\n850 key Back\n900 text 40\n" +  //
                             "1500 tap " + kTopBox + "\n2100 key End\n2150 key Back\n2200 text 30\n" + //
                             "2800 tap " + kDeviceTab + "\n" +                                      //
                             "3600 tap " + kDeviceList + "\n" +                                     //
                             "4400 tap " + kThirdDeviceRow + "\n" +                                 //
                             "5200 press 更新\n" +                                                  //
                             kMainWindowShown + "600 shot " + after + "\n" +                        //
                             "700 quit\n";
  const auto result = player_run::Run({{}, script});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(player_run::StoredNumber(u"Left"), 40);
  EXPECT_EQ(player_run::StoredNumber(u"Top"), 30);
  EXPECT_EQ(player_run::StoredText(u"DeviceName"), u"COM3:");
  EXPECT_EQ(player_run::StoredNumber(u"TopMost"), 0);

  // The window's lower part (buttons and knob, still while nothing plays) now stands 40
  // right and 30 down, and the screen's black shows where it was.
  const auto was = screenshot::Read(before);
  const auto is = screenshot::Read(after);
  ASSERT_FALSE(was.Empty());
  ASSERT_FALSE(is.Empty());
  int moved = 0, differing = 0;
  for (int y = 100; y < 177; ++y) {
    for (int x = 0; x < 240; ++x) {
      ++moved;
      differing += is.At(x + 40, y + 30) != was.At(x, y);
    }
  }
  EXPECT_EQ(differing, 0) << "of " << moved;
  EXPECT_EQ(is.At(20, 15), RGB(0, 0, 0));
  EXPECT_NE(was.At(20, 15), RGB(0, 0, 0));
}

}  // namespace
