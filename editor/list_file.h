// The editor's list files: its own reader, its writer and the path a save dialog's answer
// stands for.
//
// A list file is FF FE followed by UTF-16LE text; every line is one entry, exactly as
// written, whether or not CR LF ends it; a U+0000 may stand only at the very end. The
// editor reads files of 4 to 500,001 bytes holding at most 99 lines, and writes any number
// of lines.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <ce/types.h>

namespace editor {

using Entries = std::vector<std::u16string>;

inline constexpr DWORD kMinListBytes = 4;
inline constexpr DWORD kMaxListBytes = 500001;
inline constexpr size_t kMaxListLines = 99;

// The entries of a list file, in file order, the text after the last CR LF being the last
// entry. Nothing (a refusal) when the file does not open, its size is out of bounds, it
// lacks FF FE, it holds more than 99 lines, or text follows a U+0000: a file is either
// shown whole or not taken, so that a save never drops part of it.
std::optional<Entries> ReadListFile(LPCWSTR path);

// Writes FF FE and every entry followed by CR LF to a fresh file beside `path`, checks it
// and only then puts it in place of `path`; on any failure the old file stays as it was
// and the answer is false.
bool WriteListFile(LPCWSTR path, const Entries& entries);

// The path a save dialog's answer names: an answer that begins with two backslashes loses
// the first one and gets "dkq" appended (no dot is added); any other stays as it is.
std::u16string SavePathFromDialog(std::u16string_view chosen);

}  // namespace editor
