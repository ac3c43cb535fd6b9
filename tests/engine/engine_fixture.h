// A player on the virtual clock in a sandbox, its output captured from "COM1:".
#pragma once
#include <ce/platform.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/player.h"
#include "playlist/playlist.h"
#include "sandbox.h"
#include "shell/display_panel.h"
#include "shell/main_window.h"
#include "shell/settings_key.h"
#include "smf_writer.h"

class EngineTest : public ::testing::Test {
 protected:
  static constexpr DWORD kStart = 1000;

  // Each call starts afresh: a new player and panel, settings with "DeviceName" COM1: only,
  // a new capture file and the clock at kStart.
  void SetUp() override {
    player_.reset();
    panel_ = std::make_unique<DisplayPanel>(window_);
    player_ = std::make_unique<Player>(window_, *panel_, playlist_);
    sandbox::Folder();
    RegDeleteKeyW(HKEY_CURRENT_USER, settings::kKeyPath);
    SettingsKey().WriteString(settings::kDeviceName, u"COM1:");
    capture_ = sandbox::CaptureTo("CE_COM1", "com1-" + std::to_string(++captures_) + ".log");
    ce::UseVirtualClock(kStart);
  }
  void TearDown() override { ce::UseRealClock(); }

  // Saves the song and makes it the current path.
  void UseSong(const smf::File& file) {
    const std::string name = "song-" + std::to_string(++songs_) + ".mid";
    smf::Save(sandbox::HostPath(name), smf::Build(file));
    player().SetCurrentPath(sandbox::DevicePath(name).c_str());
  }
  // Loads the song and opens the port without a thread; the steps count from kStart.
  void Prepare(const smf::File& file) {
    UseSong(file);
    ASSERT_TRUE(player().PrepareStart());
    player().SequencerStart(GetTickCount());
  }
  // Runs a pass at every millisecond up to `tick`.
  void RunTo(DWORD tick) {
    while (GetTickCount() < tick) {
      ce::AdvanceVirtualClock(1);
      player().SequencerPass(GetTickCount());
    }
  }
  std::vector<sandbox::Write> Writes() const { return sandbox::ReadCapture(capture_); }

  DisplayPanel& panel() { return *panel_; }
  Player& player() { return *player_; }

  MainWindow window_;
  Playlist playlist_;
  std::string capture_;

 private:
  std::unique_ptr<DisplayPanel> panel_;
  std::unique_ptr<Player> player_;
  static inline int captures_ = 0;
  static inline int songs_ = 0;
};

// A one-track song in 480 ticks per quarter.
inline smf::File OneTrack(std::vector<smf::Event> events) {
  smf::File file;
  file.chunks = {smf::Track(events)};
  return file;
}
