// The file dialog's handling of names: the filter's choices and their patterns, and device
// paths built from what the user typed in the folder shown.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ce/types.h"

namespace ce::filedialog {

struct Filter {
  std::u16string caption;
  std::vector<std::u16string> patterns;  // "*.mid", "*.*"; never empty
};

// Reads pairs of texts (caption, ";"-separated patterns) up to the empty text that ends them.
// A null filter, or one without a pair, gives one choice that shows every file.
std::vector<Filter> ParseFilters(LPCWSTR filter);

// Whether the name matches the pattern ('*' any run, '?' one character), letters compared
// without regard to case; "*.*" matches every name, with a dot or without.
bool Matches(std::u16string_view pattern, std::u16string_view name);
bool MatchesAny(const Filter& filter, std::u16string_view name);

// The absolute device path that `typed` names seen from `folder` (itself absolute): "\" and
// "/" both separate names, a leading one starts at the root, "." and ".." are resolved (never
// above the root), repeated separators collapse. The result holds only "\" and does not end
// in one except for the root itself.
std::u16string Resolve(std::u16string_view folder, std::u16string_view typed);
// The folder part of an absolute path ("\" for a name in the root).
std::u16string FolderOf(std::u16string_view path);
// The last name of a path.
std::u16string_view NameOf(std::u16string_view path);
// Where the extension (after the last dot of the last name) starts; 0 when there is none.
size_t ExtensionOffset(std::u16string_view path);

}  // namespace ce::filedialog
