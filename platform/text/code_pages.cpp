// MultiByteToWideChar and WideCharToMultiByte: the ANSI and OEM code pages are 932
// (Shift-JIS); UTF-8 is also known.
#include <cstring>

#include "ce/text.h"
#include "text/convert.h"

namespace {

const char* EncodingOf(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case 932:
      return "CP932";
    case CP_UTF8:
      return "UTF-8";
    default:
      return nullptr;
  }
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Copies the converted units out, or answers the count when `capacity` is 0.
template <class Unit>
int Deliver(const std::string& bytes, Unit* dst, int capacity) {
  const size_t units = bytes.size() / sizeof(Unit);
  if (units > static_cast<size_t>(INT32_MAX)) return Fail(ERROR_INVALID_PARAMETER);
  if (capacity == 0) return static_cast<int>(units);
  if (units > static_cast<size_t>(capacity)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(dst, bytes.data(), units * sizeof(Unit));
  return static_cast<int>(units);
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR src, int srcBytes, LPWSTR dst, int wideChars) {
  const char* encoding = EncodingOf(codePage);
  if (!encoding || !src || srcBytes == 0 || srcBytes < -1 || wideChars < 0 || (wideChars > 0 && !dst)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const size_t length = srcBytes == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcBytes);
  static constexpr char16_t kReplacement[] = u"\uFFFD";
  auto converted = ce::text::Convert(encoding, ce::text::kUtf16, {src, length}, 1, ce::text::BytesOf(kReplacement));
  if (!converted) return Fail(ERROR_INVALID_PARAMETER);
  return Deliver(converted->bytes, dst, wideChars);
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR src, int srcChars, LPSTR dst, int dstBytes,
                        LPCSTR defaultChar, BOOL* usedDefault) {
  const char* encoding = EncodingOf(codePage);
  if (!encoding || !src || srcChars == 0 || srcChars < -1 || dstBytes < 0 || (dstBytes > 0 && !dst)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const size_t length = srcChars == -1 ? wcslen(src) + 1 : static_cast<size_t>(srcChars);
  std::string_view replacement = codePage == CP_UTF8 ? "\xEF\xBF\xBD" : "?";
  if (defaultChar && *defaultChar && codePage != CP_UTF8) replacement = {defaultChar, strnlen(defaultChar, 2)};
  auto converted = ce::text::Convert(ce::text::kUtf16, encoding, ce::text::BytesOf({src, length}), sizeof(char16_t),
                                     replacement);
  if (!converted) return Fail(ERROR_INVALID_PARAMETER);
  if (usedDefault) *usedDefault = converted->replaced ? TRUE : FALSE;
  return Deliver(converted->bytes, dst, dstBytes);
}
