// The player window's playback operations over the real engine, without a window on
// screen: what the user is told and what plays.
#include "shell/player_window.h"

#include <ce/platform.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sandbox.h"
#include "settings/settings_key.h"
#include "smf_writer.h"

namespace {

class PlayerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox::Folder();
    RegDeleteKeyW(HKEY_CURRENT_USER, settings::kKeyPath);
    SettingsKey().WriteString(settings::kDeviceName, u"COM1:");
    capture_ = sandbox::CaptureTo("CE_COM1", "com1.log");
    ce::SetEventObserver([this](const std::u16string& line) {
      if (line.starts_with(u"messagebox")) boxes_.push_back(line);
    });
  }
  void TearDown() override { ce::SetEventObserver(nullptr); }

  // Saves the song under `name` and answers its device path.
  static std::u16string SaveSong(const std::string& name, const smf::File& file) {
    smf::Save(sandbox::HostPath(name), smf::Build(file));
    return sandbox::DevicePath(name);
  }

  std::string capture_;
  std::vector<std::u16string> boxes_;
  PlayerWindow window_;
};

TEST_F(PlayerWindowTest, FailedStartsAreReportedInMessageBoxes) {
  Player& player = window_.player;
  player.SetCurrentPath(u"\\missing.mid");
  EXPECT_FALSE(window_.StartSong());

  SettingsKey().WriteString(settings::kDeviceName, u"SSS1:");
  smf::File song;
  song.chunks = {smf::Track({{0, "90 3C 64"}})};
  player.SetCurrentPath(SaveSong("song.mid", song).c_str());
  EXPECT_FALSE(window_.StartSong());
  ce::SetEventObserver(nullptr);

  EXPECT_EQ(boxes_, (std::vector<std::u16string>{
                        u"messagebox\t\\missing.mid\tMIDIファイルが開けません",
                        u"messagebox\tｿﾌﾄｼﾝｾｻｲｻﾞについて\tUnderDeveloping...\\n完成までもうしばらくお待ちください",
                        u"messagebox\tエラー\tデバイスをオープンできません",
                    }));
  player.StopPlayback();
  EXPECT_FALSE(player.IsPlaying());
}

}  // namespace
