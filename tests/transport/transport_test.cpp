// The transport over the real engine and playlist, on the virtual clock: what each command
// starts, what it answers for the window and what it tells, under both players' policies.
#include "transport/transport.h"

#include <ce/platform.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "lite/compact_player.h"
#include "playlist/playlist.h"
#include "recording_owner.h"
#include "sandbox.h"
#include "settings/settings_key.h"
#include "shell/player_display.h"
#include "smf_writer.h"

namespace {

using Caption = TransportView::Caption;

class TransportTest : public ::testing::Test, public TransportNotices {
 protected:
  void SetUp() override {
    sandbox::Folder();
    RegDeleteKeyW(HKEY_CURRENT_USER, settings::kKeyPath);
    SettingsKey().WriteString(settings::kDeviceName, u"COM1:");
    sandbox::CaptureTo("CE_COM1", "com1.log");
    ce::UseVirtualClock(1000);
  }
  void TearDown() override {
    player_.Close();
    ce::UseRealClock();
  }

  void StartFailed(StartFailure failure) override {
    told_.push_back(failure == StartFailure::kSongNotLoaded ? "song" : "port");
  }
  void ListRefused(PlaylistErrc reason) override { told_.push_back("list " + std::to_string(static_cast<int>(reason))); }

  // Saves a song of about 50 ms under `name` and answers its device path.
  static std::u16string SaveSong(const std::string& name) {
    smf::File song;
    song.chunks = {smf::Track({{0, "90 3C 64"}, {48, "80 3C 00"}})};
    smf::Save(sandbox::HostPath(name), smf::Build(song));
    return sandbox::DevicePath(name);
  }
  // Saves a list of the device paths of `names` and answers its device path.
  static std::u16string SaveList(const std::vector<std::string>& names) {
    std::u16string text = u"\uFEFF";
    for (const auto& name : names) text += sandbox::DevicePath(name) + u"\r\n";
    std::ofstream(sandbox::HostPath("list.dkq"), std::ios::binary)
        .write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(2 * text.size()));
    return sandbox::DevicePath("list.dkq");
  }
  // Moves the clock past the song's end (by less than a stall) and waits until the
  // sequencer has reported it.
  void EndSong() {
    ce::AdvanceVirtualClock(80);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!player_.HasSongEnded() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(player_.HasSongEnded());
  }

  std::vector<std::string> told_;
  RecordingOwner owner_;
  Playlist playlist_;
  Player player_{owner_, playlist_};
};

// At a song's end the main player moves on past entries whose file does not load, for one
// round of the list at most; a port that does not open ends the round at once. The caption
// names the entry that failed, and the current path stays with the list's position.
TEST_F(TransportTest, ASongEndPassesOverEntriesThatDoNotLoad) {
  enum class After { kNothing, kFirstSongGone, kSoftSynth, kDeviceGone };
  struct Case {
    const char* name;
    std::vector<std::string> list;  // empty: the first song of `songs` alone
    bool repeat;
    After after;  // what changes once the first song plays
    // Expected:
    PlaybackState state;
    bool sounding;  // a song plays on an open port
    int position;  // in a list
    Caption caption;
    int entry;
    std::string path;
    std::vector<std::string> told;
    size_t portNotices;
  };
  const Case cases[] = {
      {"a missing entry is passed over", {"a.mid", "gone.mid", "c.mid"}, false, After::kNothing,
       PlaybackState::kPlaying, true, 2, Caption::kUnchanged, 0, "c.mid", {"song"}, 0},
      {"a round of failures ends with the last", {"d.mid", "x.mid", "y.mid"}, true, After::kFirstSongGone,
       PlaybackState::kStopped, false, 0, Caption::kEntryNotFound, 1, "d.mid", {"song", "song", "song"}, 0},
      {"the wrap names the failed entry", {"a.mid", "x.mid", "y.mid"}, false, After::kNothing,
       PlaybackState::kStopped, false, 0, Caption::kEntryNotFound, 3, "a.mid", {"song", "song"}, 0},
      {"a dead device is told once", {"a.mid", "b.mid", "c.mid", "d.mid"}, true, After::kDeviceGone,
       PlaybackState::kStopped, false, 1, Caption::kEntryNotFound, 2, "b.mid", {"port"}, 0},
      {"the synthesizer's notice comes once", {"a.mid", "b.mid", "c.mid", "d.mid"}, true, After::kSoftSynth,
       PlaybackState::kStopped, false, 1, Caption::kEntryNotFound, 2, "b.mid", {"port"}, 1},
      {"a song that does not restart keeps its looks", {}, true, After::kFirstSongGone,
       PlaybackState::kPlaying, false, 0, Caption::kUnchanged, 0, "a.mid", {"song"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    told_.clear();
    owner_.notices.clear();
    if (playlist_.IsActive()) playlist_.ClearPlaylist();
    for (const char* song : {"a.mid", "b.mid", "c.mid", "d.mid"}) SaveSong(song);
    Transport transport(player_, playlist_, kMainTransportPolicy, *this);
    const TransportModes modes{c.repeat, false};
    player_.SetCurrentPath((c.list.empty() ? sandbox::DevicePath("a.mid") : SaveList(c.list)).c_str());
    transport.Play(modes);
    ASSERT_EQ(transport.State(), PlaybackState::kPlaying);
    switch (c.after) {
      case After::kNothing:
        break;
      case After::kFirstSongGone:
        std::remove(sandbox::HostPath(c.list.empty() ? "a.mid" : c.list[0]).c_str());
        break;
      case After::kSoftSynth:
        SettingsKey().WriteString(settings::kDeviceName, u"SSS1:");
        break;
      case After::kDeviceGone:
        setenv("CE_COM1", "none", 1);
        break;
    }
    EndSong();
    const TransportView view = transport.SongEnded(modes);

    EXPECT_EQ(transport.State(), c.state);
    EXPECT_EQ(player_.Port().IsOpen(), c.sounding);
    if (!c.list.empty()) {
      EXPECT_EQ(playlist_.CurrentPosition(), c.position);
    }
    EXPECT_EQ(view.caption, c.caption);
    EXPECT_EQ(view.entry, c.entry);
    EXPECT_EQ(view.enterIdle, c.state == PlaybackState::kStopped);  // the banner, and the buttons off
    EXPECT_EQ(std::u16string(player_.CurrentPath()), sandbox::DevicePath(c.path));
    EXPECT_EQ(told_, c.told);
    EXPECT_EQ(owner_.notices.size(), c.portNotices);
    player_.StopPlayback();
  }
}

// Play while paused resumes, as Pause does; while playing it starts nothing.
TEST_F(TransportTest, PlayWhilePausedResumesInBothPlayers) {
  for (const TransportPolicy& policy : {kMainTransportPolicy, lite::CompactPlayer::kTransport}) {
    Transport transport(player_, playlist_, policy, *this);
    player_.SetCurrentPath(SaveSong("one.mid").c_str());
    transport.Play({});
    transport.Pause();
    ASSERT_EQ(transport.State(), PlaybackState::kPaused);
    ASSERT_FALSE(player_.IsPlaying());
    owner_.title.clear();
    transport.Play({});
    EXPECT_EQ(transport.State(), PlaybackState::kPlaying);
    EXPECT_TRUE(player_.IsPlaying());
    transport.Play({});
    EXPECT_TRUE(owner_.title.empty()) << "the song was loaded again";
    EXPECT_TRUE(told_.empty());
    transport.Stop({});
    EXPECT_EQ(transport.State(), PlaybackState::kStopped);
  }
}

// The compact player's list: a song's end stops where it is, a step leaves the start to the
// play that the window posts, and Stop while stopped changes nothing.
TEST_F(TransportTest, TheCompactPlayerWaitsForPlayAfterEndsAndSteps) {
  Transport transport(player_, playlist_, lite::CompactPlayer::kTransport, *this);
  SaveSong("a.mid");
  SaveSong("b.mid");
  player_.SetCurrentPath(SaveList({"a.mid", "b.mid"}).c_str());
  const TransportView loaded = transport.LoadList({});
  EXPECT_TRUE(loaded.playFollows);
  EXPECT_EQ(loaded.stepsEnabled, true);
  transport.Play({});
  ASSERT_EQ(transport.State(), PlaybackState::kPlaying);

  EndSong();
  const TransportView ended = transport.SongEnded({.repeat = true});
  EXPECT_EQ(transport.State(), PlaybackState::kStopped);
  EXPECT_EQ(ended.caption, Caption::kUnchanged);
  EXPECT_FALSE(player_.IsPlaying());
  EXPECT_EQ(playlist_.CurrentPosition(), 0);

  const TransportView stepped = transport.Next({});
  EXPECT_TRUE(stepped.playFollows);
  EXPECT_FALSE(player_.IsPlaying());
  transport.Play({});
  EXPECT_EQ(std::u16string(player_.CurrentPath()), sandbox::DevicePath("b.mid"));
  EXPECT_TRUE(player_.IsPlaying());

  EXPECT_EQ(transport.Stop({}).caption, Caption::kStopped);
  EXPECT_EQ(transport.Stop({}).caption, Caption::kUnchanged);
  EXPECT_EQ(Transport(player_, playlist_, kMainTransportPolicy, *this).Stop({}).caption, Caption::kStopped);
  EXPECT_TRUE(told_.empty());
}

}  // namespace
