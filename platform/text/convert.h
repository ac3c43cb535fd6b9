// Conversion between character encodings through iconv, and the strict UTF-8 / UTF-16
// conversions used where a name must round-trip exactly (paths, registry names).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ce::text {

// The iconv name of char16_t text in memory.
extern const char* const kUtf16;

struct Converted {
  std::string bytes;
  bool replaced = false;  // some input was invalid or had no form in the target encoding
};

// Converts `input` from one iconv encoding to another. An invalid or unmappable sequence
// becomes `replacement` (bytes in the target encoding) and conversion goes on after it;
// without a replacement such a sequence makes the conversion fail. `unitBytes` is the
// size of one input code unit. Fails also when iconv does not know an encoding.
std::optional<Converted> Convert(const char* from, const char* to, std::string_view input, size_t unitBytes,
                                 std::optional<std::string_view> replacement);

// char16_t text as bytes, and back (an odd last byte is dropped).
std::string_view BytesOf(std::u16string_view text);
std::u16string WideFromBytes(std::string_view bytes);

// Fail on invalid input instead of replacing it.
std::optional<std::string> StrictUtf8FromUtf16(std::u16string_view text);
std::optional<std::u16string> StrictUtf16FromUtf8(std::string_view text);

}  // namespace ce::text
