/*
 * Tests for the song loader and its helpers: reading variable-length quantities, recognising a
 * song file by its header or an RMID wrapper, loading track chunks into a Song, rewinding tracks,
 * converting between milliseconds and ticks, and choosing a title and its text encoding. Most
 * loads go through Load, which saves the bytes under the sandbox's host path and then calls
 * LoadSong with the device path of the same name, catching the title and division through
 * SongNotices callbacks. Test files are built with the smf writer's builders, so each case states
 * its chunks, lengths and header fields outright. File names are reused, so each Save overwrites
 * the previous case's file.
 */
#include "engine/song.h"

#include <ce/files.h>
#include <ce/text.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "sandbox.h"
#include "smf_writer.h"

namespace {

using smf::Hex;

// Track data as the loader keeps it.
FileBytes TrackBytes(std::string_view hex) {
  // The bytes are copied into FileBytes so that EXPECT_EQ can compare them directly with a loaded
  // track's data.
  const smf::Bytes bytes = Hex(hex);
  return FileBytes(bytes.begin(), bytes.end());
}

// The outcome of one load: title and division stay empty unless the loader calls the matching
// notice, so a test can tell a title that was never published from an empty one.
struct Loaded {
  bool ok = false;
  Song song;
  std::optional<std::u16string> title;
  std::optional<DWORD> division;
};

// The host path and the device path name the same sandbox file. The default name "song.mid" is why
// a title taken from the file name comes out as "song".
Loaded Load(const smf::Bytes& bytes, std::string_view name = "song.mid", std::u16string_view titlePrefix = {}) {
  smf::Save(sandbox::HostPath(name), bytes);
  Loaded loaded;
  // Both callbacks capture loaded by reference, so they are only meant to run during the LoadSong
  // call below.
  const SongNotices notices{[&](LPCWSTR t) { loaded.title = t; }, [&](DWORD d) { loaded.division = d; }};
  loaded.ok = LoadSong(loaded.song, sandbox::DevicePath(name).c_str(), titlePrefix, notices);
  return loaded;
}

Loaded Load(const smf::File& file, std::string_view name = "song.mid") { return Load(smf::Build(file), name); }

// The expected position shows how many bytes each read consumed, failures included. Seven bits
// come from each byte: "81 00" gives 1 << 7 = 0x80, and "C0 80 00" gives 0x40 << 14 = 0x100000.
// "7F 40" stops after its first byte because 0x7F has no continuation bit.
TEST(SongTest, VariableQuantitiesOfOneToFourBytes) {
  const struct {
    const char* hex;
    std::optional<uint32_t> value;
    size_t end;
  } cases[] = {
      {"00", 0, 1},
      {"7F 40", 0x7F, 1},
      {"81 00", 0x80, 2},
      {"C0 80 00", 0x100000, 3},
      {"FF FF FF 7F", 0x0FFFFFFF, 4},
      {"81", std::nullopt, 1},              // cut off by the end of the data
      {"81 80 80 80 00", std::nullopt, 4},  // longer than four bytes
      {"", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const smf::Bytes data = Hex(c.hex);
    size_t position = 0;
    EXPECT_EQ(ReadVariableQuantity(data, position), c.value) << c.hex;
    EXPECT_EQ(position, c.end) << c.hex;
  }
}

// Four matching bytes are enough to count as a song, three bytes are not, and a file that cannot
// be opened gives false.
TEST(SongTest, IsSongFileWantsTheHeaderSignature) {
  const struct {
    const char* hex;
    bool song;
  } cases[] = {{"4D 54 68 64", true}, {"4D 54 68 64 00 00 00 06", true}, {"4D 54 68", false}, {"52 49 46 46", false}};
  for (const auto& c : cases) {
    smf::Save(sandbox::HostPath("probe.mid"), Hex(c.hex));
    EXPECT_EQ(IsSongFile(sandbox::DevicePath("probe.mid").c_str()), c.song) << c.hex;
  }
  EXPECT_FALSE(IsSongFile(sandbox::DevicePath("missing.mid").c_str()));
}

// The header promises 2 tracks while the file holds three track chunks: the unknown chunk between
// them is skipped, and the third track chunk is dropped. The division notice reports the 480 that
// the built header carries.
TEST(SongTest, OnlyTrackChunksBecomeTracksUpToTheHeaderCount) {
  smf::File file;
  file.trackCount = 2;
  file.chunks = {smf::Raw("MTrk", Hex("00 90 3C 40")), smf::Raw("XFIH", Hex("01 02 03")),
                 smf::Raw("MTrk", Hex("00 91 3C 40")), smf::Raw("MTrk", Hex("00 92 3C 40"))};
  const Loaded loaded = Load(file);
  ASSERT_TRUE(loaded.ok);
  ASSERT_EQ(loaded.song.trackCount, 2);
  EXPECT_EQ(loaded.song.tracks[0].data, TrackBytes("00 90 3C 40"));
  EXPECT_EQ(loaded.song.tracks[1].data, TrackBytes("00 91 3C 40"));
  EXPECT_EQ(loaded.song.tempo, Song::kDefaultTempo) << "120 beats per minute without tempo events";
  EXPECT_EQ(loaded.song.endedTrackCount, 0);
  EXPECT_EQ(loaded.division, 480u);
}

// The header promises 3 tracks but only two chunks follow, and the last one declares 100000 bytes
// while the file ends after 8 of them.
TEST(SongTest, MissingAndOverlongChunksHoldWhatTheFileHas) {
  smf::File file;
  file.trackCount = 3;
  smf::Chunk last = smf::Raw("MTrk", Hex("00 90 3C 40 00 FF 2F 00"));
  last.declaredLength = 100000;
  file.chunks = {smf::Raw("MTrk", Hex("00 FF 2F 00")), last};
  const Loaded loaded = Load(file);
  ASSERT_TRUE(loaded.ok);
  ASSERT_EQ(loaded.song.trackCount, 2) << "the count is what the file holds, so the song can end";
  EXPECT_EQ(loaded.song.tracks[1].data, TrackBytes("00 90 3C 40 00 FF 2F 00"));
}

// A header length of 10 means the loader has to step over the extra header bytes to reach the
// first chunk. Length 4 and a file cut off inside the length field are both refused.
TEST(SongTest, HeaderLengthIsHonouredAndAShortHeaderFails) {
  smf::File longer;
  longer.headerLength = 10;
  longer.chunks = {smf::Raw("MTrk", Hex("00 FF 2F 00"))};
  const Loaded loaded = Load(longer);
  ASSERT_TRUE(loaded.ok);
  ASSERT_EQ(loaded.song.trackCount, 1);
  EXPECT_EQ(loaded.song.tracks[0].data, TrackBytes("00 FF 2F 00"));

  smf::File shorter = longer;
  shorter.headerLength = 4;
  EXPECT_FALSE(Load(shorter).ok);
  EXPECT_FALSE(Load(Hex("4D 54 68 64 00 00")).ok) << "cut inside the length";
}

// A file that opens but is no song still publishes a title taken from its file name without the
// extension. A file that cannot be opened publishes nothing, and both failures leave the song
// empty, including the five tracks filled in beforehand.
TEST(SongTest, FailedLoadsResetTheSongButPublishTheTitleOnceTheFileOpens) {
  const Loaded notMidi = Load(Hex("52 49 46 46 00 00 00 00"), "wave.wav");
  EXPECT_FALSE(notMidi.ok);
  EXPECT_EQ(notMidi.title, u"wave");
  EXPECT_EQ(notMidi.song.trackCount, 0);
  EXPECT_TRUE(notMidi.song.tracks.empty());

  Loaded missing;
  missing.song.trackCount = 5;
  missing.song.tracks.resize(5);
  const SongNotices notices{[&](LPCWSTR t) { missing.title = t; }, nullptr};
  EXPECT_FALSE(LoadSong(missing.song, sandbox::DevicePath("none.mid").c_str(), u"", notices));
  EXPECT_FALSE(missing.title.has_value());
  EXPECT_TRUE(missing.song.tracks.empty());
}

// In a child whose address space is limited to 1 GB more than it uses, a sparse file of
// 2 GB fails to load instead of ending the program: a song too large to hold, and a file
// that is no song (which is not read whole at all).
TEST(SongTest, AFileTooLargeToHoldFailsTheLoad) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs an unlimited address space";
#endif
  // 2 GiB, which is more than the 1 GiB of headroom the child is given.
  constexpr off_t kSize = off_t{2} << 30;
  for (const char* start : {"4D 54 68 64 00 00 00 06 00 00 00 01 01 E0 4D 54 72 6B 7F FF FF 00", "52 49 46 46"}) {
    const std::string host = sandbox::HostPath("large.mid");
    smf::Save(host, Hex(start));
    // truncate grows the file with a hole, so the 2 GiB take almost no disk space.
    ASSERT_EQ(truncate(host.c_str(), kSize), 0);
    const std::u16string path = sandbox::DevicePath("large.mid");
    // EXPECT_EXIT runs this in a child process, so the limit only binds there. The first field of
    // statm is the program's size in pages; for example, 50000 pages of 4096 bytes plus 1 << 30
    // sets the limit about 1 GiB above what is already in use.
    const auto loadInLimitedSpace = [&path] {
      long pages = 0;
      std::ifstream("/proc/self/statm") >> pages;
      const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 30);
      const rlimit address{limit, limit};
      setrlimit(RLIMIT_AS, &address);
      Song song;
      // A refused load exits with 0 and a completed one with 1; a crash from running out of space
      // ends with neither code. _exit skips the test framework's teardown in the child.
      _exit(LoadSong(song, path.c_str(), u"", SongNotices{}) ? 1 : 0);
    };
    EXPECT_EXIT(loadInLimitedSpace(), testing::ExitedWithCode(0), "") << start;
  }
}

// The first track's delta "83 60" is 3 × 128 + 0x60 = 480, read from two bytes, so position 2. Its
// earlier position 4 is discarded. The third track has a cut-off delta, so its time stays 0 and
// its position ends after the one byte.
TEST(SongTest, RewindPutsEveryTrackAtItsFirstEvent) {
  Song song;
  song.tracks.resize(3);
  song.tracks[0].data = TrackBytes("83 60 90 3C 40");  // delta 480
  song.tracks[1].data = TrackBytes("00 FF 2F 00");
  song.tracks[2].data = TrackBytes("81");  // cut off: ends at its first event
  song.tracks[0].position = 4;
  RewindSong(song);
  EXPECT_EQ(song.tracks[0].nextEventTime, 480);
  EXPECT_EQ(song.tracks[0].position, 2u);
  EXPECT_TRUE(song.tracks[0].active);
  EXPECT_EQ(song.tracks[1].position, 1u);
  EXPECT_EQ(song.tracks[2].nextEventTime, 0);
  EXPECT_EQ(song.tracks[2].position, 1u) << "nothing left to read";
}

// With metrical division, ticks = ms × 1000 × division / tempo: 500 × 1000 × 480 / 500000 = 480,
// and 1 ms gives 0.96, truncated to 0. In 0xE364 the high byte read as signed is −29, which stands
// for 29.97 frames a second; with 100 ticks a frame that makes 2997 ticks a second. Division 0
// yields no ticks at all.
TEST(SongTest, TimingFollowsTempoOrFrames) {
  const struct {
    DWORD division;
    int32_t tempo;
    int64_t milliseconds;
    int64_t ticks;
  } cases[] = {
      {480, 500000, 500, 480},
      {480, 500000, 1, 0},  // 0.96 ticks, truncated
      {96, 1000000, 1000, 96},
      {0xE728, 500000, 1000, 1000},  // 25 frames x 40 ticks, whatever the tempo
      {0xE728, 1000000, 1000, 1000},
      {0xE364, 500000, 1000, 2997},  // 29.97 frames x 100 ticks
      {0, 500000, 1000, 0},
  };
  for (const auto& c : cases) {
    Song song;
    song.division = c.division;
    song.tempo = c.tempo;
    EXPECT_EQ(song.TicksIn(c.milliseconds), c.ticks) << c.division << " " << c.tempo;
    // The fewest milliseconds that reach a tick count are exactly where TicksIn first reaches it.
    for (int64_t t = 1; t <= 50; ++t) {
      const auto ms = song.MillisecondsToReach(t);
      if (c.division == 0) {
        EXPECT_FALSE(ms.has_value());
        continue;
      }
      ASSERT_TRUE(ms.has_value());
      EXPECT_GE(song.TicksIn(*ms), t);
      EXPECT_LT(song.TicksIn(*ms - 1), t);
    }
  }
}

// Title cases: the first track's events and the file they are saved in.
struct TitleCase {
  const char* label;
  std::vector<smf::Event> firstTrack;
  std::vector<smf::Event> secondTrack;
  std::string fileName;
  std::u16string title;
};

// A name in the second track is not looked at, so the title falls back to the file name without
// its extension. An empty name event gives an empty title instead of that fallback, and "x.m"
// leaves nothing once the extension is removed.
TEST(SongTest, TitleComesFromTheFirstTrackOrTheFileName) {
  const std::string name200(200, 'n');
  const std::string name400(400, 'w');
  const TitleCase cases[] = {
      {"track name", {smf::Text(0, 0x03, "Intro")}, {}, "a.mid", u"Intro"},
      {"first of text, name, marker wins", {smf::Text(0, 0x01, "Text"), smf::Text(0, 0x03, "Name")}, {}, "a.mid",
       u"Text"},
      {"marker", {smf::Text(0, 0x06, "Mark")}, {}, "a.mid", u"Mark"},
      {"only in the second track", {}, {smf::Text(0, 0x03, "Later")}, "song.mid", u"song"},
      {"empty name", {smf::Text(0, 0x03, "")}, {}, "song.mid", u""},
      {"stops at a zero byte", {smf::Meta(0, 0x03, Hex("41 42 00 43"))}, {}, "a.mid", u"AB"},
      {"long name whole", {smf::Text(0, 0x03, name200)}, {}, "a.mid", std::u16string(200, u'n')},
      {"longer name cut to the buffer", {smf::Text(0, 0x03, name400)}, {}, "a.mid", std::u16string(299, u'w')},
      {"Shift-JIS", {smf::Meta(0, 0x03, Hex("83 65 83 58 83 67"))}, {}, "a.mid", u"テスト"},
      {"short file name", {}, {}, "a.mid", u"a"},
      {"too short for an extension", {}, {}, "x.m", u""},
  };
  for (const auto& c : cases) {
    smf::File file;
    file.chunks = {smf::Track(c.firstTrack), smf::Track(c.secondTrack)};
    const Loaded loaded = Load(file, c.fileName);
    EXPECT_TRUE(loaded.ok) << c.label;
    EXPECT_EQ(loaded.title, c.title) << c.label;
  }
}

// The encoding is decided over every text in the song, so a lyric in the second track can change
// how the first track's name is read.
TEST(SongTest, TitleInTheEncodingOfAllTheSongsTexts) {
  const struct {
    const char* label;
    std::vector<smf::Event> firstTrack;
    std::vector<smf::Event> secondTrack;
    std::u16string title;
  } cases[] = {
      {"UTF-8", {smf::Meta(0, 0x03, Hex("46 C3 BC 72 20 E6 9C 88"))}, {}, u"Für 月"},
      {"Western", {smf::Meta(0, 0x03, Hex("46 FC 72 20 45 6C 69 73 65"))}, {}, u"Für Elise"},
      // "À la claire fontaine" reads as Shift-JIS alone; a lyric in another track does not.
      {"Western told by a lyric",
       {smf::Meta(0, 0x03, Hex("C0 20 6C 61 20 63 6C 61 69 72 65"))},
       {smf::Meta(0, 0x05, Hex("63 61 66 E9 20"))},
       u"À la claire"},
      {"Shift-JIS with its extensions", {smf::Meta(0, 0x03, Hex("87 40 95 5C 8E A6"))}, {}, u"①表示"},
  };
  for (const auto& c : cases) {
    smf::File file;
    file.chunks = {smf::Track(c.firstTrack), smf::Track(c.secondTrack)};
    EXPECT_EQ(Load(file).title, c.title) << c.label;
  }
}

TEST(SongTest, TitleOfATextCutOffByTheEndOfTheFile) {
  // A name event whose length runs past the file, ending inside a double-byte character:
  // what the file holds is converted, the cut character as a replacement.
  const Loaded loaded = Load(Hex("4D 54 68 64 00 00 00 06 00 00 00 01 01 E0 4D 54 72 6B 00 00 00 09 "
                                 "00 FF 03 0A 83 65 83 58 83"));
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.title, u"テス\uFFFD");
}

// A song wrapped in an RMID file: its data chunk loads as the song itself; the title is the
// song's own, else the INAM name decided on its own; every length stays within the file.
TEST(SongTest, RmidFilesLoadAsTheSongInside) {
  smf::File file;
  file.chunks = {smf::Track({smf::Text(0, 0x03, "Inner"), {0, "90 3C 40"}}), smf::Track({{0, "91 3C 40"}})};
  const smf::Bytes named = smf::Build(file);
  file.chunks[0] = smf::Track({{0, "90 3C 40"}});
  const smf::Bytes nameless = smf::Build(file);
  const smf::Bytes info = Hex("49 4E 46 4F 49 4E 41 4D 05 00 00 00 43 61 66 E9 00 00");  // INFO, INAM "Café\0"
  const smf::Bytes none;

  const struct {
    const char* label;
    smf::Bytes bytes;
    // The reference binds to named, nameless or none, all of which outlive the cases array.
    const smf::Bytes& inner;  // the song it loads as; empty when refused
    std::u16string title;
  } cases[] = {
      {"data and INFO", smf::Rmid(named, "Name"), named, u"Inner"},
      {"the name when the song has none", smf::Rmid(nameless, "Name"), nameless, u"Name"},
      {"a name in Shift-JIS", smf::Rmid(nameless, "\x95\x5C\x8E\xA6"), nameless, u"表示"},
      {"INFO before data, odd chunks padded",
       smf::Riff("RMID", {smf::Raw("JUNK", Hex("01 02 03")), smf::Raw("LIST", info), smf::Raw("data", nameless)}),
       nameless, u"Café"},
      {"a data chunk longer than the file", smf::Riff("RMID", {{"data", named, 100000}}), named, u"Inner"},
      {"a data chunk without a whole header", smf::Rmid(smf::Bytes(named.begin(), named.begin() + 12)), none,
       u"wrapped"},
      {"no data chunk", smf::Riff("RMID", {smf::Raw("LIST", info)}), none, u"wrapped"},
      {"a RIFF length that ends before the data", smf::Riff("RMID", {smf::Raw("data", named)}, 4), none, u"wrapped"},
  };
  for (const auto& c : cases) {
    smf::Save(sandbox::HostPath("wrapped.rmi"), c.bytes);
    // Each case counts as a song file, refused ones included, so IsSongFile does not check that
    // the wrapped song inside will load.
    EXPECT_TRUE(IsSongFile(sandbox::DevicePath("wrapped.rmi").c_str())) << c.label;
    const Loaded loaded = Load(c.bytes, "wrapped.rmi");
    EXPECT_EQ(loaded.ok, !c.inner.empty()) << c.label;
    EXPECT_EQ(loaded.title, c.title) << c.label;
    if (c.inner.empty()) continue;
    const Loaded plain = Load(c.inner);
    ASSERT_EQ(loaded.song.trackCount, plain.song.trackCount) << c.label;
    EXPECT_EQ(loaded.division, plain.division) << c.label;
    for (size_t t = 0; t < plain.song.tracks.size(); ++t)
      EXPECT_EQ(loaded.song.tracks[t].data, plain.song.tracks[t].data) << c.label;
  }
  // A RIFF file of another form is refused even though its data chunk holds a whole song.
  const smf::Bytes wave = smf::Riff("WAVE", {smf::Raw("data", named)});
  smf::Save(sandbox::HostPath("wave.rmi"), wave);
  EXPECT_FALSE(IsSongFile(sandbox::DevicePath("wave.rmi").c_str()));
  EXPECT_FALSE(Load(wave, "wave.rmi").ok);
}

// The prefix comes first and the song's own title, from its text or its file name, fills
// the room that is left.
TEST(SongTest, TitlePrefixTakesItsRoomFromTheTitle) {
  smf::File file;
  file.chunks = {smf::Track({smf::Text(0, 0x03, "Intro")})};
  EXPECT_EQ(Load(smf::Build(file), "song.mid", u"5.").title, u"5.Intro");
  file.chunks = {smf::Track({smf::Text(0, 0x03, std::string(kTitleChars, 'x'))})};
  // 3 prefix characters plus kTitleChars − 4 of the name make kTitleChars − 1 characters in all.
  EXPECT_EQ(Load(smf::Build(file), "song.mid", u"12.").title, u"12." + std::u16string(kTitleChars - 4, u'x'));
  file.chunks = {smf::Track({})};
  EXPECT_EQ(Load(smf::Build(file), "song.mid", u"5.").title, u"5.song");
}

// Eight WCHARs hold seven characters and a terminator: "a long " is those seven, and "song.mid"
// loses only its extension.
TEST(SongTest, TitleFromPathCutsToTheRoomGiven) {
  WCHAR title[8];
  TitleFromPath(u"\\My Documents\\a long name.mid", title, 8);
  EXPECT_EQ(std::u16string(title), u"a long ");
  TitleFromPath(u"\\My Documents\\song.mid", title, 8);
  EXPECT_EQ(std::u16string(title), u"song");
}

}  // namespace
