// The tab control, trackbar and command bar as the programs use them: their messages, the
// notifications their parent gets and in which order, pen and key input, and the looks
// that carry meaning (pressed, dimmed, transparent images), on the headless screen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "ce/commandbar.h"
#include "ce/controls.h"
#include "ce/resources.h"
#include "ce/tabcontrol.h"
#include "ce/trackbar.h"
#include "ce/windows.h"
#include "messages/window.h"

namespace {

// Runs during static initialisation, before any test creates a window, so every window is placed
// on the headless screen. CE_SCRIPT is removed from the environment.
const bool headless = (setenv("CE_DISPLAY", "headless", 1), unsetenv("CE_SCRIPT"), true);

// What the parent heard: the message, the code (notification, scroll code or command id),
// the high word of wParam and who sent it.
struct Heard {
  UINT message;
  UINT code;
  // Signed, and filled through a SHORT cast for scroll messages, so a thumb position in the high
  // word keeps its sign.
  int high;
  HWND from;
  // The defaulted comparison lets a whole vector of Heard be checked with one EXPECT_EQ.
  bool operator==(const Heard&) const = default;
};
// Global because Parent is a plain window procedure with nowhere else to keep state. SetUp clears
// both this and refuseTabChange before each test.
std::vector<Heard> heard;
// Parent's answer to TCN_SELCHANGING; TRUE refuses the change.
LRESULT refuseTabChange = FALSE;

LRESULT Parent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      heard.push_back({message, header->code, 0, header->hwndFrom});
      // Only TCN_SELCHANGING uses the answer; every other notification gets 0.
      return header->code == TCN_SELCHANGING ? refuseTabChange : 0;
    }
    case WM_COMMAND:
      heard.push_back({message, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      heard.push_back({message, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam)});
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Dispatches every queued message without waiting for more, so injected pen and key input has been
// handled before the test checks anything.
void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Pen input is given in screen coordinates, while the helpers below take client coordinates of
// `window`.
POINT OnScreen(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return p;
}
void Down(HWND window, int x, int y) {
  ce::messages::PenDown(OnScreen(window, x, y));
  Pump();
}
void Move(HWND window, int x, int y) {
  ce::messages::PenMove(OnScreen(window, x, y));
  Pump();
}
void Up(HWND window, int x, int y) {
  ce::messages::PenUp(OnScreen(window, x, y));
  Pump();
}
void Tap(HWND window, int x, int y) {
  Down(window, x, y);
  Up(window, x, y);
}
// Sends a press and a release, then pumps. The keys go to the window with the focus, which the
// tests set by tapping or with SetFocus.
void Key(UINT key) {
  ce::messages::KeyInput(key, true, 0);
  ce::messages::KeyInput(key, false, 0);
  Pump();
}

// Updates the parent first so that any pending painting of its children is finished before the
// pixel is read through the control's own DC.
COLORREF Pixel(HWND window, int x, int y) {
  UpdateWindow(GetParent(window));
  HDC dc = GetDC(window);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return colour;
}

class Bars : public testing::Test {
 protected:
  // Registered once for the whole suite. The class serves both as the parent and as the tab pages
  // in the page test.
  static void SetUpTestSuite() {
    WNDCLASSW parent{};
    parent.lpfnWndProc = Parent;
    parent.lpszClassName = u"BarsParent";
    ASSERT_NE(RegisterClassW(&parent), 0);
  }
  void SetUp() override {
    // A 240 × 180 popup at the screen origin; the command bar test expects a bar exactly 240 wide.
    parent_ = CreateWindowExW(0, u"BarsParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 180, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(parent_, nullptr);
    Pump();
    // Cleared after the creation pump, so messages sent while the parent was created don't count.
    heard.clear();
    refuseTabChange = FALSE;
  }
  void TearDown() override {
    DestroyWindow(parent_);
    Pump();
  }
  HWND Child(LPCWSTR cls, DWORD style, int x, int y, int w, int h, int id) {
    // The id is passed as the menu handle; it comes back as the low word of WM_COMMAND for the
    // bar's buttons.
    HWND child = CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    EXPECT_NE(child, nullptr);
    Pump();
    return child;
  }
  HWND parent_ = nullptr;
};

// ---- Tab control ----

void InsertTabs(HWND tab, std::initializer_list<const char16_t*> texts) {
  int index = 0;
  for (const char16_t* text : texts) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(text);
    // Each tab is appended, so the insert must return its own index. The ASSERT only leaves this
    // helper, not the calling test.
    ASSERT_EQ(SendMessageW(tab, TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item)), index);
    ++index;
  }
}

RECT TabRect(HWND tab, int index) {
  RECT r{};
  // Fails for an index with no tab, as TCM_GETITEMRECT with 3 shows below.
  EXPECT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)));
  return r;
}

TEST_F(Bars, TabsLineUpAndKeepTheirSelection) {
  HWND tab = Child(WC_TABCONTROLW, TCS_TABS, 2, 2, 200, 150, 2000);
  // An empty tab control has no selection.
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), -1);
  InsertTabs(tab, {u"基本", u"ﾃﾞﾊﾞｲｽ", u"ｼｽﾃﾑ"});
  EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);  // the first tab inserted is selected
  for (int i = 1; i < 3; ++i) {
    // The tabs lie on one row, edge to edge: each starts where the previous one ends, with the
    // same top and bottom and a width above zero.
    const RECT before = TabRect(tab, i - 1), r = TabRect(tab, i);
    EXPECT_EQ(r.left, before.right);
    EXPECT_EQ(r.top, before.top);
    EXPECT_EQ(r.bottom, before.bottom);
    EXPECT_GT(r.right, r.left);
  }
  RECT none;
  EXPECT_FALSE(SendMessageW(tab, TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&none)));

  // Setting the selection tells nobody; an insertion before it keeps it on its tab.
  EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 2, 0), 0);
  EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 7, 0), -1);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<LPWSTR>(u"前");
  EXPECT_EQ(SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
  // Inserting at 0 pushes the selected tab from index 2 to index 3.
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 3);
  char16_t text[8];
  item.pszText = text;
  // Room for two characters plus the terminator.
  item.cchTextMax = 3;
  ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(text), u"ﾃﾞ");  // cut to the buffer, terminated
  Pump();
  EXPECT_TRUE(heard.empty());
}

// The settings dialogs subclass the tab control and switch their pages on its WM_PAINT:
// a tap on a tab must notify the parent, change the selection and then repaint.
WNDPROC tabPrevious = nullptr;
// Children of the tab control placed below the row of tabs; TabHook shows only the one that
// matches the selection.
HWND pages[2];
std::vector<int> selectionAtPaint;
LRESULT TabHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    // The selection read while painting must already be the new one, otherwise the page for the
    // old tab would stay visible.
    const int selected = static_cast<int>(SendMessageW(window, TCM_GETCURSEL, 0, 0));
    selectionAtPaint.push_back(selected);
    ShowWindow(pages[0], selected == 0 ? SW_SHOW : SW_HIDE);
    ShowWindow(pages[1], selected == 1 ? SW_SHOW : SW_HIDE);
  }
  // Every message, WM_PAINT included, then goes on to the control's own procedure.
  return CallWindowProcW(tabPrevious, window, message, wParam, lParam);
}

TEST_F(Bars, PickingATabNotifiesThenRepaintsSoPagesFollow) {
  HWND tab = Child(WC_TABCONTROLW, TCS_TABS | WS_TABSTOP, 2, 2, 200, 150, 2000);
  InsertTabs(tab, {u"基本", u"ﾃﾞﾊﾞｲｽ"});
  const RECT first = TabRect(tab, 0);
  for (int i = 0; i < 2; ++i)
    pages[i] = CreateWindowExW(0, u"BarsParent", u"", WS_CHILD | (i == 0 ? WS_VISIBLE : 0), 4, first.bottom + 1, 150,
                               100, tab, nullptr, nullptr, nullptr);
  // SetWindowLongPtrW returns the previous procedure, which TabHook calls for each message.
  tabPrevious = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(tab, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TabHook)));
  Pump();
  // Creation and the first pump have already painted, so only paints after the tap are counted.
  selectionAtPaint.clear();

  const RECT second = TabRect(tab, 1);
  Tap(tab, (second.left + second.right) / 2, (second.top + second.bottom) / 2);
  // TCN_SELCHANGING comes before TCN_SELCHANGE, and the parent hears nothing else.
  EXPECT_EQ(heard, (std::vector<Heard>{{WM_NOTIFY, TCN_SELCHANGING, 0, tab}, {WM_NOTIFY, TCN_SELCHANGE, 0, tab}}));
  ASSERT_FALSE(selectionAtPaint.empty());
  EXPECT_EQ(selectionAtPaint.back(), 1);
  EXPECT_FALSE(IsWindowVisible(pages[0]));
  EXPECT_TRUE(IsWindowVisible(pages[1]));
  // The tap gives the tab control the focus, which the arrow key below needs.
  EXPECT_EQ(GetFocus(), tab);

  // Tapping the selected tab does nothing; the arrow keys pick the neighbours.
  heard.clear();
  selectionAtPaint.clear();
  Tap(tab, (second.left + second.right) / 2, (second.top + second.bottom) / 2);
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(selectionAtPaint.empty());
  // From the second tab, VK_LEFT selects the first, with the same two notifications and a repaint.
  Key(VK_LEFT);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(heard.size(), 2u);
  ASSERT_FALSE(selectionAtPaint.empty());
  EXPECT_EQ(selectionAtPaint.back(), 0);
  EXPECT_TRUE(IsWindowVisible(pages[0]));
  EXPECT_FALSE(IsWindowVisible(pages[1]));
}

TEST_F(Bars, ParentCanRefuseATabChange) {
  HWND tab = Child(WC_TABCONTROLW, TCS_TABS, 2, 2, 200, 150, 2000);
  InsertTabs(tab, {u"一", u"二"});
  refuseTabChange = TRUE;
  const RECT second = TabRect(tab, 1);
  // A tap just inside the tab's top-left corner. After the refusal, TCN_SELCHANGE never follows
  // and the selection stays on 0.
  Tap(tab, second.left + 3, second.top + 3);
  EXPECT_EQ(heard, (std::vector<Heard>{{WM_NOTIFY, TCN_SELCHANGING, 0, tab}}));
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
}

// ---- Trackbar ----

TEST_F(Bars, TrackbarClampsPositionsToItsRange) {
  HWND track = Child(TRACKBAR_CLASSW, TBS_VERT | TBS_NOTICKS, 10, 10, 20, 80, 2010);
  // Before TBM_SETRANGE the range is 0..100.
  EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMAX, 0, 0), 100);
  // The minimum is packed as a 16-bit low word; -20 reads back as -20, so that word is taken as
  // signed.
  SendMessageW(track, TBM_SETRANGE, FALSE, MAKELONG(static_cast<WORD>(-20), 20));
  EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMIN, 0, 0), -20);
  EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMAX, 0, 0), 20);
  struct Case {
    LPARAM set;
    LRESULT got;
  };
  // Positions outside the range clamp: 30 becomes 20 and -21 becomes -20.
  for (const Case& c : {Case{7, 7}, Case{-20, -20}, Case{30, 20}, Case{-21, -20}, Case{0, 0}}) {
    SendMessageW(track, TBM_SETPOS, TRUE, c.set);
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), c.got) << c.set;
  }
  SendMessageW(track, TBM_SETPOS, TRUE, 15);
  // The thumb at 15 is pulled down to the new maximum of 10.
  SendMessageW(track, TBM_SETRANGEMAX, TRUE, 10);  // a narrower range pulls the thumb in
  EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 10);
  Pump();
  EXPECT_TRUE(heard.empty());  // set from outside: no notification
}

// The compact player's hooks read the position on WM_MOUSEMOVE and WM_LBUTTONUP before the
// trackbar acts; the position after the last move must be the one the drag ends with.
WNDPROC trackPrevious = nullptr;
std::vector<LRESULT> positionsAtLift;
LRESULT TrackHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Records the position as it stands before the trackbar handles the lift.
  if (message == WM_LBUTTONUP) positionsAtLift.push_back(SendMessageW(window, TBM_GETPOS, 0, 0));
  return CallWindowProcW(trackPrevious, window, message, wParam, lParam);
}

TEST_F(Bars, DraggingTheThumbTracksAndEnds) {
  HWND track = Child(TRACKBAR_CLASSW, TBS_VERT, 10, 10, 20, 100, 1019);
  SendMessageW(track, TBM_SETRANGE, FALSE, MAKELONG(0, 127));
  trackPrevious =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(track, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TrackHook)));
  positionsAtLift.clear();
  RECT thumb;
  SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // The pen starts at the centre of the thumb, so the press grabs the thumb instead of paging.
  const int x = (thumb.left + thumb.right) / 2, y = (thumb.top + thumb.bottom) / 2;
  Down(track, x, y);
  EXPECT_EQ(GetFocus(), track);
  Move(track, x + 30, 500);  // past the end, and off the control: the capture keeps it
  // On this vertical bar, downwards means towards the maximum, so a drag far below the control
  // clamps at 127.
  EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 127);
  Up(track, x, y);  // the lift does not move the thumb
  EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 127);
  // The hook saw 127 before the trackbar handled the lift, so the final position comes from the
  // last move.
  EXPECT_EQ(positionsAtLift, std::vector<LRESULT>{127});
  // Tracking and the final thumb position carry the position in the high word; the closing
  // TB_ENDTRACK carries 0.
  EXPECT_EQ(heard, (std::vector<Heard>{{WM_VSCROLL, TB_THUMBTRACK, 127, track},
                                       {WM_VSCROLL, TB_THUMBPOSITION, 127, track},
                                       {WM_VSCROLL, TB_ENDTRACK, 0, track}}));
  // The lift releases the capture taken at the press.
  EXPECT_EQ(GetCapture(), nullptr);

  // A horizontal one reports with WM_HSCROLL; a drag to the middle lands in the middle.
  heard.clear();
  HWND across = Child(TRACKBAR_CLASSW, TBS_HORZ, 10, 120, 107, 20, 7);
  SendMessageW(across, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  RECT client;
  GetClientRect(across, &client);
  Down(across, (thumb.left + thumb.right) / 2, 10);  // grabbed at its centre
  // Because the thumb was grabbed at its centre, its centre follows the pen to the middle of the
  // client area. That lands within 2 of 50 in the default range of 0..100.
  Move(across, client.right / 2, 10);
  Up(across, client.right / 2, 10);
  EXPECT_NEAR(static_cast<double>(SendMessageW(across, TBM_GETPOS, 0, 0)), 50, 2);
  // The same three notifications as in the vertical drag.
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].message, static_cast<UINT>(WM_HSCROLL));
}

TEST_F(Bars, TappingTheChannelPagesTowardsTheTap) {
  HWND track = Child(TRACKBAR_CLASSW, TBS_VERT, 10, 10, 20, 100, 3);
  RECT client;
  GetClientRect(track, &client);
  Tap(track, client.right / 2, client.bottom - 4);  // below the thumb at 0
  EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 20);  // one page: a fifth of 0..100
  // At 20 the thumb is still above the tap, so the second tap pages down again, to 40.
  Tap(track, client.right / 2, client.bottom - 4);
  EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 40);
  // Each page comes with its code and a high word of 0, followed by TB_ENDTRACK.
  EXPECT_EQ(heard, (std::vector<Heard>{{WM_VSCROLL, TB_PAGEDOWN, 0, track},
                                       {WM_VSCROLL, TB_ENDTRACK, 0, track},
                                       {WM_VSCROLL, TB_PAGEDOWN, 0, track},
                                       {WM_VSCROLL, TB_ENDTRACK, 0, track}}));
}

TEST_F(Bars, KeysStepPageAndJump) {
  HWND track = Child(TRACKBAR_CLASSW, TBS_VERT, 10, 10, 20, 100, 3);
  // Over 0..127 a line moves 1 and a page moves 25, as 2 → 27 shows. Paging up from 1 clamps at 0,
  // and VK_END and VK_HOME jump to the ends.
  SendMessageW(track, TBM_SETRANGE, FALSE, MAKELONG(0, 127));
  SetFocus(track);
  struct Case {
    UINT key;
    UINT code;
    LRESULT pos;
  };
  const Case cases[] = {
      {VK_DOWN, TB_LINEDOWN, 1},  {VK_RIGHT, TB_LINEDOWN, 2}, {VK_NEXT, TB_PAGEDOWN, 27}, {VK_UP, TB_LINEUP, 26},
      {VK_PRIOR, TB_PAGEUP, 1},   {VK_PRIOR, TB_PAGEUP, 0},   {VK_LEFT, TB_LINEUP, 0},    {VK_END, TB_BOTTOM, 127},
      {VK_DOWN, TB_LINEDOWN, 127}, {VK_HOME, TB_TOP, 0},
  };
  for (const Case& c : cases) {
    heard.clear();
    Key(c.key);
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), c.pos) << c.key;
    // A key that cannot move the thumb, such as VK_LEFT at 0 or VK_DOWN at 127, still sends its
    // code and TB_ENDTRACK.
    EXPECT_EQ(heard, (std::vector<Heard>{{WM_VSCROLL, c.code, 0, track}, {WM_VSCROLL, TB_ENDTRACK, 0, track}}))
        << c.key;
  }
}

TEST_F(Bars, DisabledTrackbarIsDimmedAndInert) {
  HWND track = Child(TRACKBAR_CLASSW, TBS_VERT, 10, 10, 20, 100, 3);
  RECT thumb;
  SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // The top-left pixel of the thumb, compared before and after disabling.
  const COLORREF lit = Pixel(track, thumb.left, thumb.top);
  EnableWindow(track, FALSE);
  Pump();
  const COLORREF dimmed = Pixel(track, thumb.left, thumb.top);
  EXPECT_NE(lit, dimmed);
  EXPECT_EQ(dimmed, RGB(128, 128, 128));  // a flat grey outline
  // A drag on the thumb of the disabled control moves nothing and notifies no one.
  Down(track, thumb.left + 2, thumb.top + 2);
  Move(track, thumb.left + 2, 90);
  Up(track, thumb.left + 2, 90);
  EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 0);
  EXPECT_TRUE(heard.empty());
}

// ---- Command bar ----

// A 24-bit device-independent bitmap registered as resource `id`: a strip of `count` images
// of 4 × 4 pixels on a grey ground, image i a red square of 2 × 2 at its centre.
constexpr COLORREF kGround = RGB(192, 192, 192), kRed = RGB(255, 0, 0);
void RegisterStrip(WORD id, int count) {
  // Each pixel takes 3 bytes, and a row is rounded up to a multiple of 4 bytes; a 5-pixel row of
  // 15 bytes would take 16. The strips used here, 4 and 28 pixels wide, need no padding.
  const int width = 4 * count, height = 4, stride = (width * 3 + 3) & ~3;
  // Static, so the bytes passed to RegisterResources stay alive for the rest of the run.
  static std::vector<std::vector<BYTE>> keep;
  std::vector<BYTE> dib(40 + static_cast<size_t>(stride) * height, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) dib[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  // A 40-byte header: its size, the width, a positive height meaning rows stored bottom up, 1
  // plane at offset 12 and 24 bits per pixel at offset 14. The remaining fields stay zero, which
  // means uncompressed.
  put32(0, 40);
  put32(4, static_cast<uint32_t>(width));
  put32(8, static_cast<uint32_t>(height));
  dib[12] = 1;
  dib[14] = 24;
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x) {
      const int y = height - 1 - row;  // rows are stored bottom up
      // Columns 1 and 2 of each 4-pixel image, on rows 1 and 2 counted from the top.
      const bool red = (x % 4 == 1 || x % 4 == 2) && (y == 1 || y == 2);
      const COLORREF c = red ? kRed : kGround;
      BYTE* p = &dib[40 + static_cast<size_t>(row) * stride + x * 3];
      // A 24-bit DIB stores each pixel as blue, green, red.
      p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
    }
  keep.push_back(std::move(dib));
  static std::vector<ce::ResourceEntry> entries;
  // The reserve keeps earlier entries at fixed addresses as long as no more than 16 are added over
  // the run.
  entries.reserve(16);
  entries.push_back({2, id, keep.back().data(), static_cast<DWORD>(keep.back().size())});
  ASSERT_TRUE(ce::RegisterResources(&entries.back(), 1));
}

// The editor's bar: seven images, eight entries with a separator, "Append" disabled.
HWND EditorBar(HWND parent) {
  RegisterStrip(103, 7);
  HWND bar = CommandBar_Create(nullptr, parent, 1);
  // Seven 4 × 4 images from resource 103; the result is 0, the index of the first image.
  EXPECT_EQ(CommandBar_AddBitmap(bar, nullptr, 103, 7, 4, 4), 0);
  // Index 3 is the separator. Index 4 (id 1004) has state 0 and is therefore disabled.
  const TBBUTTON buttons[] = {
      {0, 1001, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0}, {1, 1002, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
      {2, 1003, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0}, {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, 0, 0},
      {3, 1004, 0, TBSTYLE_BUTTON, 0, 0},               {4, 1005, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
      {5, 1006, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0}, {6, 1007, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
  };
  EXPECT_TRUE(SendMessageW(bar, TB_ADDBUTTONSW, 8, reinterpret_cast<LPARAM>(buttons)));
  Pump();
  return bar;
}

RECT ButtonRect(HWND bar, int index) {
  RECT r{};
  EXPECT_TRUE(SendMessageW(bar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)));
  return r;
}
POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
void TapButton(HWND bar, int index) {
  const POINT c = Centre(ButtonRect(bar, index));
  Tap(bar, c.x, c.y);
}

TEST_F(Bars, CommandBarSpansTheTopAndClicksEnabledButtons) {
  HWND bar = EditorBar(parent_);
  RECT rect;
  // The bar sits at the parent's top-left corner and spans its full 240-pixel width;
  // CommandBar_Height gives the bar's own height.
  GetWindowRect(bar, &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 240);
  EXPECT_EQ(CommandBar_Height(bar), rect.bottom - rect.top);
  EXPECT_GT(CommandBar_Height(bar), 4);
  EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 8);
  EXPECT_EQ(ButtonRect(bar, 4).left, ButtonRect(bar, 3).right);  // the separator takes room

  TapButton(bar, 0);
  TapButton(bar, 7);
  TapButton(bar, 4);  // disabled: inert
  TapButton(bar, 3);  // the separator
  // Only the enabled buttons clicked, each sending its id with BN_CLICKED and the bar as sender.
  EXPECT_EQ(heard, (std::vector<Heard>{{WM_COMMAND, 1001, BN_CLICKED, bar}, {WM_COMMAND, 1007, BN_CLICKED, bar}}));

  heard.clear();
  EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONENABLED, 1004, 0));
  // TB_ENABLEBUTTON and TB_ISBUTTONENABLED take the command id, not the button index.
  EXPECT_TRUE(SendMessageW(bar, TB_ENABLEBUTTON, 1004, TRUE));
  EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONENABLED, 1004, 0));
  TapButton(bar, 4);
  EXPECT_EQ(heard, (std::vector<Heard>{{WM_COMMAND, 1004, BN_CLICKED, bar}}));

  // A press slid off the button before the lift clicks nothing.
  heard.clear();
  const POINT c = Centre(ButtonRect(bar, 0));
  Down(bar, c.x, c.y);
  // The pen slides to x 200, off button 0, while still down.
  Move(bar, 200, c.y);
  Up(bar, 200, c.y);
  EXPECT_TRUE(heard.empty());

  EXPECT_FALSE(SendMessageW(bar, TB_ENABLEBUTTON, 4242, TRUE));
  // An unknown id fails to enable, and its state reads -1.
  EXPECT_EQ(SendMessageW(bar, TB_GETSTATE, 4242, 0), -1);
  EXPECT_EQ(CommandBar_AddBitmap(bar, nullptr, 999, 1, 16, 16), -1);  // no such bitmap
  EXPECT_EQ(CommandBar_Height(parent_), 0);                          // not a bar
}

TEST_F(Bars, CommandBarLooks) {
  HWND bar = EditorBar(parent_);
  // Image 0 on button 0: red where the strip is red, the bar's face where it was the ground.
  const RECT r0 = ButtonRect(bar, 0);
  // The top-left corner of the 4 × 4 image centred in button 0; one pixel in from there is inside
  // the red square.
  const POINT at0{r0.left + (r0.right - r0.left - 4) / 2, r0.top + (r0.bottom - r0.top - 4) / 2};
  EXPECT_EQ(Pixel(bar, at0.x + 1, at0.y + 1), kRed);
  // The image's corner was ground grey in the strip but shows in the button's own face colour, the
  // same as the button's corner pixel, so the ground is drawn transparent.
  const COLORREF face = Pixel(bar, at0.x, at0.y);
  EXPECT_NE(face, kGround);
  EXPECT_EQ(face, Pixel(bar, r0.left + 1, r0.top + 1));

  // Disabled button 4: its red is greyed.
  const RECT r4 = ButtonRect(bar, 4);
  // The same spot in disabled button 4 has equal red, green and blue, so the red shows as a grey.
  const COLORREF grey = Pixel(bar, r4.left + (r4.right - r4.left - 4) / 2 + 1, r4.top + (r4.bottom - r4.top - 4) / 2 + 1);
  EXPECT_EQ(GetRValue(grey), GetGValue(grey));
  EXPECT_EQ(GetGValue(grey), GetBValue(grey));

  // Pressed while the pen is down (its edge darkens), and checked after TB_CHECKBUTTON.
  const COLORREF edge = Pixel(bar, r0.left, r0.top);
  const POINT c = Centre(r0);
  Down(bar, c.x, c.y);
  // While the pen is down, button 0's edge pixel changes; after the lift it goes back.
  const COLORREF pressedEdge = Pixel(bar, r0.left, r0.top);
  EXPECT_NE(pressedEdge, edge);
  Up(bar, c.x, c.y);
  EXPECT_EQ(Pixel(bar, r0.left, r0.top), edge);
  EXPECT_TRUE(SendMessageW(bar, TB_CHECKBUTTON, 1001, TRUE));
  EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONCHECKED, 1001, 0));
  Pump();
  // A checked button shows the same edge colour as a pressed one.
  EXPECT_EQ(Pixel(bar, r0.left, r0.top), pressedEdge);
}

TEST_F(Bars, CheckStyleButtonsToggleOnClick) {
  RegisterStrip(111, 1);
  HWND bar = CommandBar_Create(nullptr, parent_, 2);
  ASSERT_EQ(CommandBar_AddBitmap(bar, nullptr, 111, 1, 0, 0), 0);  // 0: the default size
  // A TBSTYLE_CHECK button flips its checked state on each click and still sends one WM_COMMAND
  // per click, two in all.
  const TBBUTTON check{0, 1003, TBSTATE_ENABLED, TBSTYLE_CHECK, 0, 0};
  ASSERT_TRUE(CommandBar_AddButtons(bar, 1, &check));
  Pump();
  TapButton(bar, 0);
  EXPECT_TRUE(SendMessageW(bar, TB_ISBUTTONCHECKED, 1003, 0));
  TapButton(bar, 0);
  EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONCHECKED, 1003, 0));
  EXPECT_EQ(heard.size(), 2u);
  // Hiding the bar succeeds, and afterwards it reports itself as not visible.
  EXPECT_TRUE(CommandBar_Show(bar, FALSE));
  EXPECT_FALSE(CommandBar_IsVisible(bar));
}

}  // namespace
