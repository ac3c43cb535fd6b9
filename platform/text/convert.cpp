/*
 * Wraps iconv behind Convert, which turns bytes in one encoding into bytes in another and either
 * substitutes a replacement for bad input or fails on it. The byte helpers and the four
 * UTF-8/UTF-16 wrappers all go through it. Each thread caches one iconv descriptor per encoding
 * pair in a thread-local map; a descriptor is opened on first use and closed when the thread ends.
 * Convert resets the cached descriptor's state before each use, so nothing from an earlier call
 * carries over.
 */
#include "text/convert.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <utility>

#include "ce/text.h"

namespace ce::text {

// The byte order is named explicitly so the bytes match char16_t values in this process's memory.
const char* const kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

namespace {

// iconv descriptors are not thread-safe, so each thread keeps its own, opened once.
class Descriptors {
 public:
  ~Descriptors() {
    for (auto& [names, cd] : open_) iconv_close(cd);
  }
  iconv_t Get(const char* from, const char* to) {
    auto key = std::make_pair(std::string(from), std::string(to));
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    iconv_t cd = iconv_open(to, from);
    // A failed open is not cached, so a later call tries iconv_open again.
    if (cd == reinterpret_cast<iconv_t>(-1)) return cd;
    open_.emplace(std::move(key), cd);
    return cd;
  }

 private:
  std::map<std::pair<std::string, std::string>, iconv_t> open_;
};

thread_local Descriptors descriptors;

// Whether the input starts with a whole surrogate pair (a character beyond U+FFFF).
bool StartsWithPair(std::string_view input, size_t unitBytes) {
  if (unitBytes != 2 || input.size() < 4) return false;
  char16_t units[2];
  std::memcpy(units, input.data(), 4);
  return units[0] >= 0xD800 && units[0] <= 0xDBFF && units[1] >= 0xDC00 && units[1] <= 0xDFFF;
}

}  // namespace

std::optional<Converted> Convert(const char* from, const char* to, std::string_view input, size_t unitBytes,
                                 std::optional<std::string_view> replacement) {
  iconv_t cd = descriptors.Get(from, to);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Null arguments reset the conversion state that the cached descriptor may still hold from an
  // earlier call.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);

  Converted result;
  std::string& out = result.bytes;
  // Four output bytes per input byte plus some slack usually fits in one pass; E2BIG doubles the
  // buffer.
  out.resize(input.size() * 4 + 16);
  size_t used = 0;
  while (!input.empty()) {
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* outPtr = out.data() + used;
    size_t outLeft = out.size() - used;
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // errno is saved at once, before any other call can overwrite it.
    const int error = errno;
    // Input and output advance by what iconv consumed and produced even when it stops on an error,
    // so each retry continues where the last one left off.
    used = out.size() - outLeft;
    input.remove_prefix(input.size() - inLeft);
    if (rc != static_cast<size_t>(-1)) break;
    if (error == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // Only invalid or incomplete input can be replaced; any other error fails outright.
    if (error != EILSEQ && error != EINVAL) return std::nullopt;
    if (!replacement) return std::nullopt;
    // Step over the offending unit (a whole pair for a surrogate pair without a mapping);
    // an incomplete sequence at the end is replaced as a whole.
    const size_t skip = error == EINVAL ? input.size() : StartsWithPair(input, unitBytes) ? 2 * unitBytes : unitBytes;
    input.remove_prefix(std::min(skip, input.size()));
    // Grows the buffer when the replacement does not fit in the space left.
    if (out.size() - used < replacement->size()) out.resize(out.size() * 2 + replacement->size());
    std::memcpy(out.data() + used, replacement->data(), replacement->size());
    used += replacement->size();
    result.replaced = true;
  }
  // Trims the buffer to the bytes actually written.
  out.resize(used);
  return result;
}

std::string_view BytesOf(std::u16string_view text) {
  return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)};
}

std::u16string WideFromBytes(std::string_view bytes) {
  // Integer division drops an odd trailing byte; for example, 5 bytes give 2 units.
  std::u16string wide(bytes.size() / sizeof(char16_t), u'\0');
  std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(char16_t));
  return wide;
}

std::optional<std::string> StrictUtf8FromUtf16(std::u16string_view text) {
  auto converted = Convert(kUtf16, "UTF-8", BytesOf(text), sizeof(char16_t), std::nullopt);
  if (!converted) return std::nullopt;
  return std::move(converted->bytes);
}

std::optional<std::u16string> StrictUtf16FromUtf8(std::string_view text) {
  auto converted = Convert("UTF-8", kUtf16, text, 1, std::nullopt);
  if (!converted) return std::nullopt;
  return WideFromBytes(converted->bytes);
}

}  // namespace ce::text

namespace ce {

std::string Utf8FromUtf16(std::u16string_view text) {
  // Invalid UTF-16 becomes the replacement, so only an iconv failure or empty input gives an empty
  // string.
  auto converted = text::Convert(text::kUtf16, "UTF-8", text::BytesOf(text), sizeof(char16_t), "\xEF\xBF\xBD");
  return converted ? std::move(converted->bytes) : std::string();
}

std::u16string Utf16FromUtf8(std::string_view text) {
  static constexpr char16_t kReplacement[] = u"\uFFFD";
  auto converted = text::Convert("UTF-8", text::kUtf16, text, 1, text::BytesOf(kReplacement));
  return converted ? text::WideFromBytes(converted->bytes) : std::u16string();
}

}  // namespace ce
