// The list view in report view and the image lists it draws from: items and sub-items as
// the file browser fills and reads them, sorting by callback, selection and its
// notifications, pen and keys, scrolling, and the pixels of the selection and of masked
// pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "commctrl_harness.h"
#include "controls/look.h"
#include "messages/window.h"

namespace {

using harness::Parent;
namespace look = ce::controls::look;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr DWORD kBrowserStyle = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER;

// Asserts that the control reports the index it was asked for, so columns must go in as 0, 1, 2
// and so on. A failed ASSERT here ends only this helper, not the calling test.
void AddColumn(HWND list, const char16_t* text, int width, int index) {
  LVCOLUMNW column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  column.pszText = const_cast<LPWSTR>(text);
  column.iSubItem = index;
  ASSERT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column)), index);
}

// Inserts at `index`; an image below 0 is left out of the mask.
int AddItem(HWND list, int index, const char16_t* text, LPARAM param = 0, int image = -1) {
  LVITEMW item{};
  // With an image below 0, LVIF_IMAGE is not set and iImage is ignored, so an item added this way
  // reads back image 0.
  item.mask = LVIF_TEXT | LVIF_PARAM | (image >= 0 ? LVIF_IMAGE : 0);
  item.iItem = index;
  item.pszText = const_cast<LPWSTR>(text);
  item.lParam = param;
  item.iImage = image;
  // Returns the index the control gave the item, which can differ from `index`: 99 in a list of
  // three comes back as 3.
  return static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

// LVM_SETITEMTEXTW takes the item's index in wParam and uses only iSubItem and pszText from the
// structure.
void SetSubItem(HWND list, int index, int sub, const char16_t* text) {
  LVITEMW item{};
  item.iSubItem = sub;
  item.pszText = const_cast<LPWSTR>(text);
  ASSERT_TRUE(SendMessageW(list, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&item)));
}

// One LVM_GETITEMW answer: `ok` is the message's result, and the other fields are what it left in
// the structure and the buffer.
struct Read {
  BOOL ok;
  std::u16string text;
  int image;
  LPARAM param;
  UINT state;
};
// The buffer starts as "untouched", so a read that writes no text shows that word. `capacity` may
// be lowered to test cutting, but it must stay at or below 64, the buffer's size.
Read ReadItem(HWND list, int index, int sub = 0, int capacity = 64) {
  char16_t buffer[64] = u"untouched";
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
  item.iItem = index;
  item.iSubItem = sub;
  item.pszText = buffer;
  item.cchTextMax = capacity;
  // Only the selected and focused bits are asked for, so `state` holds nothing else.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  const BOOL ok = static_cast<BOOL>(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  // The u16string is built from the buffer up to its first null character.
  return {ok, buffer, item.iImage, item.lParam, item.state};
}

std::vector<LPARAM> Params(HWND list) {
  std::vector<LPARAM> params;
  // The item count is asked for again on every pass, and each parameter is read in display order.
  for (int i = 0; i < SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++i) params.push_back(ReadItem(list, i).param);
  return params;
}

void SetState(HWND list, int index, UINT state, UINT mask) {
  LVITEMW item{};
  item.state = state;
  item.stateMask = mask;
  SendMessageW(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
}

RECT ItemRect(HWND list, int index, int part) {
  // LVM_GETITEMRECT reads which part to measure (an LVIR_ value) from `left` on the way in. EXPECT
  // rather than ASSERT lets the test go on with whatever rectangle came back.
  RECT rect{part, 0, 0, 0};
  EXPECT_TRUE(SendMessageW(list, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect)));
  return rect;
}
// Integer midpoint, for example {0, 0, 120, 16} gives (60, 8).
POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
int Top(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)); }
// A search from -1 starts at the first item; the answer is -1 when nothing is selected.
int Selected(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED)); }

// What an LVN_ITEMCHANGED told.
struct Change {
  int item;
  UINT newState, oldState, changed;
  LPARAM param;
  bool operator==(const Change&) const = default;
};

class ListViewTest : public testing::Test {
 protected:
  void SetUp() override {
    // A 200 × 120 child with the parent's identifier 7, which the parent's procedure checks on
    // every notification.
    list = parent.Make(WC_LISTVIEWW, kBrowserStyle, 200, 120);
    ASSERT_NE(list, nullptr);
    // Keeps LVN_ITEMCHANGED as a Change, and the item named by NM_CLICK or NM_DBLCLK in `taps`.
    // Every code, these included, is still appended to parent.codes before this runs.
    parent.onNotify = [this](NMHDR& header) -> LRESULT {
      if (header.code == LVN_ITEMCHANGED) {
        const auto& n = reinterpret_cast<NMLISTVIEW&>(header);
        changes.push_back({n.iItem, n.uNewState, n.uOldState, n.uChanged, n.lParam});
      }
      if (header.code == NM_CLICK || header.code == NM_DBLCLK) taps.push_back(reinterpret_cast<NMITEMACTIVATE&>(header).iItem);
      return 0;
    };
  }
  // Items a, b, c ... with parameters 10, 11, 12 ...
  void Fill(int count) {
    for (int i = 0; i < count; ++i) {
      // Names wrap after 26, so item 26 is called "a" again.
      const std::u16string name(1, static_cast<char16_t>(u'a' + i % 26));
      AddItem(list, i, name.c_str(), 10 + i);
    }
  }

  // The parent window is the control's owner, and its destructor destroys the window together with
  // its children, so `list` needs no cleanup of its own.
  Parent parent;
  HWND list = nullptr;
  std::vector<Change> changes;
  std::vector<int> taps;
};

TEST_F(ListViewTest, ItemsAndSubItemsReadBackAsTheFileBrowserFillsThem) {
  AddColumn(list, u"名前", 150, 0);
  AddColumn(list, u"ｻｲｽﾞ", 50, 1);
  // Each item goes in at the top; a file's size is set on the new item 0.
  EXPECT_EQ(AddItem(list, 0, u"b.mid", 0x20000 | 0x6200, 2), 0);
  // Item 0 is b.mid at this point; two later insertions at 0 push it down to index 2, where its
  // sub-item is read back.
  SetSubItem(list, 0, 1, u"1234");
  EXPECT_EQ(AddItem(list, 0, u"曲", 0x10000, 1), 0);
  EXPECT_EQ(AddItem(list, 0, u"上へ"), 0);
  EXPECT_EQ(AddItem(list, 99, u"last", 5, 3), 3);  // beyond the end: appended

  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
  const Read up = ReadItem(list, 0);
  EXPECT_TRUE(up.ok);
  EXPECT_EQ(up.text, u"上へ");
  EXPECT_EQ(up.image, 0);  // no image index given: the first picture
  EXPECT_EQ(ReadItem(list, 1).image, 1);
  // 0x20000 | 0x6200 is 0x26200, the parameter b.mid was given.
  EXPECT_EQ(ReadItem(list, 2).param, 0x26200);
  EXPECT_EQ(ReadItem(list, 2, 1).text, u"1234");
  // An item whose sub-item was never set reads back as an empty text.
  EXPECT_EQ(ReadItem(list, 1, 1).text, u"");
  EXPECT_EQ(ReadItem(list, 2, 0, 3).text, u"b.");  // cut to the buffer with its terminator
  // Index 4 equals the count of four items, so it is outside the list, just as -1 is below it.
  EXPECT_FALSE(ReadItem(list, 4).ok);
  EXPECT_FALSE(ReadItem(list, -1).ok);

  // Deleting 曲 at index 1 moves b.mid up from 2 to 1.
  EXPECT_TRUE(SendMessageW(list, LVM_DELETEITEM, 1, 0));
  EXPECT_EQ(ReadItem(list, 1).text, u"b.mid");
  EXPECT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(Selected(list), -1);
}

// The file browser's comparison: kind, then the first and second character bytes.
int CompareKeys(LPARAM a, LPARAM b, LPARAM direction) {
  for (int shift : {16, 8, 0}) {
    const int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
    if (x != y) return (x < y ? -1 : 1) * static_cast<int>(direction);
  }
  return 0;
}
// Answers -1, 0 or 1 at random, whatever the two items are.
int Contradicting(LPARAM, LPARAM, LPARAM) { return std::rand() % 3 - 1; }

TEST_F(ListViewTest, SortOrdersByTheCallbackWithItsParameter) {
  const std::vector<LPARAM> keys = {0x30000 | 'b' << 8, 0x20000 | 'a' << 8 | 'b', 0x10000 | 'z' << 8,
                                    0x20000 | 'b' << 8, 0x10000 | 'a' << 8};
  // Each key goes in at index 0, so before sorting the list holds them in reverse.
  for (LPARAM key : keys) AddItem(list, 0, u"x", key);
  // The wParam (1 here) reaches the callback as its third argument, `direction`.
  EXPECT_TRUE(SendMessageW(list, LVM_SORTITEMS, 1, reinterpret_cast<LPARAM>(CompareKeys)));
  EXPECT_EQ(Params(list), (std::vector<LPARAM>{0x16100, 0x17A00, 0x26162, 0x26200, 0x36200}));
  EXPECT_TRUE(SendMessageW(list, LVM_SORTITEMS, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(CompareKeys)));
  EXPECT_EQ(Params(list), (std::vector<LPARAM>{0x36200, 0x26200, 0x26162, 0x17A00, 0x16100}));
  // A sort without a callback is refused.
  EXPECT_FALSE(SendMessageW(list, LVM_SORTITEMS, 0, 0));

  // A callback whose answers contradict each other leaves every item in place somewhere.
  Fill(200);
  // Fill inserts at indexes 0 to 199, which pushes the five sorted items to the end and makes 205
  // items in all.
  std::vector<LPARAM> before = Params(list);
  EXPECT_TRUE(SendMessageW(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(Contradicting)));
  std::vector<LPARAM> after = Params(list);
  // Sorting both copies compares them as multisets, so any item lost or doubled by the sort shows
  // up as a difference.
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(before, after);
}

TEST_F(ListViewTest, EachStateChangeIsNotifiedAndOneItemIsSelected) {
  Fill(3);
  SetState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // In this single-selection list, selecting item 2 takes the selection off item 1 but leaves its
  // focus, which gives the second notification.
  SetState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
  SetState(list, 2, LVIS_SELECTED, LVIS_SELECTED);  // no change, no notification
  const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
  // Item 1 gains both bits, then keeps only the focus; item 2 gains the selection. Each change
  // carries the item's parameter, 10 plus its index.
  EXPECT_EQ(changes, (std::vector<Change>{{1, both, 0, LVIF_STATE, 11},
                                          {1, LVIS_FOCUSED, both, LVIF_STATE, 11},
                                          {2, LVIS_SELECTED, 0, LVIF_STATE, 12}}));
  EXPECT_EQ(Selected(list), 2);
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, -1, LVNI_FOCUSED), 1);
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, 2, LVNI_SELECTED), -1);  // searches after the start
  // LVNI_ALL from 0 returns the item after it, whatever its state.
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, 0, LVNI_ALL), 1);
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  // The lParam of LVM_GETITEMSTATE is the mask of bits to return.
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_FOCUSED | LVIS_SELECTED), LVIS_FOCUSED);
  EXPECT_EQ(ReadItem(list, 2).state, static_cast<UINT>(LVIS_SELECTED));

  // A parent that empties the list while it hears of a change.
  parent.onNotify = [this](NMHDR&) -> LRESULT {
    // Empties the list from inside the control's own LVN_ITEMCHANGED. The test only needs the
    // control to come through this and be left empty.
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    return 0;
  };
  SetState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListViewTest, PenPicksAnItemAndReportsTapsAndDoubleTaps) {
  AddColumn(list, u"名前", 120, 0);
  Fill(3);
  SetFocus(list);
  // Throws away the codes from creation and focusing, so that only the tap's codes are compared.
  parent.Take();
  harness::Tap(list, Centre(ItemRect(list, 2, LVIR_LABEL)));
  EXPECT_EQ(parent.Take(), (std::vector<UINT>{LVN_ITEMCHANGED, NM_CLICK}));
  EXPECT_EQ(changes.back(), (Change{2, LVIS_SELECTED | LVIS_FOCUSED, 0, LVIF_STATE, 12}));

  // Item 2 is already selected and focused, so no LVN_ITEMCHANGED comes. Tap's click and the
  // double click give NM_CLICK then NM_DBLCLK, which makes `taps` 2, 2, 2 with the first tap.
  harness::DoubleTap(list, Centre(ItemRect(list, 2, LVIR_BOUNDS)));
  EXPECT_EQ(parent.Take(), (std::vector<UINT>{NM_CLICK, NM_DBLCLK}));
  EXPECT_EQ(taps, (std::vector<int>{2, 2, 2}));

  // Below the last row: the selection goes, the tap names no item.
  const RECT last = ItemRect(list, 2, LVIR_BOUNDS);
  // Five pixels below the last row's bounds lies the empty part of the report.
  harness::Tap(list, {last.left + 5, last.bottom + 5});
  EXPECT_EQ(parent.Take(), (std::vector<UINT>{LVN_ITEMCHANGED, NM_CLICK}));
  EXPECT_EQ(Selected(list), -1);
  EXPECT_EQ(taps.back(), -1);

  // Two taps through the screen's input arrive as a double tap.
  POINT screen = Centre(ItemRect(list, 1, LVIR_LABEL));
  // The screen's pen input takes screen coordinates, unlike Tap, which sends client coordinates
  // straight to the control.
  ClientToScreen(list, &screen);
  for (int i = 0; i < 2; ++i) {
    ce::messages::PenDown(screen);
    ce::messages::PenUp(screen);
  }
  // Dispatches whatever the pen events left in the message queue before the codes are read.
  harness::Pump();
  std::vector<UINT> codes = parent.Take();
  // Focus notifications depend on the input path, so they are dropped before the comparison.
  std::erase_if(codes, [](UINT code) { return code == NM_SETFOCUS || code == NM_KILLFOCUS; });
  // Item 2 gives up the focus, item 1 takes it with the selection.
  EXPECT_EQ(codes, (std::vector<UINT>{LVN_ITEMCHANGED, LVN_ITEMCHANGED, NM_CLICK, NM_DBLCLK}));
  EXPECT_EQ(taps.back(), 1);
  EXPECT_EQ(Selected(list), 1);
}

TEST_F(ListViewTest, KeysMoveTheSelectionAndScrollItIntoView) {
  AddColumn(list, u"名前", 120, 0);
  AddColumn(list, u"ｻｲｽﾞ", 40, 1);
  Fill(40);
  SetFocus(list);
  // Rows that fully fit on the page. The two asserts ensure the 40 rows need scrolling and that
  // paging moves by more than one.
  const int page = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_GT(page, 2);
  ASSERT_LT(page, 40);
  RECT client;
  GetClientRect(list, &client);

  // End selects 39 and scrolls until it is the bottom row: with a page of 5 the top index becomes
  // 35.
  harness::Key(list, VK_END);
  EXPECT_EQ(Selected(list), 39);
  EXPECT_EQ(Top(list), 40 - page);
  EXPECT_LE(ItemRect(list, 39, LVIR_BOUNDS).bottom, client.bottom);
  harness::Key(list, VK_HOME);
  EXPECT_EQ(Selected(list), 0);
  EXPECT_EQ(Top(list), 0);
  // Two steps down and one up from 0 leave the selection on 1.
  harness::Key(list, VK_DOWN);
  harness::Key(list, VK_DOWN);
  harness::Key(list, VK_UP);
  EXPECT_EQ(Selected(list), 1);
  // From 1 with rows 0 to page−1 shown, Page Down selects item `page` and scrolls by one row. With
  // a page of 5 this selects 5 and leaves rows 1 to 5 shown.
  harness::Key(list, VK_NEXT);
  EXPECT_EQ(Selected(list), page);
  EXPECT_EQ(Top(list), 1);
  // One LVN_KEYDOWN for each of the six keys sent so far: End, Home, Down, Down, Up and Next.
  EXPECT_EQ(std::count(parent.codes.begin(), parent.codes.end(), LVN_KEYDOWN), 6);

  // Item 30 lies below the page that starts at 1, so the list scrolls until 30 is the bottom row:
  // with a page of 5 the top index becomes 26.
  EXPECT_TRUE(SendMessageW(list, LVM_ENSUREVISIBLE, 30, FALSE));
  EXPECT_EQ(Top(list), 31 - page);
  // The vertical bar's lower arrow scrolls one row.
  harness::Tap(list, {client.right - 4, client.bottom - 4});
  EXPECT_EQ(Top(list), 32 - page);
  EXPECT_EQ(Selected(list), page);  // scrolling leaves the selection alone
}

TEST_F(ListViewTest, SelectionAndMaskedPicturesShowInTheFirstColumn) {
  // A 16 × 16 list with a mask and room for one picture at first.
  HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK | ILC_COLORDDB, 1, 0);
  HICON icon = harness::TestIcon(16);
  // Index -1 appends, so the picture is 0. The icon is destroyed right away, so the pictures drawn
  // later come from the list itself.
  ASSERT_EQ(ImageList_ReplaceIcon(images, -1, icon), 0);
  DestroyIcon(icon);
  // LVM_SETIMAGELIST returns the list it replaces, and there was none.
  EXPECT_EQ(SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images)), 0);
  AddColumn(list, u"名前", 120, 0);
  AddItem(list, 0, u"選んだ", 0, 0);
  AddItem(list, 1, u"ほか", 0, 0);
  SetState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SetFocus(list);

  const RECT label = ItemRect(list, 0, LVIR_LABEL);
  // One pixel inside the label's left edge at mid-height, inside the selected row's highlight.
  const POINT inLabel{label.left + 1, (label.top + label.bottom) / 2};
  EXPECT_EQ(harness::Pixel(list, inLabel.x, inLabel.y), look::kSelection);
  for (int row : {0, 1}) {
    const RECT icon16 = ItemRect(list, row, LVIR_ICON);
    // The 16-pixel picture is centred in the icon rectangle: a rectangle 18 high puts its top 1
    // pixel below the rectangle's top.
    const int y = icon16.top + (icon16.bottom - icon16.top - 16) / 2;
    EXPECT_EQ(harness::Pixel(list, icon16.left + 8, y + 8), kRed) << row;
    EXPECT_EQ(harness::Pixel(list, icon16.left + 1, y + 1), look::kWindow) << row;  // transparent
  }

  SetFocus(parent.window);  // shown always, but pale without the focus
  EXPECT_EQ(harness::Pixel(list, inLabel.x, inLabel.y), look::kInactiveSelection);
  // Without LVS_SHOWSELALWAYS, an unfocused list shows no highlight. InvalidateRect makes it
  // repaint, and Pixel pumps that paint before reading.
  SetWindowLongW(list, GWL_STYLE, GetWindowLongW(list, GWL_STYLE) & ~LVS_SHOWSELALWAYS);
  InvalidateRect(list, nullptr, FALSE);
  EXPECT_EQ(harness::Pixel(list, inLabel.x, inLabel.y), look::kWindow);
}

TEST(ImageLists, IconsGoInByIndexAndStaleListsAreRefused) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLORDDB, 2, 0);
  ASSERT_NE(list, nullptr);
  HICON small = harness::TestIcon(16);
  HICON large = harness::TestIcon(32);
  // Index -1 for ImageList_ReplaceIcon and ImageList_AddIcon both append, giving 0 and then 1.
  EXPECT_EQ(ImageList_ReplaceIcon(list, -1, small), 0);
  EXPECT_EQ(ImageList_AddIcon(list, small), 1);
  EXPECT_EQ(ImageList_ReplaceIcon(list, -1, large), 2);  // grows past its initial room
  // Replacing an existing index returns that index and leaves the count alone.
  EXPECT_EQ(ImageList_ReplaceIcon(list, 0, large), 0);
  // Index 3 is one past the last of three pictures, and a null icon is refused as well; neither
  // changes the count.
  EXPECT_EQ(ImageList_ReplaceIcon(list, 3, small), -1);
  EXPECT_EQ(ImageList_ReplaceIcon(list, -1, nullptr), -1);
  EXPECT_EQ(ImageList_GetImageCount(list), 3);
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);

  EXPECT_TRUE(ImageList_Destroy(list));
  // Once destroyed, the handle is refused by every call: a second destroy, the count (0) and
  // adding a picture (-1).
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  EXPECT_EQ(ImageList_ReplaceIcon(list, -1, small), -1);
  // A width of 0 gives no list.
  EXPECT_EQ(ImageList_Create(0, 16, ILC_MASK, 1, 0), nullptr);
  DestroyIcon(small);
  DestroyIcon(large);
}

TEST(ImageLists, DrawingKeepsTransparentPartsOnlyWithAMask) {
  HDC dc = CreateCompatibleDC(nullptr);
  // A 20 × 20 bitmap compatible with the screen, selected into a memory DC so that GetPixel reads
  // back what was drawn.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 20, 20);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all{0, 0, 20, 20};
  HBRUSH green = CreateSolidBrush(kGreen);
  HICON small = harness::TestIcon(16);
  HICON large = harness::TestIcon(32);
  HIMAGELIST masked = ImageList_Create(16, 16, ILC_MASK | ILC_COLORDDB, 2, 0);
  HIMAGELIST plain = ImageList_Create(16, 16, ILC_COLOR, 1, 0);
  ImageList_AddIcon(masked, small);
  ImageList_AddIcon(masked, large);  // scaled: its blue square fills (4, 4) to (12, 12)
  ImageList_AddIcon(plain, small);

  struct Case {
    HIMAGELIST list;
    int index;
    UINT style;
    COLORREF inside, outside;
  };
  // Masked pictures leave the green ground in their transparent parts. ILD_MASK draws the mask
  // itself, black for the picture and white for transparent parts. The list without ILC_MASK has
  // no transparency, so those parts come out white.
  const Case cases[] = {
      {masked, 0, ILD_NORMAL, kRed, kGreen},
      {masked, 1, ILD_TRANSPARENT, kBlue, kGreen},
      {masked, 0, ILD_MASK, kBlack, kWhite},
      {plain, 0, ILD_NORMAL, kRed, kWhite},
  };
  for (const Case& c : cases) {
    // Repaints the ground before each case so that no earlier drawing is read. The picture at (2,
    // 2) ends at 18, so (19, 19) must stay green.
    FillRect(dc, &all, green);
    EXPECT_TRUE(ImageList_Draw(c.list, c.index, dc, 2, 2, c.style));
    EXPECT_EQ(GetPixel(dc, 2 + 8, 2 + 8), c.inside) << c.index << " " << c.style;
    EXPECT_EQ(GetPixel(dc, 2 + 1, 2 + 1), c.outside) << c.index << " " << c.style;
    EXPECT_EQ(GetPixel(dc, 19, 19), kGreen);
  }
  // Index 2 is past the two pictures in `masked`.
  EXPECT_FALSE(ImageList_Draw(masked, 2, dc, 0, 0, ILD_NORMAL));

  ImageList_Destroy(masked);
  ImageList_Destroy(plain);
  DestroyIcon(small);
  DestroyIcon(large);
  DeleteObject(green);
  // The old bitmap is put back before the new one is deleted, since a bitmap is still selected
  // into the DC until then.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
