/*
 * Turns the compact test description into file bytes. Hex, Vlq and BigEndian give the primitive
 * encodings, the event helpers put a length in front of meta and SysEx bodies, Track joins events
 * with their delta-times, and Build lays out the MThd header followed by the chunks. Riff and Rmid
 * wrap a finished song in a little-endian RIFF container. Each length field can be overridden
 * through declaredLength or headerLength, so a file can state a wrong length.
 */
#include "smf_writer.h"

#include <cctype>
#include <fstream>
#include <stdexcept>

namespace smf {

namespace {

void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

// Whitespace is skipped first, so "903C 7F" and "90 3C 7F" give the same bytes. Any other non-hex
// character throws, and so does an odd digit count. Empty text gives no bytes.
Bytes Hex(std::string_view text) {
  Bytes bytes;
  std::string digits;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) throw std::invalid_argument("not hex: " + std::string(text));
    digits += c;
  }
  if (digits.size() % 2 != 0) throw std::invalid_argument("odd hex: " + std::string(text));
  for (size_t i = 0; i < digits.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

Bytes Vlq(uint32_t value) {
  // The low seven bits go last, with bit 7 clear; each further group of seven is put in front with
  // bit 7 set. For example, 200 (0xC8) gives 0x48, then 200>>7 = 1 becomes 0x81 in front: {0x81,
  // 0x48}. Zero gives {0x00}.
  Bytes bytes{static_cast<uint8_t>(value & 0x7F)};
  while ((value >>= 7) != 0) bytes.insert(bytes.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
  return bytes;
}

Bytes BigEndian(uint32_t value, int count) {
  Bytes bytes;
  // Works down from the highest requested byte: BigEndian(0x07A120, 3) gives {0x07, 0xA1, 0x20}.
  // Bits above `count` bytes are dropped.
  for (int shift = 8 * (count - 1); shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
  return bytes;
}

Event Tempo(uint32_t delta, uint32_t microsecondsPerQuarter) {
  return Meta(delta, 0x51, BigEndian(microsecondsPerQuarter, 3));
}

Event Meta(uint32_t delta, uint8_t type, const Bytes& body) {
  Bytes bytes{0xFF, type};
  Append(bytes, Vlq(static_cast<uint32_t>(body.size())));
  Append(bytes, body);
  return {delta, bytes};
}

Event Text(uint32_t delta, uint8_t type, std::string_view text) { return Meta(delta, type, Bytes(text.begin(), text.end())); }

Event SysEx(uint32_t delta, const Bytes& body, uint8_t status) {
  Bytes bytes{status};
  Append(bytes, Vlq(static_cast<uint32_t>(body.size())));
  Append(bytes, body);
  return {delta, bytes};
}

Chunk Track(const std::vector<Event>& events, bool endOfTrack) {
  Chunk chunk;
  for (const Event& e : events) {
    Append(chunk.body, Vlq(e.delta));
    Append(chunk.body, e.bytes);
  }
  // Delta 0, meta type 2F, length 0, placed after every given event.
  if (endOfTrack) Append(chunk.body, Hex("00 FF 2F 00"));
  return chunk;
}

Chunk Raw(std::string type, Bytes body) { return {std::move(type), std::move(body), std::nullopt}; }

Bytes Build(const File& file) {
  Bytes bytes{'M', 'T', 'h', 'd'};
  const uint32_t headerLength = file.headerLength.value_or(6);
  Append(bytes, BigEndian(headerLength, 4));
  Bytes header = BigEndian(file.format, 2);
  // The default counts every chunk, including any that are not MTrk.
  Append(header, BigEndian(file.trackCount.value_or(static_cast<uint16_t>(file.chunks.size())), 2));
  Append(header, BigEndian(file.division, 2));
  // Cuts the six fields when headerLength is below 6, or pads them with zeros when it is above.
  // Either way the length field written above matches the bytes written.
  header.resize(headerLength, 0);
  Append(bytes, header);
  for (const Chunk& chunk : file.chunks) {
    Append(bytes, Bytes(chunk.type.begin(), chunk.type.end()));
    // Only the length field lies; the whole body is still written after it.
    Append(bytes, BigEndian(chunk.declaredLength.value_or(static_cast<uint32_t>(chunk.body.size())), 4));
    Append(bytes, chunk.body);
  }
  return bytes;
}

namespace {

Bytes LittleEndian(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}

// A RIFF chunk: type, little-endian length, body padded to an even length.
Bytes RiffChunk(const Chunk& chunk) {
  Bytes bytes(chunk.type.begin(), chunk.type.end());
  Append(bytes, LittleEndian(chunk.declaredLength.value_or(static_cast<uint32_t>(chunk.body.size()))));
  Append(bytes, chunk.body);
  // The pad byte follows the body but is not counted in the length field.
  if (chunk.body.size() % 2 != 0) bytes.push_back(0);
  return bytes;
}

}  // namespace

Bytes Riff(std::string_view form, const std::vector<Chunk>& chunks, std::optional<uint32_t> declaredLength) {
  Bytes body(form.begin(), form.end());
  for (const Chunk& chunk : chunks) Append(body, RiffChunk(chunk));
  Bytes bytes{'R', 'I', 'F', 'F'};
  // The RIFF length covers the form type and all padded chunks, but not the "RIFF" tag or the
  // length field itself.
  Append(bytes, LittleEndian(declaredLength.value_or(static_cast<uint32_t>(body.size()))));
  Append(bytes, body);
  return bytes;
}

Bytes Rmid(const Bytes& song, std::string_view name) {
  std::vector<Chunk> chunks = {Raw("data", song)};
  if (!name.empty()) {
    Bytes info{'I', 'N', 'F', 'O'};
    // The INAM chunk goes through RiffChunk inside the LIST body, so an odd-length name is padded
    // there too. The name is written without a terminating zero.
    Append(info, RiffChunk(Raw("INAM", Bytes(name.begin(), name.end()))));
    chunks.push_back(Raw("LIST", info));
  }
  return Riff("RMID", chunks);
}

void Save(const std::string& hostPath, const Bytes& bytes) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream is checked after the write, so a file that fails to open and a write that fails
  // both throw.
  if (!out) throw std::runtime_error("cannot write " + hostPath);
}

}  // namespace smf
