// Songs saved as RIFF "RMID" files (.rmi): the Standard MIDI File in the "data" chunk, and
// the name that a "LIST" chunk of form "INFO" may hold in its "INAM" chunk.
#pragma once
#include <optional>
#include <span>

#include <ce/types.h>

// The first twelve bytes of a RIFF file of form "RMID".
inline constexpr size_t kRiffSongStart = 12;
bool IsRiffSongStart(std::span<const BYTE> start);

struct RiffSong {
  std::span<const BYTE> song;                // the data chunk: a whole header and what follows
  std::optional<std::span<const BYTE>> name;  // the INAM chunk's text, as much as the file holds
};

// The parts of a RIFF "RMID" file. Every length is read within the file and the RIFF form:
// a chunk longer than what is left holds what is there. Nothing when the file is no RMID,
// or has no data chunk that holds a whole Standard MIDI File header.
std::optional<RiffSong> UnwrapRiffSong(std::span<const BYTE> file);
