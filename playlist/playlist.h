// Playlists: the `.dkq` list reader, the folder scan and the play order.
//
// A list file is FF FE followed by UTF-16LE text; each line ended by CR LF is one item,
// taken exactly as written. An item ending in "\" names a folder and stands for the
// "*.mid" files directly in it, in the file system's order. A list holds at most 300
// entries after folders are expanded.
#pragma once
#include <array>
#include <string>
#include <vector>

#include <ce/types.h>

#include "results/expected.h"

// Why a list was not read, with the platform's error code (GetLastError) where the
// platform gave one.
enum class PlaylistErrc {
  kNoEntries,       // nothing to play in it
  kBadSize,         // below 3 or above 1,000,000 bytes
  kCannotOpen,      // the file does not open
  kNotUnicode,      // no FF FE byte-order mark
  kTooManyEntries,  // more than 300 entries
};
struct PlaylistError {
  PlaylistErrc reason;
  DWORD code = ERROR_SUCCESS;
};

class Playlist {
 public:
  static constexpr int kMaxEntries = 300;
  static constexpr DWORD kMinFileBytes = 3;
  static constexpr DWORD kMaxFileBytes = 1000000;
  // A folder item longer than this cannot hold "*.mid" within MAX_PATH; it is skipped.
  static constexpr size_t kMaxFolderChars = 254;

  enum class Order { First, Next, Previous, Random };

  // Reads a list file into an empty, inactive list; succeeds once it is active.
  // Any refusal leaves the list inactive and empty.
  Expected<void, PlaylistError> ReadPlaylist(LPCWSTR path);
  // Appends the "*.mid" files directly in `folder` (a path ending in "\"), subfolders
  // skipped, while the list has room.
  void AddFolderSongs(LPCWSTR folder);
  // Drops every entry and makes the list inactive; the position and the played marks stay.
  void ClearPlaylist();
  // Moves the current position: 1, or 0 when next or previous wrapped or random began a
  // new cycle. A list without entries answers 0 and stays where it is.
  int PlayOrder(Order request);

  bool IsActive() const { return active_; }
  int Count() const { return static_cast<int>(entries_.size()); }
  int CurrentPosition() const { return current_; }
  // The entry's path, or null for a position outside the list.
  LPCWSTR Entry(int position) const;

 private:
  void AddEntry(std::u16string path);
  int ChooseRandom();

  std::array<bool, kMaxEntries> played_{};
  std::vector<std::u16string> entries_;
  int overflow_ = 0;  // entries that did not fit, counted while a list is read
  int current_ = 0;
  bool active_ = false;
};
