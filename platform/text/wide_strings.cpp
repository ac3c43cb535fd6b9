// The C wide-string functions on UTF-16 text; _wcsicmp folds case as the device does.
#include "ce/text.h"
#include "text/case_fold.h"

size_t wcslen(LPCWSTR s) {
  return std::char_traits<char16_t>::length(s);
}

LPWSTR wcscpy(LPWSTR dst, LPCWSTR src) {
  LPWSTR out = dst;
  while ((*out++ = *src++) != 0) {
  }
  return dst;
}

// Pads with zeros up to n, and leaves dst unterminated when src is n or longer, as strncpy.
LPWSTR wcsncpy(LPWSTR dst, LPCWSTR src, size_t n) {
  size_t i = 0;
  for (; i < n && src[i]; ++i) dst[i] = src[i];
  for (; i < n; ++i) dst[i] = 0;
  return dst;
}

LPWSTR wcscat(LPWSTR dst, LPCWSTR src) {
  wcscpy(dst + wcslen(dst), src);
  return dst;
}

int wcsncmp(LPCWSTR a, LPCWSTR b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (a[i] == 0) return 0;
  }
  return 0;
}

int wcscmp(LPCWSTR a, LPCWSTR b) {
  return wcsncmp(a, b, SIZE_MAX);
}

int _wcsicmp(LPCWSTR a, LPCWSTR b) {
  for (;; ++a, ++b) {
    const char16_t x = ce::text::FoldChar(*a);
    const char16_t y = ce::text::FoldChar(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

const WCHAR* wcschr(LPCWSTR s, WCHAR c) {
  for (;; ++s) {
    if (*s == c) return s;
    if (*s == 0) return nullptr;
  }
}

const WCHAR* wcsrchr(LPCWSTR s, WCHAR c) {
  const WCHAR* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (*s == 0) return found;
  }
}

const WCHAR* wcsstr(LPCWSTR haystack, LPCWSTR needle) {
  const size_t at = std::u16string_view(haystack).find(needle);
  return at == std::u16string_view::npos ? nullptr : haystack + at;
}
