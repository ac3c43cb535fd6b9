// A player on the virtual clock in a sandbox, its output captured from "COM1:", reporting to
// a recording owner (or to the owner a derived fixture makes).
#pragma once
#include <ce/platform.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/player.h"
#include "playlist/playlist.h"
#include "recording_owner.h"
#include "sandbox.h"
#include "settings/settings_key.h"
#include "smf_writer.h"

// A one-track song in 480 ticks per quarter.
inline smf::File OneTrack(std::vector<smf::Event> events) {
  smf::File file;
  file.chunks = {smf::Track(events)};
  return file;
}

class EngineTest : public ::testing::Test {
 protected:
  static constexpr DWORD kStart = 1000;

  // Each call starts afresh: a new player and owner, settings with "DeviceName" COM1: only,
  // a new capture file and the clock at kStart.
  void SetUp() override {
    player_.reset();
    player_ = std::make_unique<Player>(FreshOwner(), playlist_, policy_);
    sandbox::Folder();
    RegDeleteKeyW(HKEY_CURRENT_USER, settings::kKeyPath);
    SettingsKey().WriteString(settings::kDeviceName, u"COM1:");
    capture_ = sandbox::CaptureTo("CE_COM1", "com1-" + std::to_string(++captures_) + ".log");
    ce::UseVirtualClock(kStart);
  }
  void TearDown() override {
    player_.reset();
    ce::UseRealClock();
  }
  // The owner of each SetUp's player.
  virtual PlayerOwner& FreshOwner() {
    recording_ = std::make_unique<RecordingOwner>();
    return *recording_;
  }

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
  // Runs a pass at every millisecond up to `tick`, the display reading after each.
  void RunTo(DWORD tick) {
    while (GetTickCount() < tick) {
      ce::AdvanceVirtualClock(1);
      player().SongSequencer().Pass(GetTickCount());
      ReadDisplay();
    }
  }
  // What the owner's display does at its timer.
  virtual void ReadDisplay() { recording_->Read(); }
  std::vector<sandbox::Write> Writes() const { return sandbox::ReadCapture(capture_); }
  // Channel 1's meter after a fresh player runs one step of `events`, all at tick 0.
  int32_t LevelAfter(const std::vector<const char*>& hexEvents) {
    SetUp();
    std::vector<smf::Event> events;
    for (const char* e : hexEvents) events.emplace_back(0, e);
    Prepare(OneTrack(events));
    RunTo(kStart + 1);
    return panel().level[0];
  }

  RecordingOwner& panel() { return *recording_; }
  Player& player() { return *player_; }

  Playlist playlist_;
  PlayerPolicy policy_;
  std::string capture_;

 private:
  std::unique_ptr<RecordingOwner> recording_;
  std::unique_ptr<Player> player_;
  static inline int captures_ = 0;
  static inline int songs_ = 0;
};

