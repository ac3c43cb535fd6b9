/*
 * Converts UTF-8 into UTF-16 or UTF-32 code units. iconv writes into a little-endian byte buffer
 * and the units are assembled from it, so the result does not depend on the host's byte order.
 */
#include "utf.h"

#include <iconv.h>

#include <vector>

namespace art {
namespace {

// Converts UTF-8 to `encoding`, whose code units are `Unit`; false on any invalid input.
template <class Unit>
bool Convert(const std::string& text, const char* encoding, std::basic_string<Unit>* result) {
  iconv_t cd = iconv_open(encoding, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input = text;
  // No UTF-8 byte yields more than 4 output bytes in either encoding, so the buffer always
  // suffices; the extra 4 covers empty input.
  std::vector<char> output(text.size() * 4 + 4);
  char* in = input.data();
  size_t inLeft = input.size();
  char* out = output.data();
  size_t outLeft = output.size();
  // Also fails when iconv stops early and leaves input unconverted.
  const bool ok = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
  iconv_close(cd);
  if (!ok) return false;
  const size_t units = (output.size() - outLeft) / sizeof(Unit);
  result->resize(units);
  for (size_t i = 0; i < units; ++i) {
    Unit unit = 0;
    // Byte b of a unit supplies bits 8*b upward, as little-endian order places it; for UTF-16LE
    // the bytes 0x41 0x00 give u'A'.
    for (size_t b = 0; b < sizeof(Unit); ++b)
      unit |= static_cast<Unit>(static_cast<unsigned char>(output[i * sizeof(Unit) + b])) << (8 * b);
    (*result)[i] = unit;
  }
  return true;
}

}  // namespace

bool DecodeUtf8(const std::string& text, std::u32string* result) { return Convert(text, "UTF-32LE", result); }
bool Utf8ToUtf16(const std::string& text, std::u16string* result) { return Convert(text, "UTF-16LE", result); }

}  // namespace art
