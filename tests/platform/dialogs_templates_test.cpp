// Dialogs made from templates: dialog units in pixels of the dialog font, placement, the
// controls of the items, WM_INITDIALOG and the first focus, the dialog procedure's answers,
// the controls reached by identifier, and the dialog keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "ce/commctrl.h"
#include "dialogs_fixture.h"

namespace {

using dialogs_test::AsTemplate;
using dialogs_test::Item;
using dialogs_test::Template;

// One recorded message. The defaulted equality lets a whole vector of these be compared with an
// expected sequence in a single EXPECT_EQ.
struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Seen&) const = default;
};
// Shared log that both Probe and Procedure append to, in the order the messages arrive. SetUp
// clears it, and several tests clear it again so that creation messages such as WM_SETFONT do not
// get in the way of later expectations.
std::vector<Seen> seen;

// A control that records fonts, keys and check changes; its WM_GETDLGCODE answer is its
// user data.
LRESULT Probe(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only these four messages are recorded, and their lParam is stored as 0. Expectations therefore
  // never have to match repeat counts or redraw flags. Every other message goes to DefWindowProcW.
  switch (message) {
    case WM_SETFONT:
    case WM_KEYDOWN:
    case WM_CHAR:
    case BM_SETCHECK:
      seen.push_back({window, message, wParam, 0});
      return 0;
    case WM_GETDLGCODE:
      // A test picks a control's DLGC_* answer with SetWindowLongPtrW(GWLP_USERDATA). The answer
      // stays 0 until it is set.
      return GetWindowLongPtrW(window, GWLP_USERDATA);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// What the dialog procedure answers to WM_INITDIALOG, and what it saw.
INT_PTR initAnswer = TRUE;
// Returned for WM_CTLCOLORSTATIC. While it is null the procedure answers 0, which leaves the
// colour choice to the dialog's default handling.
HBRUSH staticBrush = nullptr;
// WM_INITDIALOG and WM_COMMAND are logged with their real wParam and lParam. WM_INITDIALOG answers
// initAnswer, so a test can ask for or refuse the default first focus. WM_NOTIFY answers through
// DWL_MSGRESULT. WM_USER and WM_CTLCOLORSTATIC answer through the return value itself.
INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
    case WM_COMMAND:
      seen.push_back({dialog, message, wParam, lParam});
      return message == WM_INITDIALOG ? initAnswer : TRUE;
    case WM_NOTIFY:
      // For WM_NOTIFY the returned TRUE only says the message was handled. The caller of
      // SendMessageW is expected to get 77 back from DWL_MSGRESULT.
      SetWindowLongPtrW(dialog, DWL_MSGRESULT, 77);
      return TRUE;
    case WM_USER:
      return 0x1234;  // a private answer, as the framework's instance query gives
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<INT_PTR>(staticBrush);
    default:
      // FALSE hands every other message to the dialog's default handling.
      return FALSE;
  }
}

// Both alphabets, 52 letters in all, measured together to get the average character width.
constexpr char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The 9-point dialog font measured here the way dialog units are defined.
SIZE FontUnits() {
  LOGFONTW font{};
  font.lfHeight = -12;
  font.lfCharSet = SHIFTJIS_CHARSET;
  // The face name is copied into the zero-initialised LOGFONTW with at most LF_FACESIZE-1
  // characters, so its terminator survives.
  std::u16string(u"ＭＳ Ｐゴシック").copy(font.lfFaceName, LF_FACESIZE - 1);
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT handle = CreateFontIndirectW(&font);
  SelectObject(dc, handle);
  TEXTMETRICW metrics{};
  SIZE extent{};
  GetTextMetricsW(dc, &metrics);
  GetTextExtentPoint32W(dc, kLetters, 52, &extent);
  // The DC is deleted before the font, so the font is no longer selected into a DC when it is
  // deleted.
  DeleteDC(dc);
  DeleteObject(handle);
  return {(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

// Converts dialog units to pixels, rounding to nearest. For example 135 units with cx 6 and
// divisor 4 gives (810+2)/4 = 203, where 810/4 is 202.5.
LONG Px(LONG units, LONG perUnit, LONG divisor) { return (units * perUnit + divisor / 2) / divisor; }

// Only the top-left corner is mapped into the parent's client coordinates. The width and height
// are then added back unchanged.
RECT RectIn(HWND window, HWND parent) {
  RECT r;
  GetWindowRect(window, &r);
  POINT corner{r.left, r.top};
  ScreenToClient(parent, &corner);
  return {corner.x, corner.y, corner.x + r.right - r.left, corner.y + r.bottom - r.top};
}

// RECT has no operator==, so the edges go into an array that EXPECT_EQ can compare and print.
std::array<LONG, 4> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

class DialogTemplates : public testing::Test {
 protected:
  // Registers the "Probe" window class once for the whole suite. If that fails, no test in the
  // suite runs.
  static void SetUpTestSuite() {
    ASSERT_TRUE(dialogs_test::SetUpSuite(u"Probe", Probe));
  }
  // Resets the globals the procedures read, so an answer or brush set by one test does not carry
  // into the next.
  void SetUp() override {
    seen.clear();
    initAnswer = TRUE;
    staticBrush = nullptr;
  }
  // The IsWindow guards cover tests that have already destroyed their windows.
  void TearDown() override {
    if (IsWindow(dialog)) DestroyWindow(dialog);
    if (IsWindow(owner)) DestroyWindow(owner);
  }
  // Each call overwrites `dialog`, so TearDown destroys only the last dialog made. A test that
  // makes two dialogs destroys the earlier one itself.
  HWND Make(const std::vector<BYTE>& bytes, HWND parent = nullptr, LPARAM param = 0) {
    dialog = CreateDialogIndirectParamW(nullptr, AsTemplate(bytes), parent, Procedure, param);
    return dialog;
  }
  // Takes the posted messages, the dialog's keys through IsDialogMessageW.
  void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      if (!IsDialogMessageW(dialog, &msg)) DispatchMessageW(&msg);
  }
  void Key(UINT key) {
    // The key goes to the focused window, or to the dialog when nothing has focus. The lParam of 1
    // is a repeat count of one.
    PostMessageW(GetFocus() ? GetFocus() : dialog, WM_KEYDOWN, key, 1);
    Pump();
  }
  // Keeps only the WM_COMMAND entries of the log, in their original order.
  std::vector<Seen> Commands() const {
    std::vector<Seen> commands;
    for (const Seen& s : seen)
      if (s.message == WM_COMMAND) commands.push_back(s);
    return commands;
  }
  HWND dialog = nullptr;
  HWND owner = nullptr;
};

TEST_F(DialogTemplates, DialogUnitsAreTheFontsQuarterWidthAndEighthHeight) {
  const SIZE u = FontUnits();
  // These lower bounds only check that the font really was created and measured, so that the pixel
  // expectations below are not all zero.
  ASSERT_GT(u.cx, 2);
  ASSERT_GT(u.cy, 8);
  // A border-less WS_POPUP has no non-client area, so the owner's client origin is its window
  // position (30, 40).
  owner = CreateWindowExW(0, u"Probe", u"owner", WS_POPUP | WS_VISIBLE, 30, 40, 300, 300, nullptr, nullptr, nullptr,
                          nullptr);
  Make(Template(WS_POPUP | WS_CAPTION, 10, 20, 135, 125, u"設定", {{u"Probe", u"", 100, WS_VISIBLE, 3, 7, 41, 13}}),
       owner);
  ASSERT_NE(dialog, nullptr);
  HWND placed = dialog;

  RECT client;
  GetClientRect(dialog, &client);
  // The template's width and height become the client size, not the window size. Horizontal values
  // are divided by 4 and vertical ones by 8.
  EXPECT_EQ(Edges(client), Edges({0, 0, Px(135, u.cx, 4), Px(125, u.cy, 8)}));
  // A pop-up is placed from its owner's client area; its template gives the client size.
  RECT window;
  GetWindowRect(dialog, &window);
  EXPECT_EQ(window.left, 30 + Px(10, u.cx, 4));
  EXPECT_EQ(window.top, 40 + Px(20, u.cy, 8));
  // The control's right edge is the rounded x plus the rounded width, not the rounded sum. The two
  // can differ by a pixel.
  EXPECT_EQ(Edges(RectIn(GetDlgItem(dialog, 100), dialog)),
            Edges({Px(3, u.cx, 4), Px(7, u.cy, 8), Px(3, u.cx, 4) + Px(41, u.cx, 4), Px(7, u.cy, 8) + Px(13, u.cy, 8)}));
  RECT mapped{4, 8, 44, 24};
  // MapDialogRect converts each edge on its own: 44 becomes Px(44, cx, 4) and is not derived from
  // the left edge plus a width.
  ASSERT_TRUE(MapDialogRect(dialog, &mapped));
  EXPECT_EQ(Edges(mapped), Edges({Px(4, u.cx, 4), Px(8, u.cy, 8), Px(44, u.cx, 4), Px(24, u.cy, 8)}));

  // DS_CENTER centres the window on the screen whatever the template's place.
  HWND centred = Make(Template(WS_POPUP | WS_CAPTION | DS_CENTER, 50, 50, 100, 60, u"中央", {}), owner);
  GetWindowRect(centred, &window);
  // The centred position is half of the screen space left over, using integer division.
  EXPECT_EQ(window.left, (GetSystemMetrics(SM_CXSCREEN) - (window.right - window.left)) / 2);
  EXPECT_EQ(window.top, (GetSystemMetrics(SM_CYSCREEN) - (window.bottom - window.top)) / 2);
  // Destroyed here because TearDown only knows the centred dialog.
  DestroyWindow(placed);
}

TEST_F(DialogTemplates, ItemsBecomeChildControlsWithTheDialogFont) {
  Make(Template(WS_POPUP | WS_VISIBLE | DS_MODALFRAME, 0, 0, 100, 60, u"",
                {{u"Probe", u"名前", 1021, WS_VISIBLE | WS_TABSTOP, 0, 0, 50, 12},
                 {u"Probe", u"隠れ", 1022, WS_DISABLED, 0, 20, 50, 12}}));
  ASSERT_NE(dialog, nullptr);
  // The dialog is visible straight after creation because its template style includes WS_VISIBLE.
  EXPECT_TRUE(IsWindowVisible(dialog));
  HWND name = GetDlgItem(dialog, 1021), hidden = GetDlgItem(dialog, 1022);
  ASSERT_NE(name, nullptr);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(GetDlgCtrlID(name), 1021);
  char16_t text[16];
  EXPECT_EQ(GetDlgItemTextW(dialog, 1021, text, 16), 2u);
  EXPECT_EQ(std::u16string(text), u"名前");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(name, GWL_STYLE)) & (WS_CHILD | WS_VISIBLE | WS_TABSTOP),
            static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_TABSTOP));
  // The second item has neither WS_VISIBLE nor WS_TABSTOP, and its WS_DISABLED style carries
  // through to the control.
  EXPECT_FALSE(IsWindowVisible(hidden));
  EXPECT_FALSE(IsWindowEnabled(hidden));
  // Every control gets the dialog's own font.
  const auto font = static_cast<WPARAM>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  EXPECT_NE(font, 0u);
  // WM_SETFONT reaches the controls in template order, before anything else this test records.
  EXPECT_EQ(seen[0], (Seen{name, WM_SETFONT, font, 0}));
  EXPECT_EQ(seen[1], (Seen{hidden, WM_SETFONT, font, 0}));
  EXPECT_EQ(GetDlgItem(dialog, 9999), nullptr);

  // A control of a class nobody registered fails the whole dialog.
  EXPECT_EQ(Make(Template(WS_POPUP, 0, 0, 10, 10, u"壊れ", {{u"NoSuchClass", u"", 1, 0, 0, 0, 5, 5}})), nullptr);
  EXPECT_EQ(FindWindowW(WC_DIALOG, u"壊れ"), nullptr);
}

TEST_F(DialogTemplates, InitDialogGetsTheParameterAndSetsTheFirstFocus) {
  // Item 1 has no WS_TABSTOP, so the first tab stop, and the control passed in WM_INITDIALOG's
  // wParam, is item 2.
  const auto bytes = Template(WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, u"",
                              {{u"Probe", u"", 1, WS_VISIBLE, 0, 0, 10, 10},
                               {u"Probe", u"", 2, WS_VISIBLE | WS_TABSTOP, 0, 20, 10, 10}});
  struct Case {
    INT_PTR answer;
    bool focused;
  };
  // TRUE lets the dialog focus the first tab stop. FALSE leaves the focus where it was.
  for (const Case c : {Case{TRUE, true}, Case{FALSE, false}}) {
    SCOPED_TRACE(c.answer);
    seen.clear();
    // Clears the focus so that the focus left by the previous round cannot satisfy the FALSE case.
    SetFocus(nullptr);
    initAnswer = c.answer;
    // 0xC0FFEE must come back unchanged as WM_INITDIALOG's lParam.
    Make(bytes, nullptr, 0xC0FFEE);
    HWND firstStop = GetDlgItem(dialog, 2);
    const auto init = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.message == WM_INITDIALOG; });
    ASSERT_NE(init, seen.end());
    EXPECT_EQ(*init, (Seen{dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstStop), 0xC0FFEE}));
    EXPECT_EQ(GetFocus() == firstStop, c.focused);
    // Destroyed at the end of each round so that only one dialog exists when the next round calls
    // Make.
    DestroyWindow(dialog);
  }
}

TEST_F(DialogTemplates, ProcedureAnswersThroughMsgResultOrDirectly) {
  Make(Template(WS_POPUP, 0, 0, 100, 60, u"", {}));
  // SetWindowLongPtrW returns the previous value, which shows that DWL_USER starts at zero.
  EXPECT_EQ(SetWindowLongPtrW(dialog, DWL_USER, 0x5555), 0);
  EXPECT_EQ(GetWindowLongPtrW(dialog, DWL_USER), 0x5555);
  EXPECT_EQ(GetWindowLongPtrW(dialog, DWL_DLGPROC), reinterpret_cast<LONG_PTR>(Procedure));
  // The fields are, in order, hwndFrom (null), idFrom (1016) and code (NM_DBLCLK).
  NMHDR header{nullptr, 1016, NM_DBLCLK};
  EXPECT_EQ(SendMessageW(dialog, WM_NOTIFY, 1016, reinterpret_cast<LPARAM>(&header)), 77);
  EXPECT_EQ(SendMessageW(dialog, WM_USER, 0, 0), 0x1234);

  // Statics ask for their colours: the procedure's brush, else the dialog's background.
  HDC dc = GetDC(dialog);
  // With staticBrush still null the procedure answers 0, and the dialog then supplies its own
  // non-zero background brush.
  const LRESULT fallback = SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0);
  EXPECT_NE(fallback, 0);
  staticBrush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0),
            reinterpret_cast<LRESULT>(staticBrush));
  ReleaseDC(dialog, dc);

  // The close box is the cancel button.
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  // WM_CLOSE arrives as an IDCANCEL click with lParam 0. The dialog stays alive because the
  // procedure only records the command and never ends the dialog.
  EXPECT_EQ(Commands(), (std::vector<Seen>{{dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0}}));
  EXPECT_TRUE(IsWindow(dialog));
}

TEST_F(DialogTemplates, DlgItemIntReadsAndWritesDecimalNumbers) {
  Make(Template(WS_POPUP, 0, 0, 100, 60, u"", {{u"Probe", u"", 2008, WS_VISIBLE, 0, 0, 20, 10}}));
  struct Write {
    UINT value;
    BOOL isSigned;
    const char16_t* text;
  };
  // -20 is written as "-20" when signed and as its unsigned bit pattern 4294967276 when not.
  // 2147483648 read as signed is INT_MIN.
  for (const Write w : {Write{0, TRUE, u"0"}, Write{static_cast<UINT>(-20), TRUE, u"-20"},
                        Write{static_cast<UINT>(-20), FALSE, u"4294967276"}, Write{2147483648u, TRUE, u"-2147483648"}}) {
    ASSERT_TRUE(SetDlgItemInt(dialog, 2008, w.value, w.isSigned));
    char16_t text[16];
    GetDlgItemTextW(dialog, 2008, text, 16);
    EXPECT_EQ(std::u16string(text), w.text);
  }
  struct Read {
    const char16_t* text;
    BOOL isSigned;
    UINT value;
    BOOL translated;
  };
  // Spaces around the number are accepted. A sign is accepted only when reading signed. Empty
  // text, trailing letters, a lone "-" and values outside the 32-bit range of the chosen
  // signedness all fail. The long string of zeros fails even though its value is 1.
  const Read reads[] = {
      {u"42", TRUE, 42, TRUE},          {u"  -7 ", TRUE, static_cast<UINT>(-7), TRUE},
      {u"-7", FALSE, 0, FALSE},         {u"", TRUE, 0, FALSE},
      {u"abc", TRUE, 0, FALSE},         {u"12a", FALSE, 0, FALSE},
      {u"-", TRUE, 0, FALSE},           {u"4294967295", FALSE, 4294967295u, TRUE},
      {u"4294967296", FALSE, 0, FALSE}, {u"2147483647", TRUE, 2147483647u, TRUE},
      {u"2147483648", TRUE, 0, FALSE},  {u"-2147483648", TRUE, 2147483648u, TRUE},
      {u"00000000000000000000000000000000000000000000000000000000000000000001", FALSE, 0, FALSE},
  };
  for (const Read& r : reads) {
    // Narrows each char16_t to char for the trace label. Every text in the table is ASCII.
    SCOPED_TRACE(std::string(r.text, r.text + std::char_traits<char16_t>::length(r.text)));
    SetDlgItemTextW(dialog, 2008, r.text);
    // Starting from 2, which is neither TRUE nor FALSE, proves that GetDlgItemInt writes the flag
    // in every case.
    BOOL translated = 2;
    EXPECT_EQ(GetDlgItemInt(dialog, 2008, &translated, r.isSigned), r.value);
    EXPECT_EQ(translated, r.translated);
  }
  BOOL translated = 2;
  // An identifier with no control gives 0 and a FALSE flag.
  EXPECT_EQ(GetDlgItemInt(dialog, 9999, &translated, TRUE), 0u);
  EXPECT_FALSE(translated);
}

TEST_F(DialogTemplates, CheckRadioButtonChecksOneOfTheRange) {
  Make(Template(WS_POPUP, 0, 0, 100, 60, u"",
                {{u"Probe", u"", 2001, 0, 0, 0, 5, 5},
                 {u"Probe", u"", 2002, 0, 0, 0, 5, 5},
                 {u"Probe", u"", 2003, 0, 0, 0, 5, 5},
                 {u"Probe", u"", 2004, 0, 0, 0, 5, 5},
                 {u"Probe", u"", 2005, 0, 0, 0, 5, 5}}));
  // Drops the WM_SETFONT entries from creation so that only the check messages remain.
  seen.clear();
  ASSERT_TRUE(CheckRadioButton(dialog, 2002, 2004, 2003));
  // Every control from the first identifier to the last, inclusive, gets BM_SETCHECK in identifier
  // order, and only the chosen one is checked. Controls 2001 and 2005 lie outside the range and
  // get nothing.
  EXPECT_EQ(seen, (std::vector<Seen>{{GetDlgItem(dialog, 2002), BM_SETCHECK, BST_UNCHECKED, 0},
                                     {GetDlgItem(dialog, 2003), BM_SETCHECK, BST_CHECKED, 0},
                                     {GetDlgItem(dialog, 2004), BM_SETCHECK, BST_UNCHECKED, 0}}));
}

// Two buttons, an edit that keeps every key, and a child page with a control and a radio
// group: Tab walks them in order (the page's controls after the window holding them).
TEST_F(DialogTemplates, KeysMoveTheFocusAndSendCommands) {
  Make(Template(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, u"",
                {{u"BUTTON", u"開", 1, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 20, 10},
                 {u"BUTTON", u"更新", 1028, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 30, 0, 20, 10},
                 {u"Probe", u"", 1021, WS_VISIBLE | WS_TABSTOP, 0, 20, 50, 10}}));
  // Make already ran with initAnswer TRUE, which put the focus on `open`. FALSE here keeps the
  // page's WM_INITDIALOG from moving it.
  initAnswer = FALSE;  // the page leaves the focus where it is
  // The page is a child dialog of `dialog` and is not stored in the fixture. It is destroyed along
  // with its parent.
  HWND page = CreateDialogIndirectParamW(
      nullptr,
      AsTemplate(Template(WS_CHILD | WS_VISIBLE, 0, 40, 150, 50, u"",
                          {{u"Probe", u"", 2008, WS_VISIBLE | WS_TABSTOP, 0, 0, 20, 10},
                           {u"BUTTON", u"速い", 2002, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 15, 20, 10},
                           {u"BUTTON", u"標準", 2003, WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 25, 20, 10},
                           {u"BUTTON", u"遅い", 2004, WS_VISIBLE | WS_DISABLED | BS_AUTORADIOBUTTON, 0, 35, 20, 10},
                           {u"Probe", u"", 2100, WS_VISIBLE | WS_GROUP | WS_TABSTOP, 30, 15, 20, 10}})),
      dialog, Procedure, 0);
  ASSERT_NE(page, nullptr);
  HWND open = GetDlgItem(dialog, 1), update = GetDlgItem(dialog, 1028), edit = GetDlgItem(dialog, 1021);
  HWND x = GetDlgItem(page, 2008), fast = GetDlgItem(page, 2002), normal = GetDlgItem(page, 2003);
  HWND device = GetDlgItem(page, 2100);
  ASSERT_EQ(GetFocus(), open);

  // Tab order, round, and back with Shift.
  const std::vector<HWND> order{update, edit, x, fast, device, open};
  for (HWND expected : order) {
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), expected);
  }
  // Shift is posted as held down, so Tab from `open` goes backwards and wraps to `device`. The
  // key-up below releases it again for the later steps.
  PostMessageW(open, WM_KEYDOWN, VK_SHIFT, 1);
  Key(VK_TAB);
  EXPECT_EQ(GetFocus(), device);
  PostMessageW(device, WM_KEYUP, VK_SHIFT, 1);
  Pump();

  // Arrows stay within the group and skip what is disabled; an automatic radio button is
  // chosen as the focus reaches it.
  SetFocus(fast);
  // Down from `fast` reaches `normal`. The next Down skips the disabled 2004 and wraps to `fast`,
  // because 2100's WS_GROUP starts a new group.
  Key(VK_DOWN);
  EXPECT_EQ(GetFocus(), normal);
  EXPECT_EQ(SendMessageW(normal, BM_GETCHECK, 0, 0), BST_CHECKED);
  Key(VK_DOWN);
  EXPECT_EQ(GetFocus(), fast);
  Key(VK_UP);
  EXPECT_EQ(GetFocus(), normal);

  // Enter: the default push button, or the focused push button; Escape: IDCANCEL.
  seen.clear();
  SetFocus(x);
  // With x (not a button) focused, Enter clicks the default push button 1028. With `open` focused,
  // Enter clicks `open`. Escape gives IDCANCEL with lParam 0.
  Key(VK_RETURN);
  SetFocus(open);
  Key(VK_RETURN);
  Key(VK_ESCAPE);
  EXPECT_EQ(Commands(), (std::vector<Seen>{{dialog, WM_COMMAND, MAKEWPARAM(1028, BN_CLICKED), reinterpret_cast<LPARAM>(update)},
                                           {dialog, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(open)},
                                           {dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0}}));

  // A control that keeps every key gets them; the others' keys never reach them.
  SetWindowLongPtrW(edit, GWLP_USERDATA, DLGC_WANTALLKEYS);
  SetFocus(edit);
  seen.clear();
  Key(VK_RETURN);
  Key(VK_TAB);
  // DLGC_WANTCHARS does not cover Return, so the dialog still clicks the default button. Of the
  // two posted characters only '7' is logged for x.
  SetWindowLongPtrW(x, GWLP_USERDATA, DLGC_WANTCHARS);
  SetFocus(x);
  Key(VK_RETURN);
  PostMessageW(x, WM_CHAR, u'\r', 1);
  PostMessageW(x, WM_CHAR, u'7', 1);
  Pump();
  EXPECT_EQ(seen, (std::vector<Seen>{{edit, WM_KEYDOWN, VK_RETURN, 0},
                                     {edit, WM_KEYDOWN, VK_TAB, 0},
                                     {dialog, WM_COMMAND, MAKEWPARAM(1028, BN_CLICKED), reinterpret_cast<LPARAM>(update)},
                                     {x, WM_CHAR, u'7', 0}}));
}

TEST_F(DialogTemplates, EnterWithoutDefaultButtonIsIdOk) {
  // Without a BS_DEFPUSHBUTTON, Enter gives IDOK with lParam 0.
  Make(Template(WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, u"", {{u"Probe", u"", 1021, WS_VISIBLE | WS_TABSTOP, 0, 0, 50, 10}}));
  Key(VK_RETURN);
  EXPECT_EQ(Commands(), (std::vector<Seen>{{dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0}}));
}

}  // namespace
