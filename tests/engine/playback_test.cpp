// Playback control with the real sequencer thread on the virtual clock.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine_fixture.h"

namespace {

using Log = std::vector<sandbox::Write>;

class PlaybackTest : public EngineTest {
 protected:
  // Waits (in real time) until the capture holds `count` writes.
  Log WaitForWrites(size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Log log = Writes();
    while (log.size() < count && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      log = Writes();
    }
    return log;
  }
  // Moves the clock to `tick` and waits until the thread has written `count` writes.
  Log AdvanceTo(DWORD tick, size_t count) {
    ce::AdvanceVirtualClock(tick - GetTickCount());
    return WaitForWrites(count);
  }
  static Log ControlChanges(DWORD tick, std::initializer_list<const char*> perChannel) {
    Log log;
    for (const char* message : perChannel) {
      for (int ch = 0; ch < 16; ++ch) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        log.push_back({tick, std::string("B") + kHex[ch] + " " + message});
      }
    }
    return log;
  }
  static Log Reset(DWORD tick) {
    Log log = ControlChanges(tick, {"78 00"});
    for (int ch = 0; ch < 16; ++ch) {
      const Log pair = ControlChanges(tick, {"79 00", "0B 7F"});
      log.push_back(pair[ch]);
      log.push_back(pair[16 + ch]);
    }
    return log;
  }
  static Log Join(Log a, const Log& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  const smf::File song_ = OneTrack({{0, "90 3C 64"}, {48, "90 3E 64"}, {4800, "80 3C 00"}});
};

TEST_F(PlaybackTest, StartPlaysOnTheThreadAndStopSilencesResetsAndCloses) {
  UseSong(song_);
  panel().level[5] = 20;
  ASSERT_TRUE(player().StartPlayback());
  EXPECT_TRUE(player().IsPlaying());
  AdvanceTo(1001, 1);
  AdvanceTo(1051, 2);
  ce::AdvanceVirtualClock(9);
  player().StopPlayback();
  EXPECT_FALSE(player().IsPlaying());
  EXPECT_FALSE(player().Port().IsOpen());
  EXPECT_EQ(Writes(), Join({{1001, "90 3C 64"}, {1051, "90 3E 64"}}, Reset(1060)));
  EXPECT_EQ(panel().level[5], 0);
  player().AllSoundOff();
  EXPECT_EQ(Writes().size(), 2u + 48u) << "a closed port drops sends";
}

// Song time counts from the end of the set-up (the load, the port's opening), short or long:
// the first events keep their spacing instead of leaving together.
TEST_F(PlaybackTest, TheFirstEventsKeepTheirSpacingAfterTheSetUp) {
  const struct {
    DWORD takes;
    Log expected;
  } cases[] = {
      {30, {{1031, "90 3C 64"}, {1081, "90 3E 64"}}},
      {150, {{1151, "90 3C 64"}, {1201, "90 3E 64"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.takes);
    SetUp();
    UseSong(song_);
    panel().loadingTakes = c.takes;
    ASSERT_TRUE(player().StartPlayback());
    ce::WaitForVirtualClockWaiters(1);  // the first pass has run
    AdvanceTo(c.expected[0].tick, 1);
    const Log log = AdvanceTo(c.expected[1].tick, 2);
    player().StopPlayback();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(Log(log.begin(), log.begin() + 2), c.expected);
  }
}

TEST_F(PlaybackTest, PauseCutsTheSoundAndResumeContinuesWhereItStopped) {
  UseSong(song_);
  ASSERT_TRUE(player().StartPlayback());
  AdvanceTo(1001, 1);
  ce::AdvanceVirtualClock(20);
  player().PausePlayback();
  EXPECT_TRUE(player().Port().IsOpen());
  ce::AdvanceVirtualClock(5000);
  player().ResumePlayback();
  const Log log = AdvanceTo(6051, 18);
  EXPECT_EQ(log, Join(Join({{1001, "90 3C 64"}}, ControlChanges(1021, {"78 00"})), {{6051, "90 3E 64"}}));
  player().StopPlayback();
}

TEST_F(PlaybackTest, MasterVolumeWakesTheThreadAndWaitsForTheStartWhenStopped) {
  UseSong(song_);
  player().SetMasterVolume(90);
  ASSERT_TRUE(player().StartPlayback());
  AdvanceTo(1001, 2);
  ce::AdvanceVirtualClock(29);
  ce::WaitForVirtualClockWaiters(1);  // the thread sleeps towards its next step
  player().SetMasterVolume(64);
  const Log log = AdvanceTo(1031, 3);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(Log(log.begin(), log.begin() + 2), (Log{{1001, "F0 7F 7F 04 01 00 5A F7"}, {1001, "90 3C 64"}}));
  // The knob wakes the thread: the message goes out at its next pass, long before the next
  // event is due at 1051. That pass is 1030's when the thread had not run it yet, else 1031's.
  EXPECT_EQ(log[2].hex, "F0 7F 7F 04 01 00 40 F7");
  EXPECT_TRUE(log[2].tick == 1030 || log[2].tick == 1031) << log[2];
  player().StopPlayback();
}

// A pause or stop takes effect at once: the pass that follows its flag sends nothing and
// reaches no song end, even with events and the song's end due in it.
TEST_F(PlaybackTest, NothingIsSentOrEndedAfterAPauseOrStop) {
  for (const bool pause : {true, false}) {
    SCOPED_TRACE(pause ? "pause" : "stop");
    SetUp();
    Prepare(OneTrack({{0, "90 3C 64"}, {48, "80 3C 00"}}));
    RunTo(kStart + 1);
    pause ? player().PausePlayback() : player().StopPlayback();
    const size_t silenced = Writes().size();
    ce::AdvanceVirtualClock(80);
    player().SongSequencer().Pass(GetTickCount());
    EXPECT_EQ(Writes().size(), silenced);
    EXPECT_EQ(panel().songEnds, 0);
    EXPECT_FALSE(player().TakeSongEnd());
  }
}

// A device that refuses a write mid-song (a FIFO whose reader went away, as a USB cable
// pulled from a raw device): the sequencer sends nothing more and ends, and the owner hears
// of it once with the port's reason.
TEST_F(PlaybackTest, AWriteTheDeviceRefusesEndsTheSendingAndTellsTheOwner) {
  const int reader = sandbox::RawFifoTo("CE_COM1", "device.fifo");
  ASSERT_GE(reader, 0);
  UseSong(song_);
  ASSERT_TRUE(player().StartPlayback());
  ce::AdvanceVirtualClock(1);
  BYTE first[3] = {};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (read(reader, first, sizeof first) != sizeof first && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(first[0], 0x90);
  close(reader);
  ce::AdvanceVirtualClock(50);  // the second note is due
  while (panel().portFailures == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(panel().portFailures, 1);
  EXPECT_FALSE(player().IsPlaying());
  const std::optional<PortError> failure = player().TakePortFailure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->reason, PortErrc::kWriteFailed);
  EXPECT_FALSE(player().TakePortFailure()) << "told once";
  ce::AdvanceVirtualClock(5000);
  player().StopPlayback();
  EXPECT_EQ(panel().portFailures, 1) << "the silencing of the stop is no song's write";
}

// A start whose thread cannot be made answers so and keeps nothing: no playing flag, a
// closed port.
TEST_F(PlaybackTest, AStartWithoutItsThreadAnswersFalseAndReleasesWhatItPrepared) {
  UseSong(song_);
  // The handle table full but for one slot: the port takes it and the thread finds none.
  std::vector<HANDLE> filler;
  for (HANDLE h; (h = CreateEventW(nullptr, FALSE, FALSE, nullptr)) != nullptr;) filler.push_back(h);
  ASSERT_FALSE(filler.empty());
  CloseHandle(filler.back());
  filler.pop_back();
  const Expected<void, StartError> started = player().StartPlayback();
  for (HANDLE h : filler) CloseHandle(h);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().failure, StartFailure::kThreadNotCreated);
  EXPECT_FALSE(player().IsPlaying());
  EXPECT_FALSE(player().Port().IsOpen());
}

// After Close the player stays still: no start, no resume, no song end taken; the silencing
// went out before the port closed.
TEST_F(PlaybackTest, CloseLeavesThePlayerInert) {
  UseSong(song_);
  ASSERT_TRUE(player().StartPlayback());
  AdvanceTo(1001, 1);
  player().PausePlayback();
  player().Close();
  EXPECT_EQ(Writes(), Join(Join({{1001, "90 3C 64"}}, ControlChanges(1001, {"78 00"})), Reset(1001)));
  EXPECT_FALSE(player().ResumePlayback());
  const Expected<void, StartError> closed = player().StartPlayback();
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().failure, StartFailure::kClosed);
  EXPECT_FALSE(player().TakeSongEnd());
  EXPECT_FALSE(player().IsPlaying());
  EXPECT_FALSE(player().Port().IsOpen());
}

// A song loaded while a list is active shows the entry's 1-based position before its
// title; without a list the title stands alone.
TEST_F(PlaybackTest, AListEntrysTitleStartsWithItsPosition) {
  smf::File titled;
  titled.chunks = {smf::Track({smf::Text(0, 0x03, "Intro")})};
  UseSong(titled);
  ASSERT_TRUE(player().PrepareStart());
  EXPECT_EQ(panel().title, u"Intro");
  player().StopPlayback();

  // Five entries, "x" each, in UTF-16LE after its byte-order mark.
  std::ofstream(sandbox::HostPath("five.dkq"), std::ios::binary)
      << "\xFF\xFE" << std::string("x\0\r\0\n\0x\0\r\0\n\0x\0\r\0\n\0x\0\r\0\n\0x\0\r\0\n\0", 30);
  ASSERT_TRUE(playlist_.ReadPlaylist(sandbox::DevicePath("five.dkq").c_str()));
  while (playlist_.CurrentPosition() != 4) playlist_.PlayOrder(Playlist::Order::Next);
  UseSong(titled);
  ASSERT_TRUE(player().PrepareStart());
  EXPECT_EQ(panel().title, u"5.Intro");
}

}  // namespace
