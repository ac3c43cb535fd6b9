#include "engine/song_length.h"

#include <gtest/gtest.h>

#include "smf_writer.h"

namespace {

struct LengthCase {
  const char* name;
  uint16_t division;
  std::vector<smf::Chunk> tracks;
  int64_t microseconds;
};

Song SongOf(const LengthCase& c) {
  Song song;
  song.division = c.division;
  song.tempo = 250000;  // what a sequencer left behind: the length starts from the default
  for (const smf::Chunk& chunk : c.tracks) {
    Track track;
    track.data.assign(chunk.body.begin(), chunk.body.end());
    song.tracks.push_back(std::move(track));
  }
  return song;
}

TEST(SongLength, FollowsTheTempoMapOfEveryTrackToTheLastTracksEnd) {
  const std::vector<LengthCase> cases = {
      // 960 ticks at the default 120 beats per minute.
      {"default tempo", 480, {smf::Track({{960, "90 3C 40"}})}, 1000000},
      // The tempo halves at tick 480 in the first track; the second track runs on to 1920.
      {"tempo change in another track",
       480,
       {smf::Track({smf::Tempo(0, 500000), smf::Tempo(480, 1000000), {480, "FF 01 01 41"}}),
        smf::Track({{0, "90 3C 40"}, {1920, "80 3C 00"}})},
       500000 + 3000000},
      // A tempo of 0 is ignored; a change after the last event changes nothing.
      {"unusable and late tempos",
       96,
       {smf::Track({smf::Tempo(0, 0), {192, "90 3C 40"}}), smf::Track({smf::Tempo(192, 250000)})},
       1000000},
      // Events after the end-of-track event do not play.
      {"end of track", 480, {smf::Track({{480, "FF 2F 00"}, {4800, "90 3C 40"}}, false)}, 500000},
      // 25 frames a second of 40 ticks: 1000 ticks a second; tempo events do not count.
      {"frames", 0xE728, {smf::Track({smf::Tempo(0, 1000000), {2500, "90 3C 40"}})}, 2500000},
      {"no division", 0, {smf::Track({{960, "90 3C 40"}})}, 0},
      {"no tracks", 480, {}, 0},
  };
  for (const LengthCase& c : cases) {
    EXPECT_EQ(SongLengthMicroseconds(SongOf(c)), c.microseconds) << c.name;
  }
}

}  // namespace
