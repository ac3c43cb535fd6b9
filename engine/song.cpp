#include "engine/song.h"

#include <ce/files.h>
#include <ce/text.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "engine/riff_song.h"
#include "engine/song_text.h"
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

// Copies `text` into `title`, cut to `room` - 1 characters.
void CopyTitle(std::u16string_view text, LPWSTR title, size_t room) {
  const size_t kept = std::min(text.size(), room - 1);
  std::copy_n(text.begin(), kept, title);
  title[kept] = u'\0';
}

// Where the tracks of a Standard MIDI File begin: after its header chunk. Nothing when the
// bytes hold no whole header.
std::optional<uint64_t> TracksStart(std::span<const BYTE> bytes) {
  if (bytes.size() < 8 + kHeaderFields || std::memcmp(bytes.data(), kHeaderType, 4) != 0) return std::nullopt;
  const DWORD headerLength = BigEndian(bytes.data() + 4, 4);
  if (headerLength < kHeaderFields) return std::nullopt;
  return 8 + static_cast<uint64_t>(headerLength);
}

// Calls `visit(body)` for each "MTrk" chunk from `position` on, at most `count` of them;
// other chunks are skipped. A chunk longer than the bytes holds what is there.
template <class Visit>
void ForEachTrackChunk(std::span<const BYTE> bytes, uint64_t position, size_t count, Visit visit) {
  for (size_t tracks = 0; tracks < count && position + 8 <= bytes.size();) {
    const BYTE* chunk = bytes.data() + position;
    const DWORD length = BigEndian(chunk + 4, 4);
    position += 8;
    if (std::memcmp(chunk, kTrackType, 4) == 0) {
      visit(bytes.subspan(position, static_cast<size_t>(std::min<uint64_t>(length, bytes.size() - position))));
      ++tracks;
    }
    position += length;
  }
}

// Makes the first "MTrk" chunks after the header tracks, as many as the header counts.
void ReadTracks(std::span<const BYTE> bytes, uint64_t position, Song& song) {
  ForEachTrackChunk(bytes, position, static_cast<size_t>(song.trackCount), [&](std::span<const BYTE> body) {
    Track& track = song.tracks.emplace_back();
    track.data.assign(body.begin(), body.end());
    track.active = true;
  });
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

// Whether the file begins as a song does: "MThd", or a RIFF form of type "RMID".
bool BeginsAsSong(HANDLE file) {
  BYTE start[kRiffSongStart];
  const DWORD read = ReadBytes(file, start, sizeof start);
  return (read >= 4 && std::memcmp(start, kHeaderType, 4) == 0) || IsRiffSongStart(std::span(start, read));
}

// The Standard MIDI File that the file's bytes hold, with the RIFF name when it is wrapped.
RiffSong PartsOf(std::span<const BYTE> bytes) {
  if (IsRiffSongStart(bytes)) return UnwrapRiffSong(bytes).value_or(RiffSong{});
  return {bytes, std::nullopt};
}

std::string_view AsText(std::span<const BYTE> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The song's title event: the first text, name or marker in the header and the first
// track (up to the second "MTrk"), whose length is a variable-length quantity.
std::optional<SongText> TitleEvent(std::span<const BYTE> bytes) {
  const std::string_view all = AsText(bytes);
  const std::string_view type(reinterpret_cast<const char*>(kTrackType), 4);
  const size_t first = all.find(type);
  const size_t second = first == std::string_view::npos ? first : all.find(type, first + 1);
  const size_t end = std::min(second, bytes.size() >= 4 ? bytes.size() - 4 : 0);
  for (const BYTE* at = bytes.data(); at < bytes.data() + end; ++at) {
    at = static_cast<const BYTE*>(std::memchr(at, midi::kMeta, static_cast<size_t>(bytes.data() + end - at)));
    if (at == nullptr) break;
    if (at[1] != midi::kText && at[1] != midi::kTrackName && at[1] != midi::kMarker) continue;
    size_t position = static_cast<size_t>(at - bytes.data()) + 2;
    const size_t length = ReadVariableQuantity(bytes, position).value_or(0);
    const size_t start = std::min(position, bytes.size());
    const size_t available = std::min(length, bytes.size() - start);
    return SongText{all.substr(start, available), available < length};
  }
  return std::nullopt;
}

// The text events of every track chunk of the song.
std::vector<SongText> TextsOf(std::span<const BYTE> song) {
  std::vector<SongText> texts;
  if (const auto start = TracksStart(song)) {
    ForEachTrackChunk(song, *start, SIZE_MAX, [&texts](std::span<const BYTE> body) {
      const std::vector<SongText> found = TextEventsOf(body);
      texts.insert(texts.end(), found.begin(), found.end());
    });
  }
  return texts;
}

// Writes the title into `title`: the song's title event, in the encoding decided from all
// the song's texts; else the RIFF name, in the encoding decided from it alone. False when
// there is neither.
bool TitleFromParts(const RiffSong& parts, LPWSTR title, size_t room) {
  if (room == 0) return false;
  std::optional<SongText> text = TitleEvent(parts.song);
  std::vector<SongText> texts;
  if (text) {
    texts = TextsOf(parts.song);
  } else if (parts.name) {
    text = SongText{AsText(*parts.name)};
  } else {
    return false;
  }
  // The text ends at its first zero byte. Four bytes a character (UTF-8's longest) are the
  // most that fill the room.
  const size_t taken = std::min(text->bytes.size(), 4 * room);
  const std::string_view shown = text->bytes.substr(0, taken).substr(0, text->bytes.find('\0'));
  const bool cut = shown.size() == taken && (text->cut || taken < text->bytes.size());
  texts.push_back({shown, cut});
  std::fill_n(title, room, u'\0');
  CopyTitle(DecodeText(shown, DecideTextEncoding(texts)), title, room);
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
  return file.IsOpen() && BeginsAsSong(file.Handle());
}

bool LoadSong(Song& song, LPCWSTR path, std::u16string_view titlePrefix, const SongNotices& notices) {
  song = Song();
  OpenFile file(path);
  if (!file.IsOpen()) return false;

  // A file that is no song, or too large to hold, is not read whole; its title is the
  // file name's. Otherwise the title, the header and the tracks all come from one reading.
  FileBytes bytes;
  if (BeginsAsSong(file.Handle()) && Seek(file.Handle(), 0)) bytes = ReadWholeFile(file.Handle()).value_or(FileBytes());
  const RiffSong parts = PartsOf(bytes);
  WCHAR title[kTitleChars] = {};
  const size_t prefix = std::min(titlePrefix.size(), kTitleChars - 1);
  std::copy_n(titlePrefix.begin(), prefix, title);
  if (!TitleFromParts(parts, title + prefix, kTitleChars - prefix)) {
    TitleFromPath(path, title + prefix, kTitleChars - prefix);
  }
  if (notices.title) notices.title(title);

  const std::optional<uint64_t> tracksStart = TracksStart(parts.song);
  if (!tracksStart) return false;
  const BYTE* fields = parts.song.data() + 8;
  song.format = BigEndian(fields, 2);
  song.trackCount = static_cast<int32_t>(BigEndian(fields + 2, 2));
  song.division = BigEndian(fields + 4, 2);
  if (notices.division) notices.division(song.division);

  song.tracks.reserve(static_cast<size_t>(song.trackCount));
  ReadTracks(parts.song, *tracksStart, song);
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
  return bytes && TitleFromParts(PartsOf(*bytes), title, room);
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
