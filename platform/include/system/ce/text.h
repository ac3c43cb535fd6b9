// Text services: code pages (ANSI is code page 932, Shift-JIS, through iconv),
// wsprintfW, Random and the wide-string functions the programs use on UTF-16 text.
#pragma once
#include <cstdarg>
#include <string>

#include "ce/types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001UL
#define MB_ERR_INVALID_CHARS 0x00000008UL
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_NO_UNICODE_TRANSLATION 1113L

// Code pages: CP_ACP and CP_OEMCP (932), 932, CP_UTF8, 1252 and 20932 (EUC-JP).
// As on the device: with wideChars 0 it answers the needed length; srcBytes -1 means
// zero-terminated (the terminator counted). Answers 0 on failure. Invalid input becomes
// U+FFFD, or with MB_ERR_INVALID_CHARS fails with ERROR_NO_UNICODE_TRANSLATION (1252
// decodes every byte).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst, int wideChars);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcChars, LPSTR dst, int dstBytes,
                        LPCSTR defaultChar, BOOL* usedDefault);

// Forms: %d %i %u %x %X %c %s (wide) %% with flags '-', '0', width and precision for
// strings; at most 1024 characters are written, terminator included.
int wsprintfW(LPWSTR out, LPCWSTR format, ...);
int wvsprintfW(LPWSTR out, LPCWSTR format, va_list args);

// A pseudo-random unsigned 32-bit number.
DWORD Random();

size_t wcslen(LPCWSTR s);
LPWSTR wcscpy(LPWSTR dst, LPCWSTR src);
LPWSTR wcsncpy(LPWSTR dst, LPCWSTR src, size_t n);
LPWSTR wcscat(LPWSTR dst, LPCWSTR src);
int wcscmp(LPCWSTR a, LPCWSTR b);
int wcsncmp(LPCWSTR a, LPCWSTR b, size_t n);
int _wcsicmp(LPCWSTR a, LPCWSTR b);
const WCHAR* wcschr(LPCWSTR s, WCHAR c);
const WCHAR* wcsrchr(LPCWSTR s, WCHAR c);
const WCHAR* wcsstr(LPCWSTR haystack, LPCWSTR needle);

namespace ce {
std::string Utf8FromUtf16(std::u16string_view text);
std::u16string Utf16FromUtf8(std::string_view text);
}  // namespace ce
