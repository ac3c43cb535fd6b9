// Single-line edits: typing (Japanese included), digits-only and read-only boxes, the
// caret and selection by keys and EM_SETSEL, the typing limit, the box's width without
// ES_AUTOHSCROLL, and the EN_CHANGE notifications.
#include "controls_test_host.h"

namespace controls_test {
namespace {

using Edits = Host;

int Changes() {
  int n = 0;
  for (const Command& c : commands) n += c.code == EN_CHANGE;
  return n;
}

TEST_F(Edits, TypingPutsTextAtTheCaretAndTellsTheParent) {
  HWND edit = Make(WC_EDIT, u"", ES_AUTOHSCROLL | WS_BORDER, 0, 0, 120, 18, 1021);
  Tap(10, 8);
  EXPECT_EQ(GetFocus(), edit);
  Type(u"曲ab");
  EXPECT_EQ(Text(edit), u"曲ab");
  EXPECT_EQ(Changes(), 3);
  Key(VK_LEFT);
  Type(u"\b");
  Type(u"ファイル");
  EXPECT_EQ(Text(edit), u"曲ファイルb");
  Key(VK_HOME);
  Key(VK_DELETE);
  EXPECT_EQ(Text(edit), u"ファイルb");
  // Enter, Tab and Escape are no text.
  Type(u"\r\t\x1b");
  EXPECT_EQ(Text(edit), u"ファイルb");
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), TRUE);
}

TEST_F(Edits, StylesLimitWhatTypingMayDo) {
  struct Case {
    DWORD style;
    std::u16string typed;
    std::u16string expected;
  } cases[] = {
      {ES_NUMBER | ES_AUTOHSCROLL, u"-3a0", u"30"},
      {ES_READONLY | ES_AUTOHSCROLL, u"abc\b", u"old"},
      {ES_AUTOHSCROLL, u"\b\bx", u"ox"},
  };
  for (const Case& c : cases) {
    HWND edit = Make(WC_EDIT, u"", c.style, 0, 0, 100, 18, 5);
    SetWindowTextW(edit, c.style & ES_NUMBER ? u"" : u"old");
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 3, 3);
    Type(c.typed);
    EXPECT_EQ(Text(edit), c.expected) << "style " << std::hex << c.style;
    DestroyWindow(edit);
  }
}

TEST_F(Edits, SelectionIsReplacedByTypingAndByEmReplaceSel) {
  HWND edit = Make(WC_EDIT, u"abcdef", ES_AUTOHSCROLL, 0, 0, 100, 18, 5);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 1, 3);
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 3u);
  Type(u"X");
  EXPECT_EQ(Text(edit), u"aXdef");
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"新"));
  EXPECT_EQ(Text(edit), u"新");
  // Shift+Left selects back from the caret.
  ce::messages::KeyInput(VK_SHIFT, true, 0);
  Key(VK_LEFT);
  ce::messages::KeyInput(VK_SHIFT, false, 0);
  Pump();
  Type(u"旧");
  EXPECT_EQ(Text(edit), u"旧");
}

TEST_F(Edits, TypingStopsAtTheLimitAndAtTheBoxWithoutAutoScroll) {
  HWND limited = Make(WC_EDIT, u"", ES_AUTOHSCROLL, 0, 0, 200, 18, 1);
  SendMessageW(limited, EM_LIMITTEXT, 4, 0);
  SetFocus(limited);
  Type(u"123456");
  EXPECT_EQ(Text(limited), u"1234");
  EXPECT_NE(std::find(commands.begin(), commands.end(), Command{1, EN_MAXTEXT}), commands.end());

  HWND narrow = Make(WC_EDIT, u"", 0, 0, 30, 24, 18, 2);
  SetFocus(narrow);
  Type(u"1234567890");
  const size_t kept = Text(narrow).size();
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, 10u);
  // Text set by the program is not cut.
  SetWindowTextW(narrow, u"1234567890");
  EXPECT_EQ(Text(narrow), u"1234567890");
}

TEST_F(Edits, WideTextScrollsToKeepTheCaretInView) {
  HWND edit = Make(WC_EDIT, u"", ES_AUTOHSCROLL, 0, 0, 40, 18, 1);
  SetFocus(edit);
  Type(u"ああああああああああ");
  Pump();
  // The caret, a solid black column, stands at the box's right end (two pixels of padding
  // each side) rather than far out of view.
  int dark = 0;
  for (int y = 0; y < 18; ++y) dark += Pixel(edit, 37, y) == RGB(0, 0, 0);
  EXPECT_GE(dark, 10);
  EXPECT_EQ(Text(edit).size(), 10u);
}

}  // namespace
}  // namespace controls_test
