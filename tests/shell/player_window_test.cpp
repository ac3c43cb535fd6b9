// The player window's playback operations over the real engine, without a window on
// screen: what the user is told and what plays.
#include "shell/player_window.h"

#include <ce/platform.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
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
    ce::UseVirtualClock(1000);
  }
  void TearDown() override {
    ce::SetEventObserver(nullptr);
    window_.player.Close();
    ce::UseRealClock();
  }

  // Saves the song under `name` and answers its device path.
  static std::u16string SaveSong(const std::string& name, const smf::File& file = ShortSong()) {
    smf::Save(sandbox::HostPath(name), smf::Build(file));
    return sandbox::DevicePath(name);
  }
  // A song of about 50 ms.
  static smf::File ShortSong() {
    smf::File song;
    song.chunks = {smf::Track({{0, "90 3C 64"}, {48, "80 3C 00"}})};
    return song;
  }
  // Saves a list of `entries` (device paths) and answers its device path.
  static std::u16string SaveList(const std::string& name, const std::vector<std::u16string>& entries) {
    std::u16string text = u"\uFEFF";
    for (const auto& entry : entries) text += entry + u"\r\n";
    std::ofstream(sandbox::HostPath(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(2 * text.size()));
    return sandbox::DevicePath(name);
  }
  // Plays `path` as the open button does, then moves the clock past the song's end (by
  // less than a stall, so that the next pass plays it all).
  void PlayPastItsEnd(const std::u16string& path) {
    window_.player.SetCurrentPath(path.c_str());
    window_.Play();
    ASSERT_TRUE(window_.player.IsPlaying());
    ce::AdvanceVirtualClock(80);
  }
  // Waits (in real time) until the sequencer thread has reached the song's end.
  void WaitForTheSongEnd() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!window_.player.HasSongEnded() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(window_.player.HasSongEnded());
  }

  std::string capture_;
  std::vector<std::u16string> boxes_;
  PlayerWindow window_;
};

TEST_F(PlayerWindowTest, FailedStartsAreReportedInMessageBoxes) {
  // A file that begins as a song and holds no header.
  std::ofstream(sandbox::HostPath("missing.mid"), std::ios::binary) << "MThd";
  window_.player.SetCurrentPath(u"\\missing.mid");
  window_.Play();

  SettingsKey().WriteString(settings::kDeviceName, u"SSS1:");
  smf::File song;
  song.chunks = {smf::Track({{0, "90 3C 64"}})};
  window_.player.SetCurrentPath(SaveSong("song.mid", song).c_str());
  window_.Play();
  ce::SetEventObserver(nullptr);

  EXPECT_EQ(boxes_, (std::vector<std::u16string>{
                        u"messagebox\t\\missing.mid\tMIDIファイルが開けません",
                        u"messagebox\tｿﾌﾄｼﾝｾｻｲｻﾞについて\tUnderDeveloping...\\n完成までもうしばらくお待ちください",
                        u"messagebox\tエラー\tデバイスをオープンできません",
                    }));
  EXPECT_EQ(window_.playLit, 0);
  window_.player.StopPlayback();
  EXPECT_FALSE(window_.player.IsPlaying());
}

// A song end that the sequencer reached before a stop or song change posted its command;
// the command that then arrives belongs to a song that is no longer playing.
TEST_F(PlayerWindowTest, ASongEndAfterTheSongWasLeftIsIgnored) {
  window_.repeat = 1;
  PlayPastItsEnd(SaveSong("one.mid"));
  WaitForTheSongEnd();
  window_.Stop();
  window_.SongEnded();
  EXPECT_FALSE(window_.player.IsPlaying()) << "repeat restarted a stopped song";
  EXPECT_FALSE(window_.player.Port().IsOpen());
  EXPECT_EQ(window_.playLit, 0);

  window_.repeat = 0;
  PlayPastItsEnd(SaveList("list.dkq", {SaveSong("a.mid"), SaveSong("b.mid"), SaveSong("c.mid")}));
  WaitForTheSongEnd();
  window_.Next();
  window_.SongEnded();
  EXPECT_EQ(window_.playlist.CurrentPosition(), 1) << "an entry was skipped";
  EXPECT_TRUE(window_.player.IsPlaying());
}

// A device that refuses a write under the song (a FIFO whose reader went away, as a USB
// cable pulled from a raw device) stops the player as Stop does, with the device's box once;
// the list does not move on.
TEST_F(PlayerWindowTest, ADeviceThatFailsUnderTheSongStopsThePlayerWithItsBox) {
  const int reader = sandbox::RawFifoTo("CE_COM1", "device.fifo");
  ASSERT_GE(reader, 0);
  smf::File song;
  song.chunks = {smf::Track({{0, "90 3C 64"}, {48, "90 3E 64"}, {4800, "80 3C 00"}})};
  window_.player.SetCurrentPath(SaveList("list.dkq", {SaveSong("a.mid", song), SaveSong("b.mid")}).c_str());
  window_.Play();
  ASSERT_TRUE(window_.player.IsPlaying());
  close(reader);
  ce::AdvanceVirtualClock(60);  // both notes are due; the first write finds no reader
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (window_.player.IsPlaying() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  window_.SongEnded();  // the command the failure posted
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"messagebox\tエラー\tデバイスをオープンできません"});
  EXPECT_EQ(window_.playLit, 0);
  EXPECT_FALSE(window_.player.Port().IsOpen());
  EXPECT_EQ(window_.playlist.CurrentPosition(), 0);
  window_.SongEnded();
  EXPECT_EQ(boxes_.size(), 1u) << "told once";
}

// After the window closes, a queued command or a late press starts nothing.
TEST_F(PlayerWindowTest, NothingPlaysAfterTheWindowCloses) {
  window_.player.SetCurrentPath(SaveSong("one.mid").c_str());
  window_.Play();
  window_.Pause();
  window_.OnClose();
  window_.OnCommand(0, MainWindow::kPauseCommand, 0);
  window_.OnCommand(0, MainWindow::kSongEndCommand, 0);
  EXPECT_FALSE(window_.player.IsPlaying());
  EXPECT_FALSE(window_.player.Port().IsOpen());
  EXPECT_FALSE(window_.panel.IdleScrollerRunning());
}

}  // namespace
