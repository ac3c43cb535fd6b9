// Builds Standard MIDI Files for tests from a compact description: header fields, then
// chunks whose bodies are raw bytes or event lists with delta-times. Bytes are written as
// readable hex text ("90 3C 7F").
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace smf {

using Bytes = std::vector<uint8_t>;

// "90 3C 7F" -> {0x90, 0x3C, 0x7F}; spaces are optional between pairs.
Bytes Hex(std::string_view text);
// The variable-length quantity of `value`.
Bytes Vlq(uint32_t value);
// The big-endian bytes of the low `count` bytes of `value`.
Bytes BigEndian(uint32_t value, int count);

struct Event {
  uint32_t delta;
  Bytes bytes;
  Event(uint32_t d, Bytes b) : delta(d), bytes(std::move(b)) {}
  Event(uint32_t d, std::string_view hex) : delta(d), bytes(Hex(hex)) {}
};

// Common events.
Event Tempo(uint32_t delta, uint32_t microsecondsPerQuarter);
Event Meta(uint32_t delta, uint8_t type, const Bytes& body);
Event Text(uint32_t delta, uint8_t type, std::string_view text);
// 0xF0 or 0xF7, the body's length as a quantity, then the body.
Event SysEx(uint32_t delta, const Bytes& body, uint8_t status = 0xF0);

struct Chunk {
  std::string type = "MTrk";
  Bytes body;
  std::optional<uint32_t> declaredLength;  // the length field, when it should lie
};

// A track chunk of the events; an end-of-track event (delta 0) is added unless told not to.
Chunk Track(const std::vector<Event>& events, bool endOfTrack = true);
Chunk Raw(std::string type, Bytes body);

struct File {
  uint16_t format = 1;
  std::optional<uint16_t> trackCount;  // default: the number of chunks
  uint16_t division = 480;
  std::vector<Chunk> chunks;
  std::optional<uint32_t> headerLength;  // default 6; the header holds this many bytes
};

Bytes Build(const File& file);

// A RIFF file of form `form` holding the chunks (their bodies padded to an even length);
// the RIFF length is the true one unless declared.
Bytes Riff(std::string_view form, const std::vector<Chunk>& chunks,
           std::optional<uint32_t> declaredLength = std::nullopt);
// An RMID file: the song in its data chunk, then, unless `name` is empty, a LIST chunk of
// form INFO with the name as its INAM chunk.
Bytes Rmid(const Bytes& song, std::string_view name = "");
// Writes the bytes to a host file, replacing it.
void Save(const std::string& hostPath, const Bytes& bytes);

}  // namespace smf
