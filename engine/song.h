// The loaded Standard MIDI File: the `Song` with its `Track`s, the loader (of plain songs
// and of songs wrapped in a RIFF "RMID" file), the title it derives, and the
// variable-length quantity reader that the sequencer shares.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <ce/types.h>

// Byte buffers that file reads fill at once: their elements are left uninitialised on
// resize rather than zeroed first.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  template <class U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};
using FileBytes = std::vector<BYTE, UninitializedAllocator<BYTE>>;

struct Track {
  bool active = false;
  int64_t nextEventTime = 0;  // ticks from the song start: the sum of the delta-times read
  BYTE runningStatus = 0;     // last channel status handled, 0 before the first
  FileBytes data;             // the chunk body
  size_t position = 0;        // next unread byte of data
};

struct Song {
  static constexpr int32_t kDefaultTempo = 500000;  // 120 beats per minute

  DWORD format = 0;
  int32_t trackCount = 0;  // tracks read from the file
  DWORD division = 0;      // the header's division word
  int32_t tempo = 0;       // microseconds per quarter note
  std::vector<Track> tracks;
  int32_t endedTrackCount = 0;

  // A division word with its top bit set gives frames per second and ticks per frame;
  // such a song's time does not follow tempo events.
  bool TimedByFrames() const { return (division & 0x8000) != 0; }
  // Ticks that `milliseconds` of song time span at the current rate, truncated.
  int64_t TicksIn(int64_t milliseconds) const;
  // The fewest milliseconds that reach `ticks`; nullopt when no time reaches them.
  std::optional<int64_t> MillisecondsToReach(int64_t ticks) const;
};

// Reads the variable-length quantity at `position`, leaving `position` after it. Empty
// when the data end inside it or it runs over four bytes.
std::optional<uint32_t> ReadVariableQuantity(std::span<const BYTE> data, size_t& position);

// True when the file opens and begins with "MThd", or is a RIFF file of form "RMID".
bool IsSongFile(LPCWSTR path);

// What a load tells the player while it reads: the finished title (before the header is
// read, so a file that then fails still shows it) and the division word.
struct SongNotices {
  std::function<void(LPCWSTR title)> title;
  std::function<void(DWORD division)> division;
};

// Room for a title, terminator included.
inline constexpr size_t kTitleChars = 300;

// Replaces `song` with the file's contents (of an RMID file, the song in its data chunk).
// The title starts with `titlePrefix` (a list entry's position) and the song's own title is
// cut to the room left. Only "MTrk" chunks become tracks, at most as many as the header
// counts; a chunk longer than the file holds what is there.
bool LoadSong(Song& song, LPCWSTR path, std::u16string_view titlePrefix, const SongNotices& notices);
// Puts every track at its first event. A track whose first delta-time is cut off ends at
// its first event.
void RewindSong(Song& song);

// Finds the first text, name or marker event in the header and first track chunk of the
// open file and writes it into `title` (room characters, cut to fit), decoded in the
// encoding of all the song's texts (song_text.h); an RMID file without one gives its INAM
// name. Leaves the file position at the start.
bool ReadTitleFromFile(HANDLE file, LPWSTR title, size_t room);
// Writes the path's file name without its last four characters.
void TitleFromPath(LPCWSTR path, LPWSTR title, size_t room);
