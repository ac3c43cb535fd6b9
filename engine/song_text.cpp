#include "engine/song_text.h"

#include <ce/text.h>
#include <uchardet.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "engine/song.h"
#include "engine/track_events.h"
#include "ports/midi.h"

namespace {

constexpr BYTE kFirstTextType = 0x01;
constexpr BYTE kLastTextType = 0x0F;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// Bytes that an incomplete last character of a cut text may leave (UTF-8's longest).
constexpr size_t kMaxIncomplete = 3;

UINT CodePageOf(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kShiftJis:
      return 932;
    case TextEncoding::kUtf8:
      return CP_UTF8;
    case TextEncoding::kEucJp:
      return 20932;
    case TextEncoding::kWestern:
      return 1252;
  }
  return 932;
}

// The text in UTF-16; with MB_ERR_INVALID_CHARS in `flags`, nothing when it holds an
// invalid sequence.
std::optional<std::u16string> Decode(std::string_view bytes, TextEncoding encoding, DWORD flags) {
  if (bytes.empty()) return std::u16string();
  const UINT codePage = CodePageOf(encoding);
  const int size = static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (needed <= 0) return std::nullopt;
  std::u16string wide(static_cast<size_t>(needed), u'\0');
  MultiByteToWideChar(codePage, flags, bytes.data(), size, wide.data(), needed);
  return wide;
}

// Whether a text reads as `encoding`. Shift-JIS characters of the user-defined area (the
// private use area) do not count: a Western text meets them far more often than a
// Japanese one. A cut text may end in an incomplete character.
bool ReadsAs(const SongText& text, TextEncoding encoding) {
  const size_t spare = text.cut ? std::min(kMaxIncomplete, text.bytes.size()) : 0;
  for (size_t dropped = 0; dropped <= spare; ++dropped) {
    const auto wide = Decode(text.bytes.substr(0, text.bytes.size() - dropped), encoding, MB_ERR_INVALID_CHARS);
    if (!wide) continue;
    if (encoding != TextEncoding::kShiftJis) return true;
    return std::none_of(wide->begin(), wide->end(), [](char16_t c) { return c >= 0xE000 && c <= 0xF8FF; });
  }
  return false;
}

bool AllReadAs(std::span<const SongText> texts, TextEncoding encoding) {
  return std::all_of(texts.begin(), texts.end(), [encoding](const SongText& t) { return ReadsAs(t, encoding); });
}

size_t NonAsciiBytes(std::span<const SongText> texts) {
  size_t count = 0;
  for (const SongText& text : texts) {
    count += static_cast<size_t>(std::count_if(text.bytes.begin(), text.bytes.end(),
                                               [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
  }
  return count;
}

bool IsAsciiLetter(BYTE byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'); }
bool IsAsciiLower(BYTE byte) { return byte >= 'a' && byte <= 'z'; }
bool IsHalfWidthKana(BYTE byte) { return byte >= 0xA1 && byte <= 0xDF; }

// Whether the Shift-JIS reading of a text (already known to be valid) puts its non-ASCII
// characters inside Latin words, as a Western text read as Shift-JIS does: an accented
// capital becomes a half-width kana next to a small letter ("Über"), and a small accented
// letter joins the letter after it into a kanji between letters ("Pokémon", "María").
// Japanese titles set half-width kana apart from small letters, and put a kanji or kana
// whose second byte is a letter after a letter only in a run of Japanese ("GMピアノ").
bool ReadsAsLatinWords(std::string_view text) {
  const auto byte = [&text](size_t i) { return i < text.size() ? static_cast<BYTE>(text[i]) : BYTE{0}; };
  bool afterLetter = false;     // the previous character is an ASCII letter
  bool afterSmall = false;      // ... a small one
  bool afterKana = false;       // ... a half-width kana
  for (size_t i = 0; i < text.size();) {
    const BYTE first = byte(i);
    if (first < 0x80) {
      if (afterKana && IsAsciiLower(first)) return true;
      afterLetter = IsAsciiLetter(first);
      afterSmall = IsAsciiLower(first);
      afterKana = false;
      ++i;
    } else if (IsHalfWidthKana(first)) {
      if (afterSmall) return true;
      afterLetter = afterSmall = false;
      afterKana = true;
      ++i;
    } else {
      const BYTE next = byte(i + 2);
      if (afterLetter && IsAsciiLetter(byte(i + 1)) && (i + 2 >= text.size() || IsAsciiLetter(next))) return true;
      afterLetter = afterSmall = afterKana = false;
      i += 2;
    }
  }
  return false;
}

// What the charset detector makes of the texts together, among the encodings told apart
// here; nothing when it names none of them.
std::optional<TextEncoding> Detected(std::span<const SongText> texts) {
  const std::unique_ptr<uchardet, decltype(&uchardet_delete)> detector(uchardet_new(), uchardet_delete);
  if (!detector) return std::nullopt;
  for (const SongText& text : texts) {
    // A line break between texts keeps one text's last byte from pairing with the next.
    uchardet_handle_data(detector.get(), text.bytes.data(), text.bytes.size());
    uchardet_handle_data(detector.get(), "\n", 1);
  }
  uchardet_data_end(detector.get());
  const std::string_view name = uchardet_get_charset(detector.get());
  if (name == "SHIFT_JIS") return TextEncoding::kShiftJis;
  if (name == "EUC-JP") return TextEncoding::kEucJp;
  if (name == "UTF-8") return TextEncoding::kUtf8;
  if (name == "WINDOWS-1252" || name == "ISO-8859-1" || name == "ISO-8859-15") return TextEncoding::kWestern;
  return std::nullopt;
}

// The detector's answer is taken over the Shift-JIS rule only on this many non-ASCII
// bytes or more: on titles of up to a dozen Japanese characters it named a Western set
// for a third of them.
constexpr size_t kSureNonAscii = 64;

}  // namespace

std::vector<SongText> TextEventsOf(std::span<const BYTE> track) {
  std::vector<SongText> texts;
  ForEachTrackEvent(track, [&texts](const TrackEvent& event) {
    if (event.status == midi::kMeta && event.type >= kFirstTextType && event.type <= kLastTextType) {
      texts.push_back({{reinterpret_cast<const char*>(event.body.data()), event.body.size()}, event.cut});
    }
    return true;
  });
  return texts;
}

TextEncoding DecideTextEncoding(std::span<const SongText> texts) {
  const bool marked =
      std::any_of(texts.begin(), texts.end(), [](const SongText& t) { return t.bytes.starts_with(kUtf8Mark); });
  const size_t nonAscii = NonAsciiBytes(texts);
  if (marked || (nonAscii > 0 && AllReadAs(texts, TextEncoding::kUtf8))) return TextEncoding::kUtf8;
  if (nonAscii == 0) return TextEncoding::kShiftJis;

  const std::optional<TextEncoding> detected = Detected(texts);
  const bool eucJp = detected == TextEncoding::kEucJp && AllReadAs(texts, TextEncoding::kEucJp);
  const bool shiftJis =
      AllReadAs(texts, TextEncoding::kShiftJis) &&
      std::none_of(texts.begin(), texts.end(), [](const SongText& t) { return ReadsAsLatinWords(t.bytes); });
  if (shiftJis) {
    if (eucJp) return TextEncoding::kEucJp;
    if (detected == TextEncoding::kWestern && nonAscii >= kSureNonAscii) return TextEncoding::kWestern;
    return TextEncoding::kShiftJis;
  }
  return eucJp ? TextEncoding::kEucJp : TextEncoding::kWestern;
}

std::u16string DecodeText(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8 && bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
  return Decode(bytes, encoding, 0).value_or(std::u16string());
}
