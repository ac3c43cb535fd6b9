/*
 * Builds the browser's folder listings from FindFirstFileW searches and does the path arithmetic
 * for walking folders. ListFolder runs one pass for folders, then one per song or list extension,
 * appending all of them to one vector, and sorts it with ComesBefore. Join caps every search
 * pattern and path at kPathChars units, and MayEnter probes a single name before the browser goes
 * into it.
 */
#include "shell/file_browser_folder.h"

#include <ce/files.h>
#include <ce/text.h>

#include <algorithm>

namespace file_browser {
namespace {

// Adds every entry that `pattern` (a name pattern inside `folder`) finds and `wanted`
// accepts, as `kind`. A pattern that does not fit or a search that finds nothing adds nothing.
template <typename Accept>
void Pass(std::u16string_view folder, std::u16string_view pattern, int kind, Accept wanted,
          std::vector<Entry>& entries) {
  const auto search = Join(folder, pattern, kPathChars);
  // A folder and pattern that need more than kPathChars units, terminator included, are not
  // searched at all.
  if (!search) return;
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(search->c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!wanted(found)) continue;
    // The two 32-bit halves make the full size: high 1 and low 5 give 4294967301 bytes.
    const uint64_t size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    entries.push_back({kind, found.cFileName, kind == kFolder ? 0 : size});
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

bool IsFolder(const WIN32_FIND_DATAW& found) { return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsHidden(const WIN32_FIND_DATAW& found) { return (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0; }

}  // namespace

std::vector<Entry> ListFolder(std::u16string_view folder) {
  std::vector<Entry> entries;
  Pass(
      folder, u"*.*", kFolder, [](const WIN32_FIND_DATAW& f) { return IsFolder(f) && !IsHidden(f); },
      entries);
  const auto isFile = [](const WIN32_FIND_DATAW& f) { return !IsFolder(f) && !IsHidden(f); };
  Pass(folder, u"*.mid", kSong, isFile, entries);
  Pass(folder, u"*.rmi", kSong, isFile, entries);  // songs wrapped in RIFF, shown as songs
  Pass(folder, u"*.dkq", kList, isFile, entries);
  // Each pass appends in the search's order, so only this sort puts folders, songs and lists in
  // kind order.
  std::sort(entries.begin(), entries.end(), ComesBefore);
  return entries;
}

bool MayEnter(std::u16string_view folder, std::u16string_view name) {
  // The trailing backslash is dropped so the search names the folder itself rather than its
  // contents; "Sub\" and "Sub" probe the same entry.
  if (name.ends_with(u'\\')) name.remove_suffix(1);
  const auto path = Join(folder, name, kPathChars);
  if (!path || name.empty()) return false;
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(path->c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  // Reparse points and system folders are refused here even though ListFolder lists them.
  return IsFolder(found) && !(found.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_SYSTEM));
}

bool ComesBefore(const Entry& a, const Entry& b) {
  if (a.kind != b.kind) return a.kind < b.kind;
  if (const int folded = _wcsicmp(a.name.c_str(), b.name.c_str()); folded != 0) return folded < 0;
  return a.name < b.name;
}

std::u16string ParentFolder(std::u16string_view folder) {
  // The root "\" and an empty folder come back unchanged.
  if (folder.size() <= 1) return std::u16string(folder);
  std::u16string_view rest = folder;
  if (rest.back() == u'\\') rest.remove_suffix(1);
  const size_t slash = rest.find_last_of(u'\\');
  // A folder with no backslash before its last name, such as "Music\", climbs to the root.
  if (slash == std::u16string_view::npos) return u"\\";
  return std::u16string(rest.substr(0, slash + 1));
}

std::optional<std::u16string> Join(std::u16string_view folder, std::u16string_view name, size_t capacity) {
  // The +1 counts the terminator: a 1020-unit folder and a 3-unit name need 1024 and fit
  // kPathChars; one unit more gives nothing.
  if (folder.size() + name.size() + 1 > capacity) return std::nullopt;
  std::u16string joined(folder);
  joined += name;
  return joined;
}

}  // namespace file_browser
