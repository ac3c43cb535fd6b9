// The texts of a song (titles, names, lyrics and the like): the text events of its tracks,
// the one encoding decided for all of them together, and their conversion to UTF-16.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <ce/types.h>

enum class TextEncoding { kShiftJis, kUtf8, kEucJp, kWestern };

// One text as the file holds it; `cut` when the file ends inside it, so that its last
// character may be incomplete.
struct SongText {
  std::string_view bytes;
  bool cut = false;
};

// The bodies of the text meta events (types 0x01 to 0x0F) in one track's data, in order.
// The walk stops where the data stop making sense.
std::vector<SongText> TextEventsOf(std::span<const BYTE> track);

// The encoding of a song's texts, taken together:
// - UTF-8 when one begins with its byte-order mark, or all are valid UTF-8 and some are
//   not plain ASCII;
// - else Shift-JIS (code page 932 with its extensions, without its user-defined area)
//   when all decode strictly as such and none reads as Latin words (kana or kanji inside
//   words of ASCII letters, as a Western text read as Shift-JIS gives), unless the
//   charset detector names EUC-JP (and all decode strictly as such) or, on enough
//   non-ASCII bytes to be sure, a Western set;
// - else EUC-JP when all decode strictly as such and the detector names it;
// - else Western (code page 1252), which decodes any bytes.
// Plain ASCII, and no texts at all, give Shift-JIS, the device's own code page.
TextEncoding DecideTextEncoding(std::span<const SongText> texts);

// `bytes` in `encoding` as UTF-16, invalid sequences as U+FFFD; a UTF-8 byte-order mark is
// dropped.
std::u16string DecodeText(std::string_view bytes, TextEncoding encoding);
