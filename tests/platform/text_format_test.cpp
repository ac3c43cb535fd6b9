// wsprintfW, the wide-string functions and Random.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ce/text.h"

namespace {

// Formats into a 1100-WCHAR buffer and checks that the answered length is the string's length,
// which leaves out the terminator.
template <class... Args>
std::u16string Format(const char16_t* format, Args... args) {
  WCHAR out[1100];
  const int length = wsprintfW(out, format, args...);
  EXPECT_EQ(static_cast<size_t>(length), std::char_traits<char16_t>::length(out));
  return out;
}

TEST(Wsprintf, Forms) {
  EXPECT_EQ(Format(u"%d|%i|%d", 42, -7, INT32_MIN), u"42|-7|-2147483648");
  EXPECT_EQ(Format(u"%u|%x|%X|%lu", 4294967295u, 0xBEEFu, 0xBEEFu, 7u), u"4294967295|beef|BEEF|7");
  // With the zero flag a negative number keeps its sign ahead of the zeros: -42 in width 5 gives
  // "-0042".
  EXPECT_EQ(Format(u"[%5d][%-5d][%05d][%05d]", 42, 42, 42, -42), u"[   42][42   ][00042][-0042]");
  EXPECT_EQ(Format(u"[%.3d][%02X]", 7, 0x5u), u"[007][05]");
  EXPECT_EQ(Format(u"%c%c", u'曲', 'A'), u"曲A");
  EXPECT_EQ(Format(u"[%s][%ls][%6s][%-6s][%.2s]", u"曲名", u"x", u"ab", u"ab", u"abcdef"),
            u"[曲名][x][    ab][ab    ][ab]");
  // A null string argument prints as "(null)" and does not fail.
  EXPECT_EQ(Format(u"%s", static_cast<const WCHAR*>(nullptr)), u"(null)");
  // "%%" gives one percent sign, an unknown form such as %q prints its letter, and a lone % at the
  // end prints nothing.
  EXPECT_EQ(Format(u"100%% %q %"), u"100% q ");
  EXPECT_EQ(Format(u"%d/%d", 3, 300), u"3/300");
}

TEST(Wsprintf, OutputStopsAt1024WithTerminator) {
  const std::u16string longText(2000, u'x');
  WCHAR out[1100];
  // Preset so that the expectation below shows the terminator really being written at index 1023.
  out[1023] = u'?';
  // The 2000-character text is cut to 1023 characters plus the terminator, 1024 WCHARs in all, and
  // the 5 after it never appears.
  EXPECT_EQ(wsprintfW(out, u"%s%d", longText.c_str(), 5), 1023);
  EXPECT_EQ(out[1023], 0);
  // A field width larger than the limit is cut to the same 1023 characters.
  EXPECT_EQ(wsprintfW(out, u"%2000d", 5), 1023);
}

TEST(WideStrings, BehaveAsTheirNarrowCounterparts) {
  WCHAR buffer[16];
  wcscpy(buffer, u"COM");
  wcscat(buffer, u"1:");
  EXPECT_EQ(std::u16string(buffer), u"COM1:");
  EXPECT_EQ(wcslen(buffer), 5u);
  EXPECT_EQ(wcschr(buffer, u'1'), buffer + 3);
  EXPECT_EQ(wcschr(buffer, u'\0'), buffer + 5);
  EXPECT_EQ(wcschr(buffer, u'9'), nullptr);
  const WCHAR path[] = u"\\a\\b.mid";
  EXPECT_EQ(wcsrchr(path, u'\\'), path + 2);
  EXPECT_EQ(wcsstr(path, u"b.m"), path + 3);
  EXPECT_EQ(wcsstr(path, u"TGX"), nullptr);
  EXPECT_EQ(wcsstr(path, u""), path);

  EXPECT_LT(wcscmp(u"abc", u"abd"), 0);
  EXPECT_GT(wcscmp(u"abc", u"ab"), 0);
  EXPECT_EQ(wcsncmp(u"COM1:", u"COM2:", 3), 0);
  EXPECT_EQ(_wcsicmp(u"Melodeck.MID", u"melodeck.mid"), 0);
  // The case-insensitive comparison also folds full-width Latin letters.
  EXPECT_EQ(_wcsicmp(u"ＡＢＣ", u"ａｂｃ"), 0);
  EXPECT_LT(_wcsicmp(u"a", u"B"), 0);

  WCHAR padded[6] = {u'z', u'z', u'z', u'z', u'z', u'z'};
  wcsncpy(padded, u"ab", 5);
  // wcsncpy fills the rest of its count of 5 with zeros and leaves index 5 as it was.
  EXPECT_EQ(std::u16string(padded, 6), std::u16string(u"ab\0\0\0z", 6));
}

TEST(RandomNumbers, SpreadOverTheWholeRange) {
  std::set<DWORD> seen;
  DWORD high = 0;
  for (int i = 0; i < 1000; ++i) {
    const DWORD r = Random();
    seen.insert(r);
    high |= r;
  }
  // Over 990 distinct values in 1000 calls, and an OR of all of them reaching all ones shows that
  // each of the 32 bits was set at least once.
  EXPECT_GT(seen.size(), 990u);
  EXPECT_EQ(high, 0xFFFFFFFFu);
}

}  // namespace
