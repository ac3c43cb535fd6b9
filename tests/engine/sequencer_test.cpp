// The sequencer's passes driven with chosen times on the virtual clock: bytes and their
// millisecond stamps, exactly.
#include <algorithm>
#include <functional>

#include "engine_fixture.h"

namespace {

using smf::Hex;
using Log = std::vector<sandbox::Write>;

// Keeps EngineTest's default-constructed PlayerPolicy, so the levels and fall cadences below are
// those of the default policy, not the compact player's.
class SequencerTest : public EngineTest {};

// One song per case: its tracks, the tick the passes run to, the exact writes expected, and the
// tempo row the owner shows afterwards, which stays kPlaceholder when no tempo was shown.
struct GoldenCase {
  const char* label;
  std::vector<std::vector<smf::Event>> tracks;
  DWORD runTo;
  Log expected;
  int32_t tempoRow;
};

// Stamps start at 1001 because RunTo advances the clock before each pass. At the default 500000 µs
// per quarter and 480 ticks per quarter, 480 ticks take 500 ms, so the first note lands at 1001 +
// 500 = 1501, and tick 960 lands at 2001. After the change to 250000, 480 more ticks take 250 ms,
// giving 2251, and the row reads 60000000 / 250000 = 240. A lone F8 event is written nowhere in
// the expected log.
TEST_F(SequencerTest, GoldenLogs) {
  const GoldenCase cases[] = {
      {"tracks merge in track order; running status",
       {{{0, "90 3C 64"}, {0, "3E 64"}, {10, "80 3C 00"}}, {{0, "91 40 64"}, {0, "C1 05"}, {0, "3F"}, {10, "81 40 00"}}},
       1100,
       {{1001, "90 3C 64"}, {1001, "90 3E 64"}, {1001, "91 40 64"}, {1001, "C1 05"}, {1001, "C1 3F"},
        {1012, "80 3C 00"}, {1012, "81 40 00"}},
       RecordingOwner::kPlaceholder},
      {"tick 480 at counter 500; a tempo change keeps song time",
       {{smf::Tempo(0, 500000), {480, "90 3C 64"}, smf::Tempo(480, 250000), {0, "90 3E 64"}, {480, "90 40 64"}}},
       2400,
       {{1501, "90 3C 64"}, {2001, "90 3E 64"}, {2251, "90 40 64"}},
       240},
      {"a tempo change between ticks drops the fraction",
       {{smf::Tempo(100, 1000000), {48, "90 3C 64"}}},
       1300,
       {{1206, "90 3C 64"}},
       60},
      {"meta events, system exclusive and system statuses keep the running status",
       {{{0, "90 3C 64"}, smf::Text(0, 0x01, "A"), {0, "3E 64"}, smf::SysEx(0, Hex("7E 7F 09 01 F7")), {0, "40 64"},
         smf::SysEx(0, Hex("F8 FA"), 0xF7), {0, "41 64"}, {0, "F8"}, {0, "42 64"}}},
       1010,
       {{1001, "90 3C 64"}, {1001, "90 3E 64"}, {1001, "F0 7E 7F 09 01 F7"}, {1001, "90 40 64"}, {1001, "F8 FA"},
        {1001, "90 41 64"}, {1001, "90 42 64"}},
       RecordingOwner::kPlaceholder},
  };
  // Each case gets a fresh player, capture and clock from SetUp; the stop at the end closes the
  // port before the next case.
  for (const auto& c : cases) {
    SetUp();
    smf::File file;
    for (const auto& events : c.tracks) file.chunks.push_back(smf::Track(events));
    Prepare(file);
    RunTo(c.runTo);
    EXPECT_EQ(Writes(), c.expected) << c.label;
    EXPECT_EQ(panel().TempoRow(), c.tempoRow) << c.label;
    player().StopPlayback();
  }
}

// The row is 60000000 divided by the microseconds per quarter: 500000 gives 120 and 1000000 gives
// 60. A tempo of zero is ignored, so the song keeps 500000 and the row is never set.
TEST_F(SequencerTest, TempoReadout) {
  const struct {
    const char* bytes;
    int32_t tempo;
    int32_t row;
  } cases[] = {{"07 A1 20", 500000, 120}, {"0F 42 40", 1000000, 60}, {"00 00 00", 500000, RecordingOwner::kPlaceholder}};
  for (const auto& c : cases) {
    SetUp();
    Prepare(OneTrack({smf::Meta(0, 0x51, Hex(c.bytes))}));
    RunTo(kStart + 1);
    EXPECT_EQ(player().LoadedSong().tempo, c.tempo) << c.bytes;
    EXPECT_EQ(panel().TempoRow(), c.row) << c.bytes;
  }
}

// Each pass comes long after the one before. The stamps show a due note going out at the late pass
// instead of the song catching up in a burst: the third note leaves at 1241, not with the second
// at 1230.
TEST_F(SequencerTest, LongStallsPlayOnlyTenMilliseconds) {
  Prepare(OneTrack({{0, "90 3C 64"}, {48, "90 3E 64"}, {48, "90 40 64"}}));  // counters 0, 50, 100
  for (DWORD tick : {1150u, 1230u, 1240u, 1241u}) {
    ce::AdvanceVirtualClock(tick - GetTickCount());
    player().SongSequencer().Pass(tick);
  }
  EXPECT_EQ(Writes(), (Log{{1150, "90 3C 64"}, {1230, "90 3E 64"}, {1241, "90 40 64"}}));
}

// The thread sleeps up to 50 ms on purpose; a wake-up 51 ms past the planned one is late
// by 51 ms, not stalled by 101.
TEST_F(SequencerTest, LatenessCountsFromThePlannedWake) {
  // The next event is due at 1101, but the wake is capped 50 ms after the 1001 pass, at 1051.
  Prepare(OneTrack({{0, "90 3C 64"}, {96, "90 3E 64"}}));  // counters 0 and 100
  RunTo(kStart + 1);
  const DWORD wake = player().SongSequencer().WakeTick();
  ASSERT_EQ(wake, kStart + 51);
  // 1102 is 51 ms past the planned wake but 101 ms past the last pass. The note due at 1101 still
  // goes out at 1102.
  const DWORD late = wake + 51;
  ce::AdvanceVirtualClock(late - GetTickCount());
  player().SongSequencer().Pass(late);
  EXPECT_EQ(Writes(), (Log{{kStart + 1, "90 3C 64"}, {late, "90 3E 64"}}));
}

// Reports come at 0, 250, 500, 750 and 1000 ms of song time and are counted in 10 ms units. The
// tempo change leaves them unchanged because they follow milliseconds, not ticks.
TEST_F(SequencerTest, ElapsedTimeIsReportedFourTimesASecond) {
  Prepare(OneTrack({{0, "90 3C 64"}, smf::Tempo(0, 250000)}));  // a tempo change keeps the song time
  RunTo(kStart + 1000);
  EXPECT_EQ(panel().ElapsedTimes(), (std::vector<int32_t>{0, 25, 50, 75, 100}));
}

// Tick 10 falls at pass 1012 and tick 20 before 1030. General MIDI on then sets every channel's
// volume to 100 and expression to 127, but keeps channel 2's pan. The four writes are the four
// events themselves, with no extra resets sent.
TEST_F(SequencerTest, GeneralMidiOnResetsVolumeAndExpressionOnly) {
  Prepare(OneTrack({{0, "B2 0A 20"}, smf::SysEx(0, Hex("7E 7F 09 02 F7")), {10, "B3 07 05"},
                    smf::SysEx(10, Hex("7E 7F 09 01 F7"))}));
  RunTo(kStart + 12);
  EXPECT_EQ(panel().volume[3], 5) << "General MIDI off is only sent";
  RunTo(kStart + 30);
  for (int ch = 0; ch < midi::kChannels; ++ch) {
    EXPECT_EQ(panel().volume[ch], 100);
    EXPECT_EQ(panel().expression[ch], 127);
  }
  EXPECT_EQ(panel().pan[2], 0x20);
  EXPECT_EQ(panel().ChannelRow(ChannelReadout::kVolume), 100);
  EXPECT_EQ(panel().ChannelRow(ChannelReadout::kExpression), 127);
  EXPECT_EQ(Writes().size(), 4u);
}

// Set while stopped, the value goes out as a master-volume system exclusive with the first pass. A
// change while playing pulls the wake to the very next millisecond and is sent once, with nothing
// repeated up to 1300.
TEST_F(SequencerTest, MasterVolumeGoesOutOnceAtTheNextPass) {
  player().SetMasterVolume(100);  // while stopped: sent at the start
  Prepare(OneTrack({{0, "90 3C 64"}}));
  RunTo(1200);
  player().SetMasterVolume(20);
  EXPECT_EQ(player().SongSequencer().WakeTick(), 1201u);
  RunTo(1300);
  EXPECT_EQ(Writes(), (Log{{1001, "F0 7F 7F 04 01 00 64 F7"}, {1001, "90 3C 64"}, {1201, "F0 7F 7F 04 01 00 14 F7"}}));
}

// A bare window procedure for the popup that only receives posted song ends.
LRESULT TestWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// The first track is empty and ends at once, while the second ends after its note at tick 480
// (pass 1501). The song end is posted only after both tracks have ended, and never again.
TEST_F(SequencerTest, SongEndIsPostedOnceWhenTheLastTrackEnds) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = TestWindowProc;
  windowClass.lpszClassName = u"SequencerTestWindow";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, u"SequencerTestWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
  ASSERT_NE(window, nullptr);
  panel().songEndWindow = window;
  const auto songEnds = [&] {
    int count = 0;
    // Drains every WM_COMMAND queued for the window, so each call counts only the posts made since
    // the previous call.
    for (MSG msg; PeekMessageW(&msg, window, WM_COMMAND, WM_COMMAND, PM_REMOVE);) {
      EXPECT_EQ(msg.wParam, RecordingOwner::kSongEndCommand);
      EXPECT_EQ(msg.lParam, 0);
      ++count;
    }
    return count;
  };
  smf::File file;
  file.chunks = {smf::Track({}), smf::Track({{480, "90 3C 64"}})};
  Prepare(file);
  RunTo(1100);
  EXPECT_EQ(songEnds(), 0) << "one track of two has ended";
  RunTo(1600);
  EXPECT_EQ(songEnds(), 1);
  RunTo(1700);
  EXPECT_EQ(songEnds(), 0);
  DestroyWindow(window);
}

// Each body stops partway through an event or a delta-time. The track counts as ended, no partial
// message is written, and the tempo stays at its default.
TEST_F(SequencerTest, DataThatEndInsideAnEventEndTheTrack) {
  const struct {
    const char* body;
    Log expected;
  } cases[] = {
      {"", {}},
      {"00 90 3C", {}},
      {"00 90 3C 64", {{1001, "90 3C 64"}}},
      {"00 FF 2F", {}},
      {"00 F0 10 01 02", {}},
      {"00 F7 05 01", {}},
      {"00 FF 01 85 00 41", {}},
      {"81 80 80 80 00 90 3C 64", {}},  // a delta-time of five bytes
      {"00 FF 51 03 00 00 00 00 90 3C 64", {{1001, "90 3C 64"}}},  // tempo 0 is ignored
  };
  for (const auto& c : cases) {
    SetUp();
    smf::File file;
    file.chunks = {smf::Raw("MTrk", Hex(c.body))};
    Prepare(file);
    RunTo(1100);
    EXPECT_EQ(Writes(), c.expected) << c.body;
    EXPECT_EQ(player().LoadedSong().endedTrackCount, 1) << c.body;
    EXPECT_EQ(player().LoadedSong().tempo, Song::kDefaultTempo) << c.body;
  }
}

// Under the default policy a note before any volume leaves the meter at 0. Full velocity and
// volume give 50, volume 100 gives 100 * 50 / 127 = 39, and expression 64 gives 50 * 64 / 127 =
// 25. Velocities above 127 count as 127, and a softer note never lowers a lit meter.
TEST_F(SequencerTest, NoteOnsRaiseTheLevelByVelocityVolumeAndExpression) {
  const struct {
    std::vector<const char*> events;
    int32_t level;
  } cases[] = {
      {{"B0 07 7F", "90 3C 7F"}, 50},
      {{"B0 07 64", "90 3C 7F"}, 39},
      {{"90 3C 7F"}, 0},  // volume not yet known
      {{"B0 07 7F", "B0 0B 40", "90 3C 7F"}, 25},
      {{"B0 07 40", "90 3C 7F", "B0 07 7F"}, 50},  // a volume change raises a lit meter
      {{"B0 07 7F", "90 3C 40", "90 3D 20"}, 25},  // only rises
      {{"B0 07 7F", "90 3C FF"}, 50},              // a stray velocity stays on the scale
  };
  for (const auto& c : cases) EXPECT_EQ(LevelAfter(c.events), c.level) << c.events.back();
}

// The note lights the meter at 1001. With the defaults it still reads 50 at 1041 and drops one
// step at 1042. A VolumeSpeed stored as text is read as missing, so the default cadence applies.
TEST_F(SequencerTest, MetersFallByTheSettings) {
  const struct {
    const char* label;
    std::function<void()> settings;
    std::vector<std::pair<DWORD, int32_t>> levels;  // pass time, level of channel 0 after it
  } cases[] = {
      {"defaults: every 42 steps", [] {}, {{1041, 50}, {1042, 49}, {1083, 49}, {1084, 48}}},
      {"VolumeSpeed 20: every 22 steps",
       [] { SettingsKey().WriteDword(settings::kVolumeSpeed, 20); },
       {{1021, 50}, {1022, 49}, {1044, 48}}},
      {"ShowVolume 0: no fall", [] { SettingsKey().WriteDword(settings::kShowVolume, 0); }, {{1500, 50}}},
      {"VolumeSpeed stored as text reads as missing",
       [] { SettingsKey().WriteString(settings::kVolumeSpeed, u"20"); },
       {{1041, 50}, {1042, 49}}},
  };
  for (const auto& c : cases) {
    SetUp();
    c.settings();
    Prepare(OneTrack({{0, "B0 07 7F"}, {0, "90 3C 7F"}}));
    for (const auto& [tick, level] : c.levels) {
      RunTo(tick);
      EXPECT_EQ(panel().level[0], level) << c.label << " at " << tick;
    }
  }
}

// With Suspend 1 and a 180-second battery idle timeout, the first reset comes between steps 9991
// and 9992. Suspend 0 never resets, and a timeout of 0 gives 99 resets in 100 steps.
TEST_F(SequencerTest, SuspendGuardResetsTheIdleTimer) {
  const struct {
    LONG suspend;
    UINT batterySeconds;
    DWORD steps;
    uint64_t resets;
  } cases[] = {{1, 180, 9991, 0}, {1, 180, 9992, 1}, {0, 180, 20000, 0}, {1, 0, 100, 99}};
  for (const auto& c : cases) {
    SetUp();
    SettingsKey().WriteDword(settings::kSuspend, c.suspend);
    SystemParametersInfoW(SPI_SETBATTERYIDLETIMEOUT, c.batterySeconds, nullptr, 0);
    Prepare(OneTrack({}));
    const uint64_t before = ce::IdleTimerResetCount();
    RunTo(kStart + c.steps);
    EXPECT_EQ(ce::IdleTimerResetCount() - before, c.resets) << c.suspend << " " << c.batterySeconds << " " << c.steps;
  }
}

// Passes made only at the wake ticks give the same bytes, stamps and display state as a
// pass every millisecond.
TEST_F(SequencerTest, WakeTicksMissNothing) {
  smf::File file;
  file.division = 96;
  file.chunks = {
      smf::Track({{0, "B0 07 7F"}, {0, "90 3C 7F"}, smf::Tempo(7, 432100), {5, "80 3C 00"}, {0, "B1 07 64"},
                  {13, "91 40 50"}, smf::Tempo(50, 1234567), {1, "C0 10"}, {90, "90 3C 20"}, {30, "80 3C 00"}}),
      smf::Track({{3, "92 30 40"}, smf::SysEx(17, Hex("7E 7F 09 01 F7")), {11, "92 31 7F"}, {200, "E2 00 40"}}),
  };
  const DWORD end = 6000;
  Prepare(file);
  RunTo(end);
  const Log everyMillisecond = Writes();
  // Captured before StopPlayback, which zeroes the meters, and before SetUp replaces the owner.
  const int32_t scroll = panel().titleScrollPosition;
  std::vector<int32_t> levels(panel().level.begin(), panel().level.end());
  player().StopPlayback();

  SetUp();
  Prepare(file);
  Player& player = this->player();
  RecordingOwner& panel = this->panel();
  int passes = 0;
  // Passes run only at each wake tick, which must lie at most 50 ms ahead. The loop ends once the
  // wake lies beyond end.
  for (DWORD tick = player.SongSequencer().WakeTick(); tick <= end; tick = player.SongSequencer().WakeTick()) {
    ASSERT_LE(tick - GetTickCount(), 50u);
    ce::AdvanceVirtualClock(tick - GetTickCount());
    player.SongSequencer().Pass(tick);
    ++passes;
  }
  // A final pass at end matches RunTo's last one. The explicit Read is needed because only RunTo
  // reads the feed after each pass, and the title steps reach titleScrollPosition only through a
  // Read.
  ce::AdvanceVirtualClock(end - GetTickCount());
  player.SongSequencer().Pass(end);
  panel.Read();

  EXPECT_FALSE(everyMillisecond.empty());
  EXPECT_EQ(Writes(), everyMillisecond);
  EXPECT_EQ(panel.titleScrollPosition, scroll);
  EXPECT_EQ(std::vector<int32_t>(panel.level.begin(), panel.level.end()), levels);
  EXPECT_LT(passes, 400) << "the sequencer sleeps while nothing is due";
}

}  // namespace
