// Code page conversions: Shift-JIS as the ANSI code page, UTF-8, Western, EUC-JP, and the
// length rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ce/text.h"

namespace {

// "日本語のタイトル ｱｲｳ" in code page 932: double-byte kanji and kana, single-byte half-width kana.
const char kShiftJis[] = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x5E\x83\x43\x83\x67\x83\x8B \xB1\xB2\xB3";
const char16_t kWide[] = u"日本語のタイトル ｱｲｳ";

TEST(CodePages, ShiftJisBothWays) {
  // A null output buffer with size 0 asks for the length needed, in WCHARs.
  const int needed = MultiByteToWideChar(CP_ACP, 0, kShiftJis, -1, nullptr, 0);
  EXPECT_EQ(needed, static_cast<int>(std::char_traits<char16_t>::length(kWide)) + 1);  // terminator counted
  WCHAR wide[32];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kShiftJis, -1, wide, 32), needed);
  EXPECT_EQ(std::u16string(wide), kWide);
  // Without the terminator nothing is terminated, and only the bytes given are read.
  EXPECT_EQ(MultiByteToWideChar(932, 0, kShiftJis, 4, wide, 32), 2);
  EXPECT_EQ(std::u16string(wide, 2), u"日本");

  char back[64];
  // Preset to TRUE so that the expectation below shows the call clearing it when every character
  // converted.
  BOOL usedDefault = TRUE;
  const int bytes = WideCharToMultiByte(CP_ACP, 0, kWide, -1, back, sizeof back, nullptr, &usedDefault);
  // With -1 as the input length the count includes the terminator, so it equals sizeof kShiftJis.
  EXPECT_EQ(bytes, static_cast<int>(sizeof kShiftJis));
  EXPECT_EQ(std::string(back), kShiftJis);
  EXPECT_FALSE(usedDefault);

  // A character with no Shift-JIS form takes the default character.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a\u00E9b", 3, back, sizeof back, nullptr, &usedDefault), 3);
  EXPECT_EQ(std::string(back, 3), "a?b");
  EXPECT_TRUE(usedDefault);
}

TEST(CodePages, FailuresAnswerZero) {
  WCHAR wide[4];
  char narrow[4];
  // Each case pairs a call that must answer 0 with the last-error code it must leave.
  const struct {
    std::function<int()> call;
    DWORD error;
  } cases[] = {
      {[&] { return MultiByteToWideChar(CP_ACP, 0, kShiftJis, -1, wide, 4); }, ERROR_INSUFFICIENT_BUFFER},
      {[&] { return MultiByteToWideChar(CP_ACP, 0, kShiftJis, 0, wide, 4); }, ERROR_INVALID_PARAMETER},
      {[&] { return MultiByteToWideChar(CP_ACP, 0, nullptr, 3, wide, 4); }, ERROR_INVALID_PARAMETER},
      {[&] { return MultiByteToWideChar(CP_ACP, 0, kShiftJis, 2, nullptr, 4); }, ERROR_INVALID_PARAMETER},
      {[&] { return MultiByteToWideChar(1251, 0, "a", 1, wide, 4); }, ERROR_INVALID_PARAMETER},
      {[&] { return MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "a\x81", 2, wide, 4); },
       ERROR_NO_UNICODE_TRANSLATION},
      {[&] { return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xE9t\xE9", 3, wide, 4); },
       ERROR_NO_UNICODE_TRANSLATION},
      {[&] { return MultiByteToWideChar(20932, MB_ERR_INVALID_CHARS, "\xA4", 1, wide, 4); },
       ERROR_NO_UNICODE_TRANSLATION},
      {[&] { return WideCharToMultiByte(CP_ACP, 0, kWide, -1, narrow, 4, nullptr, nullptr); },
       ERROR_INSUFFICIENT_BUFFER},
      {[&] { return WideCharToMultiByte(CP_UTF8, 0, u"x", -2, narrow, 4, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    // Cleared first so that an error left by an earlier case cannot satisfy the check.
    SetLastError(ERROR_SUCCESS);
    // &c - cases is the index of the case, shown when it fails.
    EXPECT_EQ(c.call(), 0) << "case " << (&c - cases);
    EXPECT_EQ(GetLastError(), c.error) << "case " << (&c - cases);
  }
}

TEST(CodePages, WesternAndEucJapanese) {
  const struct {
    UINT codePage;
    DWORD flags;
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {1252, 0, "Caf\xE9 \x80\x9F", u"Café €Ÿ"},
      {1252, MB_ERR_INVALID_CHARS, "\x81\x8D\x8F\x90\x9D!", u"\u0081\u008D\u008F\u0090\u009D!"},  // undefined bytes
      {20932, MB_ERR_INVALID_CHARS, "\xA4\xA2\x8E\xB1\xB4\xC1", u"あｱ漢"},
      {932, MB_ERR_INVALID_CHARS, "\x87\x40\x83\x5C", u"①ソ"},
  };
  for (const auto& c : cases) {
    WCHAR wide[16];
    const int length =
        MultiByteToWideChar(c.codePage, c.flags, c.bytes.data(), static_cast<int>(c.bytes.size()), wide, 16);
    EXPECT_EQ(std::u16string(wide, static_cast<size_t>(length)), c.wide) << c.codePage << " " << c.bytes;
  }
}

TEST(CodePages, InvalidBytesBecomeReplacementCharacters) {
  const struct {
    UINT codePage;
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {CP_ACP, "a\x81", u"a\uFFFD"},           // a lead byte cut off at the end
      {CP_ACP, "\xA0z", u"\uFFFDz"},           // a byte with no meaning
      {CP_UTF8, "\xE6\x97\xA5\xFFx", u"日\uFFFDx"},
      {CP_UTF8, "\xE6\x97", u"\uFFFD"},       // a sequence cut off at the end
  };
  for (const auto& c : cases) {
    WCHAR wide[16];
    // Without MB_ERR_INVALID_CHARS each bad or cut-off sequence gives one U+FFFD and the call
    // succeeds.
    const int length = MultiByteToWideChar(c.codePage, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), wide, 16);
    EXPECT_EQ(std::u16string(wide, length), c.wide) << c.bytes;
  }
  // A lone high surrogate becomes U+FFFD, whose UTF-8 form is EF BF BD.
  EXPECT_EQ(ce::Utf8FromUtf16(u"a\xD800z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(ce::Utf16FromUtf8("曲\xC0"), u"曲\uFFFD");
  // A surrogate pair converts to one four-byte UTF-8 sequence and back unchanged.
  EXPECT_EQ(ce::Utf8FromUtf16(u"𝄞曲"), "𝄞曲");
}

}  // namespace
