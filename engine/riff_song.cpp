/*
 * Finds the song and its name inside a RIFF RMID file without copying, so the returned spans point
 * into the caller's bytes and must not outlive them. UnwrapRiffSong checks the twelve-byte start
 * and limits the form to its declared length and the file. It then walks the chunks after the
 * start with ForEachChunk, and walks a LIST INFO body the same way for its INAM text. Only the
 * first data chunk is kept, and it must hold a whole MThd header, or nothing is returned.
 */
#include "engine/riff_song.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr size_t kChunkHeader = 8;  // type and little-endian 32-bit length
constexpr size_t kSmfHeaderFields = 6;

bool HasType(std::span<const BYTE> bytes, std::string_view type) {
  return bytes.size() >= type.size() && std::memcmp(bytes.data(), type.data(), type.size()) == 0;
}

uint32_t LittleEndian(const BYTE* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint32_t BigEndian(const BYTE* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

// Calls `visit(type, body)` for each chunk of `list`, in order; chunk bodies are padded to
// an even length.
template <class Visit>
void ForEachChunk(std::span<const BYTE> list, Visit visit) {
  size_t position = 0;
  // The loop stops once fewer than eight bytes remain, so a trailing piece shorter than a header
  // is ignored. The subtraction cannot wrap because position never passes the list's size.
  while (list.size() - position >= kChunkHeader) {
    const std::span<const BYTE> header = list.subspan(position, kChunkHeader);
    const uint64_t length = LittleEndian(header.data() + 4);
    position += kChunkHeader;
    const size_t body = static_cast<size_t>(std::min<uint64_t>(length, list.size() - position));
    visit(header.first(4), list.subspan(position, body));
    // An odd length also skips its pad byte, and the move is limited to what is left. A length of
    // 5 at the start of a 20-byte list moves to 14, and the loop ends with 6 bytes left.
    position += std::min<uint64_t>(length + (length & 1), list.size() - position);
  }
}

// Whether a data chunk holds "MThd", its length and a header of at least six bytes.
bool HoldsWholeHeader(std::span<const BYTE> song) {
  if (!HasType(song, "MThd") || song.size() < kChunkHeader) return false;
  const uint64_t length = BigEndian(song.data() + 4);
  // The header length must reach the six fields and end within the chunk, so a length of 6 needs
  // at least 14 bytes.
  return length >= kSmfHeaderFields && kChunkHeader + length <= song.size();
}

}  // namespace

bool IsRiffSongStart(std::span<const BYTE> start) {
  return start.size() >= kRiffSongStart && HasType(start, "RIFF") && HasType(start.subspan(8), "RMID");
}

std::optional<RiffSong> UnwrapRiffSong(std::span<const BYTE> file) {
  if (!IsRiffSongStart(file)) return std::nullopt;
  const uint64_t formLength = LittleEndian(file.data() + 4);
  // The 64-bit sum keeps 8 + formLength from wrapping. A file shorter than its declared form keeps
  // only what it holds.
  const std::span<const BYTE> form = file.first(static_cast<size_t>(std::min<uint64_t>(8 + formLength, file.size())));
  if (form.size() < kRiffSongStart) return std::nullopt;

  RiffSong parts;
  bool found = false;
  ForEachChunk(form.subspan(kRiffSongStart), [&](std::span<const BYTE> type, std::span<const BYTE> body) {
    // Later data chunks are ignored, and the first INAM found in any LIST INFO chunk names the
    // song.
    if (!found && HasType(type, "data")) {
      parts.song = body;
      found = true;
    } else if (!parts.name && HasType(type, "LIST") && HasType(body, "INFO")) {
      // subspan(4) skips the INFO form type; HasType on body has already shown that those four
      // bytes exist.
      ForEachChunk(body.subspan(4), [&](std::span<const BYTE> infoType, std::span<const BYTE> text) {
        if (!parts.name && HasType(infoType, "INAM")) parts.name = text;
      });
    }
  });
  if (!found || !HoldsWholeHeader(parts.song)) return std::nullopt;
  return parts;
}
