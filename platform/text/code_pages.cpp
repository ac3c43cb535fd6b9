// MultiByteToWideChar and WideCharToMultiByte: the ANSI and OEM code pages are 932
// (Shift-JIS); UTF-8, 1252 (Western) and 20932 (EUC-JP) are also known.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "ce/text.h"
#include "text/convert.h"

namespace {

// Maps a code page to its iconv encoding name; any page not listed gives null, and both conversion
// functions reject it as an invalid parameter.
const char* EncodingOf(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case 932:
      return "CP932";
    case CP_UTF8:
      return "UTF-8";
    case 1252:
      return "CP1252";
    case 20932:
      return "EUC-JP";
    default:
      return nullptr;
  }
}

// Records the error for GetLastError and answers 0, the failure value of both conversion
// functions.
int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Copies the converted units out, or answers the count when `capacity` is 0.
template <class Unit>
int Deliver(const std::string& bytes, Unit* dst, int capacity) {
  // The converted bytes are counted in output units, so 6 bytes of UTF-16 output deliver 3 wide
  // characters.
  const size_t units = bytes.size() / sizeof(Unit);
  if (units > static_cast<size_t>(INT32_MAX)) return Fail(ERROR_INVALID_PARAMETER);
  // A zero capacity is a size query: the count comes back and dst is not touched, which is why a
  // null dst is allowed then.
  if (capacity == 0) return static_cast<int>(units);
  if (units > static_cast<size_t>(capacity)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(dst, bytes.data(), units * sizeof(Unit));
  return static_cast<int>(units);
}

// Code page 1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D undefined; as on the device they
// stand for the control characters of the same value, so every byte string decodes.
bool UndefinedIn1252(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
}

std::optional<ce::text::Converted> From1252(std::string_view bytes) {
  ce::text::Converted wide;
  while (!bytes.empty()) {
    // run is the length of the prefix before the first undefined byte; for bytes 41 81 42 it is 1,
    // so 41 is converted, 81 becomes U+0081 directly, and the next pass starts at 42.
    const size_t run = static_cast<size_t>(std::find_if(bytes.begin(), bytes.end(), UndefinedIn1252) - bytes.begin());
    auto converted = ce::text::Convert("CP1252", ce::text::kUtf16, bytes.substr(0, run), 1, std::nullopt);
    if (!converted) return std::nullopt;
    wide.bytes += converted->bytes;
    if (run < bytes.size()) wide.bytes += ce::text::BytesOf(std::u16string(1, static_cast<unsigned char>(bytes[run])));
    // The min keeps the last pass, where run equals the remaining size and no undefined byte
    // follows, from removing past the end.
    bytes.remove_prefix(std::min(run + 1, bytes.size()));
  }
  return wide;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst, int wideChars) {
  const char* encoding = EncodingOf(codePage);
  if (!encoding || !src || srcBytes == 0 || srcBytes < -1 || wideChars < 0 || (wideChars > 0 && !dst)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // With -1 the terminating zero is counted and converted as well, so the answer includes it.
  const size_t length = srcBytes == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcBytes);
  static constexpr char16_t kReplacement[] = u"\uFFFD";
  const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
  std::optional<std::string_view> replacement;
  if (!strict) replacement = ce::text::BytesOf(kReplacement);
  // Code page 1252 ignores the replacement, since From1252 decodes every byte string.
  auto converted = codePage == 1252 ? From1252({src, length})
                                    : ce::text::Convert(encoding, ce::text::kUtf16, {src, length}, 1, replacement);
  // Only a strict conversion fails on bad input; otherwise a failure comes from iconv itself and
  // is reported as an invalid parameter.
  if (!converted) return Fail(strict ? ERROR_NO_UNICODE_TRANSLATION : ERROR_INVALID_PARAMETER);
  return Deliver(converted->bytes, dst, wideChars);
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR src, int srcChars, LPSTR dst, int dstBytes,
                        LPCSTR defaultChar, BOOL* usedDefault) {
  const char* encoding = EncodingOf(codePage);
  if (!encoding || !src || srcChars == 0 || srcChars < -1 || dstBytes < 0 || (dstBytes > 0 && !dst)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const size_t length = srcChars == -1 ? wcslen(src) + 1 : static_cast<size_t>(srcChars);
  // The replacement must already be bytes of the target encoding: a fixed multibyte sequence for
  // UTF-8 and "?" for every other page.
  std::string_view replacement = codePage == CP_UTF8 ? "\xEF\xBF\xBD" : "?";
  // A caller's default character is used only for pages other than UTF-8, and only up to its first
  // two bytes.
  if (defaultChar && *defaultChar && codePage != CP_UTF8) replacement = {defaultChar, strnlen(defaultChar, 2)};
  auto converted = ce::text::Convert(ce::text::kUtf16, encoding, ce::text::BytesOf({src, length}), sizeof(char16_t),
                                     replacement);
  if (!converted) return Fail(ERROR_INVALID_PARAMETER);
  // usedDefault tells whether any input unit was replaced, whichever replacement was used.
  if (usedDefault) *usedDefault = converted->replaced ? TRUE : FALSE;
  return Deliver(converted->bytes, dst, dstBytes);
}
