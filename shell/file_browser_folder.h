// What the file browser lists for one folder, in the order it shows it, and the path
// arithmetic of walking folders. Folders are device paths that begin and end with "\".
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace file_browser {

// The kind of a listed item; it is also the item's image index.
enum Kind : int { kUp = 0, kFolder = 1, kSong = 2, kList = 3 };

struct Entry {
  int kind = kFolder;
  std::u16string name;
  uint64_t size = 0;  // bytes; files only
};

// Capacities, terminators included: the current folder, and a chosen path or search pattern.
inline constexpr size_t kFolderChars = 2048;
inline constexpr size_t kPathChars = 1024;

// The sub-folders (names not beginning with "."), the songs (".mid" files, and ".rmi" files
// with the same kind and icon) and the ".dkq" files of `folder`, ordered by `ComesBefore`.
// Only plain files count as songs or lists, so a folder named "x.mid" is listed once, as a
// folder. An unreadable folder lists nothing.
std::vector<Entry> ListFolder(std::u16string_view folder);

// Folders before songs before lists; within a kind by the whole name without regard to
// case, then by the name as it is, so the order never depends on the search's order.
bool ComesBefore(const Entry& a, const Entry& b);

// Whether the browser goes into `name` ("Sub\" or "Sub") of `folder`: an existing folder
// that is neither reached through a link (which may lead back to a folder above it) nor
// one of the host's virtual file systems. Such folders are listed but never entered.
bool MayEnter(std::u16string_view folder, std::u16string_view name);

// "\Music\Old\" gives "\Music\"; the root stays the root.
std::u16string ParentFolder(std::u16string_view folder);

// folder + name, or nothing when the result with its terminator exceeds `capacity`.
std::optional<std::u16string> Join(std::u16string_view folder, std::u16string_view name, size_t capacity);

}  // namespace file_browser
