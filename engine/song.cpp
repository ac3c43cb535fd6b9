#include "engine/song.h"

#include <ce/files.h>
#include <ce/text.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "ports/midi.h"

namespace {

constexpr BYTE kHeaderType[4] = {'M', 'T', 'h', 'd'};
constexpr BYTE kTrackType[4] = {'M', 'T', 'r', 'k'};
constexpr DWORD kHeaderFields = 6;  // format, track count, division
constexpr int kMaxQuantityBytes = 4;

// Ticks per second of a frame-timed song: frames per second (29 meaning 29.97) times ticks
// per frame, in hundredths.
struct Rate {
  int64_t ticks;         // ticks per `milliseconds`
  int64_t milliseconds;  // > 0 when the rate is usable
};

Rate RateOf(const Song& song) {
  if (song.TimedByFrames()) {
    const int frames = -static_cast<int8_t>(song.division >> 8);
    const int64_t hundredths = frames == 29 ? 2997 : frames * 100;
    return {hundredths * static_cast<int64_t>(song.division & 0xFF), 100000};
  }
  return {static_cast<int64_t>(song.division) * 1000, song.tempo};
}

DWORD BigEndian(const BYTE* bytes, int count) {
  DWORD value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

// Reads up to `count` bytes; answers how many arrived.
DWORD ReadBytes(HANDLE file, void* buffer, DWORD count) {
  DWORD read = 0;
  if (!ReadFile(file, buffer, count, &read, nullptr)) return 0;
  return read;
}

bool Seek(HANDLE file, DWORD position) {
  return SetFilePointer(file, static_cast<LONG>(position), nullptr, FILE_BEGIN) == position;
}

class OpenFile {
 public:
  explicit OpenFile(LPCWSTR path)
      : handle_(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr)) {}
  ~OpenFile() {
    if (IsOpen()) CloseHandle(handle_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_;
};

// Converts ANSI text into `title`, cut to `room` - 1 characters.
void ConvertTitle(const BYTE* text, int bytes, LPWSTR title, size_t room) {
  const auto* source = reinterpret_cast<LPCSTR>(text);
  const int needed = bytes > 0 ? MultiByteToWideChar(CP_ACP, 0, source, bytes, nullptr, 0) : 0;
  if (needed <= 0) return;
  std::u16string wide(static_cast<size_t>(needed), u'\0');
  MultiByteToWideChar(CP_ACP, 0, source, bytes, wide.data(), needed);
  const size_t kept = std::min(wide.size(), room - 1);
  std::copy_n(wide.begin(), kept, title);
  title[kept] = u'\0';
}

// Takes the chunks after the header: "MTrk" chunks become tracks until the header's count
// is reached; other chunks are skipped. A chunk longer than the file holds what is there.
void ReadTracks(std::span<const BYTE> bytes, uint64_t position, Song& song) {
  while (song.tracks.size() < static_cast<size_t>(song.trackCount) && position + 8 <= bytes.size()) {
    const BYTE* chunk = bytes.data() + position;
    const DWORD length = BigEndian(chunk + 4, 4);
    position += 8;
    if (std::memcmp(chunk, kTrackType, 4) == 0) {
      Track& track = song.tracks.emplace_back();
      track.data.resize(static_cast<size_t>(std::min<uint64_t>(length, bytes.size() - position)));
      if (!track.data.empty()) std::memcpy(track.data.data(), bytes.data() + position, track.data.size());
      track.active = true;
    }
    position += length;
  }
}

// The whole file from its current position; empty when it is too large to hold.
std::optional<FileBytes> ReadWholeFile(HANDLE file) {
  const DWORD size = GetFileSize(file, nullptr);
  if (size == INVALID_FILE_SIZE) return FileBytes();
  FileBytes bytes;
  try {
    bytes.resize(size);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
  bytes.resize(ReadBytes(file, bytes.data(), size));
  return bytes;
}

// The title event of the file's bytes written to `title`; false when there is none. Only
// the header and the first track are searched (up to the second "MTrk"); the first text,
// name or marker wins.
bool TitleFromBytes(std::span<const BYTE> bytes, LPWSTR title, size_t room) {
  if (room == 0) return false;
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::string_view type(reinterpret_cast<const char*>(kTrackType), 4);
  const size_t first = all.find(type);
  const size_t second = first == std::string_view::npos ? first : all.find(type, first + 1);
  const size_t end = std::min(second, bytes.size() >= 4 ? bytes.size() - 4 : 0);
  std::optional<size_t> found;
  for (const BYTE* at = bytes.data(); at < bytes.data() + end; ++at) {
    at = static_cast<const BYTE*>(std::memchr(at, midi::kMeta, static_cast<size_t>(bytes.data() + end - at)));
    if (at == nullptr) break;
    if (at[1] == midi::kText || at[1] == midi::kTrackName || at[1] == midi::kMarker) {
      found = static_cast<size_t>(at - bytes.data());
      break;
    }
  }
  if (!found) return false;

  std::fill_n(title, room, u'\0');
  size_t position = *found + 2;
  const size_t length = ReadVariableQuantity(bytes, position).value_or(0);
  const size_t available = std::min(length, bytes.size() - std::min(position, bytes.size()));
  // Two bytes per character are the most that fill the room.
  const size_t taken = std::min(available, 2 * room);
  const BYTE* text = bytes.data() + std::min(position, bytes.size());
  const size_t beforeZero = static_cast<size_t>(std::find(text, text + taken, 0) - text);
  ConvertTitle(text, static_cast<int>(beforeZero), title, room);
  return true;
}

}  // namespace

int64_t Song::TicksIn(int64_t milliseconds) const {
  const Rate rate = RateOf(*this);
  if (rate.milliseconds <= 0) return 0;
  return rate.ticks * milliseconds / rate.milliseconds;
}

std::optional<int64_t> Song::MillisecondsToReach(int64_t ticks) const {
  if (ticks <= 0) return 0;
  const Rate rate = RateOf(*this);
  if (rate.milliseconds <= 0 || rate.ticks <= 0) return std::nullopt;
  if (ticks > (std::numeric_limits<int64_t>::max() - rate.ticks) / rate.milliseconds) return std::nullopt;
  return (ticks * rate.milliseconds + rate.ticks - 1) / rate.ticks;
}

std::optional<uint32_t> ReadVariableQuantity(std::span<const BYTE> data, size_t& position) {
  uint32_t value = 0;
  for (int i = 0; i < kMaxQuantityBytes; ++i) {
    if (position >= data.size()) return std::nullopt;
    const BYTE byte = data[position++];
    value = (value << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) return value;
  }
  return std::nullopt;
}

bool IsSongFile(LPCWSTR path) {
  OpenFile file(path);
  BYTE type[4];
  return file.IsOpen() && ReadBytes(file.Handle(), type, sizeof type) == sizeof type &&
         std::memcmp(type, kHeaderType, 4) == 0;
}

bool LoadSong(Song& song, LPCWSTR path, std::u16string_view titlePrefix, const SongNotices& notices) {
  song = Song();
  OpenFile file(path);
  if (!file.IsOpen()) return false;

  // A file that is no song, or too large to hold, is not read whole; its title is the
  // file name's. Otherwise the title, the header and the tracks all come from one reading.
  BYTE type[4];
  const bool isSong = ReadBytes(file.Handle(), type, sizeof type) == sizeof type &&
                    std::memcmp(type, kHeaderType, sizeof type) == 0 && Seek(file.Handle(), 0);
  FileBytes bytes;
  if (isSong) bytes = ReadWholeFile(file.Handle()).value_or(FileBytes());
  WCHAR title[kTitleChars] = {};
  const size_t prefix = std::min(titlePrefix.size(), kTitleChars - 1);
  std::copy_n(titlePrefix.begin(), prefix, title);
  if (!TitleFromBytes(bytes, title + prefix, kTitleChars - prefix)) {
    TitleFromPath(path, title + prefix, kTitleChars - prefix);
  }
  if (notices.title) notices.title(title);

  if (bytes.size() < 8) return false;
  const DWORD headerLength = BigEndian(bytes.data() + 4, 4);
  if (headerLength < kHeaderFields || bytes.size() < 8 + kHeaderFields) return false;
  const BYTE* fields = bytes.data() + 8;
  song.format = BigEndian(fields, 2);
  song.trackCount = static_cast<int32_t>(BigEndian(fields + 2, 2));
  song.division = BigEndian(fields + 4, 2);
  if (notices.division) notices.division(song.division);

  song.tracks.reserve(static_cast<size_t>(song.trackCount));
  ReadTracks(bytes, 8 + static_cast<uint64_t>(headerLength), song);
  song.trackCount = static_cast<int32_t>(song.tracks.size());
  song.tempo = Song::kDefaultTempo;
  return true;
}

void RewindSong(Song& song) {
  for (Track& track : song.tracks) {
    track.position = 0;
    track.active = true;
    const auto delta = ReadVariableQuantity(track.data, track.position);
    track.nextEventTime = delta.value_or(0);
    if (!delta) track.position = track.data.size();
  }
}

bool ReadTitleFromFile(HANDLE file, LPWSTR title, size_t room) {
  const std::optional<FileBytes> bytes = ReadWholeFile(file);
  Seek(file, 0);
  return bytes && TitleFromBytes(*bytes, title, room);
}

void TitleFromPath(LPCWSTR path, LPWSTR title, size_t room) {
  if (room == 0) return;
  std::fill_n(title, room, u'\0');
  const WCHAR* slash = wcsrchr(path, u'\\');
  const WCHAR* name = slash != nullptr ? slash + 1 : path;
  const size_t length = wcslen(name);
  if (length <= 4) return;
  std::copy_n(name, std::min(length - 4, room - 1), title);
}
