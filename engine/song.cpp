#include "engine/song.h"

#include <ce/files.h>
#include <ce/text.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "playlist/playlist.h"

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

// Reads the chunks after the header: "MTrk" chunks become tracks until the header's count
// is reached; other chunks are skipped.
void ReadTracks(HANDLE file, uint64_t position, Song& song) {
  const DWORD size = GetFileSize(file, nullptr);
  if (size == INVALID_FILE_SIZE) return;
  while (song.tracks.size() < static_cast<size_t>(song.trackCount) && position + 8 <= size) {
    BYTE chunk[8];
    if (!Seek(file, static_cast<DWORD>(position)) || ReadBytes(file, chunk, sizeof chunk) != sizeof chunk) break;
    const DWORD length = BigEndian(chunk + 4, 4);
    position += 8;
    if (std::memcmp(chunk, kTrackType, 4) == 0) {
      Track& track = song.tracks.emplace_back();
      track.data.resize(static_cast<size_t>(std::min<uint64_t>(length, size - position)));
      track.data.resize(ReadBytes(file, track.data.data(), static_cast<DWORD>(track.data.size())));
      track.active = true;
    }
    position += length;
  }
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

bool LoadSong(Song& song, LPCWSTR path, const Playlist& list, const SongNotices& notices) {
  song = Song();
  OpenFile file(path);
  if (!file.IsOpen()) return false;

  WCHAR title[kTitleChars] = {};
  if (list.IsActive()) wsprintfW(title, u"%d.", list.CurrentPosition() + 1);
  const size_t prefix = wcslen(title);
  if (!ReadTitleFromFile(file.Handle(), title + prefix, kTitleChars - prefix)) {
    TitleFromPath(path, title + prefix, kTitleChars - prefix);
  }
  if (notices.title) notices.title(title);

  BYTE header[8];
  if (ReadBytes(file.Handle(), header, sizeof header) != sizeof header || std::memcmp(header, kHeaderType, 4) != 0) {
    return false;
  }
  const DWORD headerLength = BigEndian(header + 4, 4);
  BYTE fields[kHeaderFields];
  if (headerLength < kHeaderFields || ReadBytes(file.Handle(), fields, sizeof fields) != sizeof fields) return false;
  song.format = BigEndian(fields, 2);
  song.trackCount = static_cast<int32_t>(BigEndian(fields + 2, 2));
  song.division = BigEndian(fields + 4, 2);
  if (notices.division) notices.division(song.division);

  song.tracks.reserve(static_cast<size_t>(song.trackCount));
  ReadTracks(file.Handle(), sizeof header + static_cast<uint64_t>(headerLength), song);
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
  const DWORD size = GetFileSize(file, nullptr);
  if (size == INVALID_FILE_SIZE || room == 0) return false;
  std::vector<BYTE> bytes(size);
  bytes.resize(ReadBytes(file, bytes.data(), size));
  Seek(file, 0);

  // Only the header and the first track are searched; the first text, name or marker wins.
  std::optional<size_t> found;
  int tracksSeen = 0;
  for (size_t p = 0; p + 4 < bytes.size() && !found; ++p) {
    if (bytes[p] == 0xFF && (bytes[p + 1] == 0x01 || bytes[p + 1] == 0x03 || bytes[p + 1] == 0x06)) {
      found = p;
    } else if (std::memcmp(&bytes[p], kTrackType, 4) == 0 && ++tracksSeen == 2) {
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

void TitleFromPath(LPCWSTR path, LPWSTR title, size_t room) {
  if (room == 0) return;
  std::fill_n(title, room, u'\0');
  const WCHAR* slash = wcsrchr(path, u'\\');
  const WCHAR* name = slash != nullptr ? slash + 1 : path;
  const size_t length = wcslen(name);
  if (length <= 4) return;
  std::copy_n(name, std::min(length - 4, room - 1), title);
}
