// Songs whose titles are written in the encodings that the players tell apart, and a song
// wrapped in a RIFF "RMID" file, for the runs of both players.
#pragma once
#include <fstream>
#include <ostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "player_run.h"
#include "smf_writer.h"

namespace titled_songs {

struct Case {
  const char* name;
  const char* titleHex;  // the title event's text as the file holds it
  const char* title;     // as it should show, in UTF-8
};

inline const Case kCases[] = {
    {"utf8", "46 C3 BC 72 20 45 6C 69 73 65 20 E2 80 94 20 E6 9C 88 E5 85 89", "Für Elise — 月光"},
    {"latin1", "46 FC 72 20 45 6C 69 73 65", "Für Elise"},
    {"cp932", "95 5C 8E A6 83 5C 83 93 83 4F", "表示ソング"},
};

// Test names and failure messages name the case.
inline void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// A song of seven seconds whose first track is named by the case's bytes.
inline std::string Write(const Case& c) {
  return player_run::Song(std::string(c.name) + ".mid", 60, 14, 480, 240, {smf::Meta(0, 0x03, smf::Hex(c.titleHex))});
}

// A short song, and the same song wrapped in an RMID file with a name of its own (the song's
// track name comes first). Answers the two host paths.
inline std::pair<std::string, std::string> WriteWrapped() {
  const std::string plain = player_run::Song("inner.mid", 62, 4, 240, 120, {smf::Text(0, 0x03, "Inner")});
  std::ifstream in(plain, std::ios::binary);
  const smf::Bytes song{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string wrapped = sandbox::HostPath("wrapped.rmi");
  smf::Save(wrapped, smf::Rmid(song, "Wrapped name"));
  return {plain, wrapped};
}

// The bytes of every write to the port, in order, without their times.
inline std::vector<std::string> Written(const player_run::Result& result) {
  std::vector<std::string> bytes;
  for (const auto& write : result.writes) bytes.push_back(write.hex);
  return bytes;
}

}  // namespace titled_songs
