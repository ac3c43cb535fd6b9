/*
 * Parses a dialog filter list (caption and pattern texts, each zero-ended, up to an empty text)
 * into Filter values, tests file names against their patterns, and builds absolute device paths.
 * ParseFilters produces the Filters that MatchesAny checks names against, and Matches folds only
 * ASCII letters when comparing. Resolve makes backslash-only paths from a folder and typed text,
 * and FolderOf, NameOf and ExtensionOffset then split such paths. No state is shared between
 * calls.
 */
#include "filedialog/names.h"

#include <cstddef>

namespace ce::filedialog {
namespace {

// Filters longer than these are taken as running past their end.
constexpr size_t kMostFilterChars = 4096;
constexpr size_t kMostFilters = 64;

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Only ASCII letters are folded; every other character must match exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

// One zero-ended text at `at`, at most kMostFilterChars long.
std::u16string_view TextAt(LPCWSTR at) {
  // A text with no zero within kMostFilterChars characters comes back cut at exactly that length.
  size_t length = 0;
  while (length < kMostFilterChars && at[length]) ++length;
  return {at, length};
}

}  // namespace

std::vector<Filter> ParseFilters(LPCWSTR filter) {
  std::vector<Filter> filters;
  // Parsing stops at a null filter, at the empty text ending the list, or once kMostFilters
  // choices are kept.
  for (LPCWSTR at = filter; at && *at && filters.size() < kMostFilters;) {
    const std::u16string_view caption = TextAt(at);
    // The +1 steps over the caption's ending zero to the first character of the patterns text.
    at += caption.size() + 1;
    if (!*at) break;  // a caption without patterns ends the list
    const std::u16string_view patterns = TextAt(at);
    at += patterns.size() + 1;
    Filter made{std::u16string(caption), {}};
    // The `<=` keeps the piece after the last ';'. For example, "*.mid; *.rmi" gives "*.mid" (end
    // 5), then " *.rmi" trimmed to "*.rmi" (end 12), and start 13 ends the loop. In "a;;b" the
    // empty middle piece is dropped.
    for (size_t start = 0; start <= patterns.size();) {
      size_t end = patterns.find(u';', start);
      if (end == std::u16string_view::npos) end = patterns.size();
      const std::u16string_view one = Trim(patterns.substr(start, end - start));
      if (!one.empty()) made.patterns.emplace_back(one);
      start = end + 1;
    }
    // A pair whose pieces were all blank is dropped, so every kept Filter has at least one
    // pattern.
    if (!made.patterns.empty()) filters.push_back(std::move(made));
  }
  if (filters.empty()) filters.push_back({u"*.*", {u"*.*"}});
  return filters;
}

bool Matches(std::u16string_view pattern, std::u16string_view name) {
  // "*.*" needs this shortcut, because the general loop would demand a literal dot and reject
  // "README".
  if (pattern == u"*.*" || pattern == u"*") return true;
  // Greedy matching with one backtrack point at the last '*'.
  size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

bool MatchesAny(const Filter& filter, std::u16string_view name) {
  for (const std::u16string& pattern : filter.patterns)
    if (Matches(pattern, name)) return true;
  return false;
}

std::u16string Resolve(std::u16string_view folder, std::u16string_view typed) {
  std::vector<std::u16string_view> names;
  // Either separator splits names. Empty names and "." are skipped, and ".." drops the last kept
  // name, doing nothing at the root.
  auto walk = [&names](std::u16string_view path) {
    for (size_t start = 0; start <= path.size();) {
      size_t end = start;
      while (end < path.size() && !IsSeparator(path[end])) ++end;
      const std::u16string_view name = path.substr(start, end - start);
      if (name == u"..") {
        if (!names.empty()) names.pop_back();
      } else if (!name.empty() && name != u".") {
        names.push_back(name);
      }
      start = end + 1;
    }
  };
  // Text starting with a separator starts at the root and ignores folder. For example, folder "\My
  // Documents" with typed "..\Temp\a.txt" keeps "My Documents", pops it, then adds "Temp" and
  // "a.txt", giving "\Temp\a.txt".
  if (typed.empty() || !IsSeparator(typed.front())) walk(folder);
  walk(typed);
  std::u16string path;
  for (std::u16string_view name : names) path.append(u"\\").append(name);
  // When no names are left, the result is the root "\".
  return path.empty() ? u"\\" : path;
}

std::u16string FolderOf(std::u16string_view path) {
  const size_t slash = path.rfind(u'\\');
  // A slash at index 0 means a name in the root, as "\a.txt" gives "\". A path with no backslash
  // also gives "\".
  if (slash == std::u16string_view::npos || slash == 0) return u"\\";
  return std::u16string(path.substr(0, slash));
}

std::u16string_view NameOf(std::u16string_view path) {
  const size_t slash = path.rfind(u'\\');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

size_t ExtensionOffset(std::u16string_view path) {
  const size_t dot = path.rfind(u'.');
  const size_t slash = path.rfind(u'\\');
  // A dot before the last backslash belongs to a folder, as "\a.b\c" gives 0. For "\x\song.mid"
  // the dot is at 7 after the slash at 2, giving 8.
  if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) return 0;
  return dot + 1;
}

}  // namespace ce::filedialog
