// List boxes as the playlist editor drives them: inserting after the selection, deleting,
// reading entries back, the error answers, the horizontal extent and both scroll bars;
// and the user's side: taps, double taps and keys with their notifications.
#include "controls_test_host.h"

namespace controls_test {
namespace {

using ListBoxes = Host;

constexpr DWORD kEditorStyle = WS_VSCROLL | WS_HSCROLL | WS_BORDER | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;

LRESULT Insert(HWND list, int at, const char16_t* text) {
  return SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
}
std::u16string Entry(HWND list, int index) {
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return u"<error>";
  std::u16string text(static_cast<size_t>(length) + 1, u'?');
  EXPECT_EQ(SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data())), length);
  EXPECT_EQ(text.back(), u'\0');
  text.pop_back();
  return text;
}
std::vector<std::u16string> Entries(HWND list) {
  std::vector<std::u16string> out;
  for (int i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) out.push_back(Entry(list, i));
  return out;
}

TEST_F(ListBoxes, EntriesGoWhereTheyAreInsertedAndTheSelectionStaysOnItsEntry) {
  HWND list = Make(WC_LISTBOX, u"", kEditorStyle, 0, 0, 200, 160, 1000);
  // Inserting at the top with no selection keeps the newest first.
  for (const char16_t* path : {u"\\a.mid", u"\\b.mid", u"\\c.mid"}) EXPECT_EQ(Insert(list, 0, path), 0);
  EXPECT_EQ(Entries(list), (std::vector<std::u16string>{u"\\c.mid", u"\\b.mid", u"\\a.mid"}));
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);

  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(Insert(list, 2, u"\\曲\\"), 2);
  EXPECT_EQ(Insert(list, 0, u"top"), 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);  // still "\b.mid"
  EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"")), 5);
  EXPECT_EQ(Entries(list),
            (std::vector<std::u16string>{u"top", u"\\c.mid", u"\\b.mid", u"\\曲\\", u"\\a.mid", u""}));

  // Deleting the selected entry leaves no selection; LB_DELETESTRING answers the count left.
  EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 2, 0), 5);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 3, 0), 3);
  EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 4);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);

  // Bad indexes answer LB_ERR and change nothing.
  WCHAR buffer[8];
  for (const LRESULT r : {Insert(list, 9, u"x"), SendMessageW(list, LB_DELETESTRING, 4, 0),
                          SendMessageW(list, LB_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)),
                          SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(-1), 0),
                          SendMessageW(list, LB_SETCURSEL, 4, 0), SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0)})
    EXPECT_EQ(r, LB_ERR);
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);  // -1 cleared it

  SendMessageW(list, LB_SETHORIZONTALEXTENT, 900, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), 900);
  // The program's own changes tell the parent nothing.
  EXPECT_TRUE(commands.empty());
}

TEST_F(ListBoxes, ScrollBarsShowWhenTheEntriesDoNotFit) {
  HWND list = Make(WC_LISTBOX, u"", kEditorStyle, 0, 0, 120, 80, 1000);
  Pump();
  // Nothing to scroll: the entries' white reaches the right edge.
  EXPECT_EQ(Pixel(list, 115, 10), RGB(255, 255, 255));
  for (int i = 0; i < 30; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"entry"));
  SendMessageW(list, LB_SETHORIZONTALEXTENT, 400, 0);
  Pump();
  EXPECT_NE(Pixel(list, 115, 40), RGB(255, 255, 255));  // the vertical bar
  EXPECT_NE(Pixel(list, 40, 75), RGB(255, 255, 255));   // the horizontal bar

  // The down arrow scrolls one entry; a drag of the thumb to the bottom shows the last page.
  RECT client;
  GetClientRect(list, &client);
  const int barX = client.right - 6;
  const int arrowY = client.bottom - 13 - 6;  // above the horizontal bar
  Tap(barX + 1, arrowY + 1);
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 1);
  Down(barX + 1, 18);
  Move(barX + 1, 200);
  Up(barX + 1, 200);
  RECT last;
  SendMessageW(list, LB_GETITEMRECT, 29, reinterpret_cast<LPARAM>(&last));
  EXPECT_GT(last.top, 0);
  EXPECT_LE(last.bottom, client.bottom - 13);
  // Scrolling moves no selection.
  EXPECT_EQ(commands, (std::vector<Command>{{1000, LBN_SETFOCUS}}));
}

// The wheel scrolls the list under the pointer three entries a notch, within its range,
// and moves no selection; a turn elsewhere leaves it alone.
TEST_F(ListBoxes, TheWheelScrollsTheListUnderThePointer) {
  HWND list = Make(WC_LISTBOX, u"", kEditorStyle, 0, 0, 120, 80, 1000);
  for (int i = 0; i < 30; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"entry"));
  const auto turn = [](POINT at, int notches) { ce::messages::WheelInput(at, notches * WHEEL_DELTA), Pump(); };
  const auto top = [list] { return SendMessageW(list, LB_GETTOPINDEX, 0, 0); };
  turn({40, 40}, -1);
  EXPECT_EQ(top(), 3);
  turn({40, 40}, -2);
  EXPECT_EQ(top(), 9);
  turn({40, 40}, 1);
  EXPECT_EQ(top(), 6);
  turn({300, 300}, -1);  // not over the list
  EXPECT_EQ(top(), 6);
  turn({40, 40}, -20);
  const LRESULT lastPage = top();
  RECT last;
  SendMessageW(list, LB_GETITEMRECT, 29, reinterpret_cast<LPARAM>(&last));
  RECT client;
  GetClientRect(list, &client);
  EXPECT_LE(last.bottom, client.bottom);
  turn({40, 40}, -1);
  EXPECT_EQ(top(), lastPage);
  turn({40, 40}, 20);
  EXPECT_EQ(top(), 0);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListBoxes, PenAndKeysMoveTheSelectionAndNotify) {
  HWND list = Make(WC_LISTBOX, u"", kEditorStyle, 0, 0, 200, 200, 1000);
  for (const char16_t* e : {u"zero", u"one", u"two", u"three"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
  RECT second;
  SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  const int x = 20, y = (second.top + second.bottom) / 2 + 1;  // the border's pixel
  Tap(x, y);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(GetFocus(), list);
  Tap(x, y);  // the second tap of a double tap
  EXPECT_EQ(commands, (std::vector<Command>{{1000, LBN_SETFOCUS}, {1000, LBN_SELCHANGE}, {1000, LBN_DBLCLK}}));

  commands.clear();
  Key(VK_DOWN);
  Key(VK_END);
  Key(VK_END);  // already there: no change, no notification
  Key(VK_HOME);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(commands, (std::vector<Command>(3, {1000, LBN_SELCHANGE})));
  EXPECT_EQ(SendMessageW(list, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
}

TEST_F(ListBoxes, WithoutNotifyTheParentHearsNothing) {
  HWND list = Make(WC_LISTBOX, u"", WS_BORDER, 0, 0, 100, 100, 3);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"x"));
  Tap(10, 5);
  Tap(10, 5);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(commands.empty());
}

}  // namespace
}  // namespace controls_test
