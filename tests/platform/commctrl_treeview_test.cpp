// The tree view as the folder picker uses it and as a user works it: inserting where asked,
// walking and reading items, expanding and selecting with their notifications, deleting,
// pen and keys, scrolling, and the pixels of pictures, buttons and the selection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commctrl_harness.h"
#include "controls/look.h"

namespace {

using harness::Parent;
namespace look = ce::controls::look;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// Buttons and lines, but no TVS_LINESATROOT, so the root gets no button of its own while its
// children do.
constexpr DWORD kPickerStyle = TVS_HASBUTTONS | TVS_HASLINES | WS_BORDER | WS_TABSTOP;

// Every item gets picture 0 and, when selected, picture 1. The handle is null when the control
// refuses the insertion.
HTREEITEM Insert(HWND tree, HTREEITEM parent, HTREEITEM after, const std::u16string& text, LPARAM param = 0) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = const_cast<LPWSTR>(text.c_str());
  insert.item.iImage = 0;
  insert.item.iSelectedImage = 1;
  insert.item.lParam = param;
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// `item` defaults to null for relations such as TVGN_ROOT and TVGN_CARET, which take no starting
// item.
HTREEITEM Next(HWND tree, UINT relation, HTREEITEM item = nullptr) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

std::u16string Text(HWND tree, HTREEITEM item, int capacity = 261) {
  // The buffer is `capacity` '?' characters, and the result stops at the first null the control
  // writes. "<fails>" marks a refused read, which the tests use to spot deleted handles.
  std::u16string buffer(static_cast<size_t>(capacity), u'?');
  TVITEMW read{};
  read.mask = TVIF_TEXT;
  read.hItem = item;
  read.pszText = buffer.data();
  read.cchTextMax = capacity;
  if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read))) return u"<fails>";
  return buffer.c_str();
}

UINT State(HWND tree, HTREEITEM item) {
  TVITEMW read{};
  read.mask = TVIF_STATE;
  read.hItem = item;
  // Asks for the low eight state bits. If the read fails, `state` keeps its zero.
  read.stateMask = 0xFF;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
  return read.state;
}

// The children's texts in order, as TVGN_CHILD and TVGN_NEXT walk them.
std::u16string Children(HWND tree, HTREEITEM parent) {
  std::u16string texts;
  // Each text is followed by a space, so two children A and B give "A B ".
  for (HTREEITEM i = Next(tree, TVGN_CHILD, parent); i; i = Next(tree, TVGN_NEXT, i)) texts += Text(tree, i) + u" ";
  return texts;
}

BOOL Expand(HWND tree, HTREEITEM item, UINT action) {
  return static_cast<BOOL>(SendMessageW(tree, TVM_EXPAND, action, reinterpret_cast<LPARAM>(item)));
}
BOOL Select(HWND tree, HTREEITEM item) {
  // TVGN_CARET makes this the ordinary selection, which tells the parent before and after it
  // changes.
  return static_cast<BOOL>(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
}

int Indent(HWND tree) { return static_cast<int>(SendMessageW(tree, TVM_GETINDENT, 0, 0)); }

RECT ItemRect(HWND tree, HTREEITEM item, bool textOnly) {
  RECT rect{};
  // TVM_GETITEMRECT takes the item's handle in the rectangle's first bytes on the way in. wParam
  // true measures only the text, false the whole row.
  std::memcpy(&rect, &item, sizeof item);
  EXPECT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(&rect)));
  return rect;
}

// What a tree notification told.
struct Told {
  UINT code;
  UINT action;
  HTREEITEM before, after;
  bool operator==(const Told&) const = default;
};

class TreeViewTest : public testing::Test {
 protected:
  void SetUp() override {
    tree = parent.Make(WC_TREEVIEWW, kPickerStyle, 200, 120);
    ASSERT_NE(tree, nullptr);
    parent.onNotify = [this](NMHDR& header) -> LRESULT {
      // Keeps only the four selection and expansion codes, with their action and their items.
      // `veto` names one code to answer with 1, and a 1 for TVN_SELCHANGINGW refuses the change.
      if (header.code == TVN_SELCHANGINGW || header.code == TVN_SELCHANGEDW || header.code == TVN_ITEMEXPANDINGW ||
          header.code == TVN_ITEMEXPANDEDW) {
        const auto& n = reinterpret_cast<NMTREEVIEWW&>(header);
        told.push_back({header.code, n.action, n.itemOld.hItem, n.itemNew.hItem});
        if (header.code == veto) return 1;
      }
      return 0;
    };
  }
  // The picker's tree: "\" holding A (holding A1) and B.
  void Build() {
    // Nothing is expanded after Build, so only the root row is visible until the root is expanded.
    root = Insert(tree, TVI_ROOT, TVI_LAST, u"\\");
    a = Insert(tree, root, TVI_LAST, u"A");
    a1 = Insert(tree, a, TVI_LAST, u"A1");
    b = Insert(tree, root, TVI_LAST, u"B");
  }

  Parent parent;
  HWND tree = nullptr;
  HTREEITEM root = nullptr, a = nullptr, a1 = nullptr, b = nullptr;
  std::vector<Told> told;
  // 0 matches none of the kept codes, so nothing is refused until a test sets this.
  UINT veto = 0;
};

TEST_F(TreeViewTest, ItemsGoWhereAskedAndReadBackAsThePickerBuildsPaths) {
  Build();
  // TVI_FIRST puts "0" before A, and `a` as the insert-after item puts "A2" right after it.
  // TVI_SORT places "ab" by its text between A2 and B, and the unknown 0xBAD sibling sends "Z" to
  // the end.
  Insert(tree, root, TVI_FIRST, u"0");
  Insert(tree, root, a, u"A2");
  Insert(tree, root, TVI_SORT, u"ab");
  Insert(tree, root, reinterpret_cast<HTREEITEM>(uintptr_t{0xBAD}), u"Z");  // no sibling: last
  EXPECT_EQ(Children(tree, root), u"0 A A2 ab B Z ");
  // An unknown parent gives no item, so the count is the four from Build plus the four added here.
  EXPECT_EQ(Insert(tree, reinterpret_cast<HTREEITEM>(uintptr_t{0xBAD}), TVI_LAST, u"lost"), nullptr);
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 8);

  EXPECT_EQ(Next(tree, TVGN_ROOT), root);
  // The children of TVI_ROOT begin with the tree's top item.
  EXPECT_EQ(Next(tree, TVGN_CHILD, TVI_ROOT), root);
  EXPECT_EQ(Next(tree, TVGN_PARENT, a1), a);
  EXPECT_EQ(Next(tree, TVGN_PARENT, root), nullptr);
  EXPECT_EQ(Text(tree, Next(tree, TVGN_PREVIOUS, a)), u"0");
  EXPECT_EQ(Next(tree, TVGN_NEXT, root), nullptr);
  // A capacity of 2 holds "A" and its terminator.
  EXPECT_EQ(Text(tree, a1, 2), u"A");  // cut to the buffer with its terminator

  // The picker's path: each text ends in a backslash, the root's "\" is taken as it is.
  std::u16string path;
  // From a1 upward: "A1" becomes "A1\", then A makes it "A\A1\", and the root's "\" already starts
  // with a backslash, so the path is "\A\A1\". The root's parent is null, which ends the loop.
  for (HTREEITEM i = a1; i; i = Next(tree, TVGN_PARENT, i)) {
    std::u16string text = Text(tree, i);
    if (text.empty() || text[0] != u'\\') text += u"\\";
    path = text + path;
  }
  EXPECT_EQ(path, u"\\A\\A1\\");

  TVITEMW read{};
  read.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  read.hItem = a;
  ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(read.iImage, 0);
  EXPECT_EQ(read.iSelectedImage, 1);
  // A has the child A1, so cChildren reads 1.
  EXPECT_EQ(read.cChildren, 1);
}

TEST_F(TreeViewTest, ExpandingAndSelectingTellTheParent) {
  Build();
  // The first expansion sets TVIS_EXPANDED together with TVIS_EXPANDEDONCE and tells the parent
  // with both notifications.
  EXPECT_TRUE(Expand(tree, root, TVE_EXPAND));
  EXPECT_EQ(State(tree, root) & (TVIS_EXPANDED | TVIS_EXPANDEDONCE), static_cast<UINT>(TVIS_EXPANDED | TVIS_EXPANDEDONCE));
  // The message tells only the first time an item expands.
  EXPECT_TRUE(Expand(tree, root, TVE_COLLAPSE));
  EXPECT_TRUE(Expand(tree, root, TVE_TOGGLE));
  // B has no children, so it cannot expand.
  EXPECT_FALSE(Expand(tree, b, TVE_EXPAND));  // nothing to show
  EXPECT_TRUE(Select(tree, root));
  EXPECT_TRUE(Select(tree, root));  // already the caret: nothing said
  // A selection made by message carries TVC_UNKNOWN. The root's first selection has no old item,
  // and the second call on the same item tells nothing.
  EXPECT_EQ(told, (std::vector<Told>{{TVN_ITEMEXPANDINGW, TVE_EXPAND, nullptr, root},
                                     {TVN_ITEMEXPANDEDW, TVE_EXPAND, nullptr, root},
                                     {TVN_SELCHANGINGW, TVC_UNKNOWN, nullptr, root},
                                     {TVN_SELCHANGEDW, TVC_UNKNOWN, nullptr, root}}));
  told.clear();

  // Selecting a hidden item opens its branch.
  EXPECT_TRUE(Select(tree, a1));
  // A1 is hidden under the collapsed A, so A's expansion notifications come between SELCHANGING
  // and SELCHANGED.
  EXPECT_EQ(told, (std::vector<Told>{{TVN_SELCHANGINGW, TVC_UNKNOWN, root, a1},
                                     {TVN_ITEMEXPANDINGW, TVE_EXPAND, nullptr, a},
                                     {TVN_ITEMEXPANDEDW, TVE_EXPAND, nullptr, a},
                                     {TVN_SELCHANGEDW, TVC_UNKNOWN, root, a1}}));
  EXPECT_EQ(Next(tree, TVGN_CARET), a1);
  EXPECT_TRUE(State(tree, a1) & TVIS_SELECTED);
  EXPECT_FALSE(State(tree, root) & TVIS_SELECTED);
  told.clear();

  // Collapsing the caret's branch moves the caret to the collapsed item.
  EXPECT_TRUE(Expand(tree, a, TVE_COLLAPSE));
  EXPECT_EQ(Next(tree, TVGN_CARET), a);
  EXPECT_EQ(told, (std::vector<Told>{{TVN_SELCHANGINGW, TVC_UNKNOWN, a1, a}, {TVN_SELCHANGEDW, TVC_UNKNOWN, a1, a}}));

  // From now on the parent answers 1 to TVN_SELCHANGINGW, so the move to B is refused, the call
  // returns FALSE, and the caret stays on A.
  veto = TVN_SELCHANGINGW;
  EXPECT_FALSE(Select(tree, b));
  EXPECT_EQ(Next(tree, TVGN_CARET), a);
}

TEST_F(TreeViewTest, DeletingTakesTheBranchAndItsHandlesGoStale) {
  Build();
  Select(tree, a1);
  // Deleting A takes A1 with it, leaving the root and B.
  EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(Text(tree, a1), u"<fails>");
  // The caret was on A1, which went with the branch, so no item holds the caret.
  EXPECT_EQ(Next(tree, TVGN_CARET), nullptr);
  // A's handle is stale now, so deleting or selecting it again is refused.
  EXPECT_FALSE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  EXPECT_FALSE(Select(tree, a));
  EXPECT_EQ(Children(tree, root), u"B ");

  // TVI_ROOT as the item to delete empties the whole tree.
  EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Next(tree, TVGN_ROOT), nullptr);
  EXPECT_EQ(Text(tree, b), u"<fails>");
}

TEST_F(TreeViewTest, PenTogglesButtonsAndSelectsLabelsKeysWalkTheTree) {
  Build();
  Expand(tree, root, TVE_EXPAND);
  SetFocus(tree);
  // Drops the root's expansion notifications so that only the taps below are counted.
  told.clear();

  // A's button sits in the column before it, under the root.
  const RECT label = ItemRect(tree, a, true);
  // Half an indent left of A's text. With the label starting at 40 and an indent of 19, integer
  // halving gives x = 31.
  const POINT button{label.left - Indent(tree) / 2, (label.top + label.bottom) / 2};
  TVHITTESTINFO hit{};
  hit.pt = button;
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), a);
  EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMBUTTON));
  harness::Tap(tree, button);
  EXPECT_TRUE(State(tree, a) & TVIS_EXPANDED);
  harness::Tap(tree, button);  // the user's collapse is told even after the first expansion
  EXPECT_FALSE(State(tree, a) & TVIS_EXPANDED);
  // The first tap expands A and the second collapses it, each with an EXPANDING and an EXPANDED
  // notification, so entry 2 is the collapse.
  EXPECT_EQ(told.size(), 4u);
  EXPECT_EQ(told[2], (Told{TVN_ITEMEXPANDINGW, TVE_COLLAPSE, nullptr, a}));
  EXPECT_EQ(Next(tree, TVGN_CARET), nullptr);  // the button selects nothing
  told.clear();

  const RECT labelB = ItemRect(tree, b, true);
  harness::Tap(tree, {labelB.left + 2, labelB.top + 2});
  // A tap on a label selects it with TVC_BYMOUSE. The old item is null because the button taps
  // selected nothing.
  EXPECT_EQ(told.back(), (Told{TVN_SELCHANGEDW, TVC_BYMOUSE, nullptr, b}));

  struct Step {
    UINT key;
    HTREEITEM caret;
    bool aExpanded;
  };
  // Starting on B: Up reaches A, Right expands A, and Right again goes to its child A1. Left from
  // A1 returns to A, and Left on the expanded A collapses it. Home goes to the root, End to B as
  // the last visible row, and Down on the last row stays put.
  const Step steps[] = {
      {VK_UP, a, false},      {VK_RIGHT, a, true},  {VK_RIGHT, a1, true}, {VK_LEFT, a, true},
      {VK_LEFT, a, false},    {VK_HOME, root, false}, {VK_END, b, false},  {VK_DOWN, b, false},
  };
  for (const Step& step : steps) {
    harness::Key(tree, step.key);
    EXPECT_EQ(Next(tree, TVGN_CARET), step.caret) << step.key;
    EXPECT_EQ((State(tree, a) & TVIS_EXPANDED) != 0, step.aExpanded) << step.key;
  }
  // The caret changes made by keys carry TVC_BYKEYBOARD.
  EXPECT_EQ(told.back().action, static_cast<UINT>(TVC_BYKEYBOARD));

  parent.Take();
  // A is collapsed again and the root still expanded, so the label measured before the steps is
  // still A's.
  harness::DoubleTap(tree, {label.left + 2, label.top + 2});  // selects A and opens it
  EXPECT_EQ(Next(tree, TVGN_CARET), a);
  EXPECT_TRUE(State(tree, a) & TVIS_EXPANDED);
  EXPECT_EQ(parent.codes.back(), NM_DBLCLK);
}

TEST_F(TreeViewTest, PicturesButtonsAndSelectionAreDrawn) {
  HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK | ILC_COLORDDB, 2, 0);
  // Picture 0 is the red 16-pixel icon. Picture 1 is the 32-pixel one scaled into 16 pixels, and
  // Insert makes it every item's selected picture, so the selected root shows blue.
  HICON closed = harness::TestIcon(16), open = harness::TestIcon(32);  // red, and blue when selected
  ImageList_AddIcon(images, closed);
  ImageList_AddIcon(images, open);
  SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  Build();
  Expand(tree, root, TVE_EXPAND);
  Select(tree, root);
  SetFocus(tree);

  const auto iconAt = [&](HTREEITEM item) {
    const RECT label = ItemRect(tree, item, true);
    // The picture is taken to be 16 pixels wide and to end 2 pixels before the text, centred in
    // the row's height.
    return POINT{label.left - 2 - 16, label.top + (label.bottom - label.top - 16) / 2};
  };
  const POINT rootIcon = iconAt(root), aIcon = iconAt(a);
  // The root is selected, so it shows picture 1 (blue), while the unselected A shows picture 0
  // with its red middle and a transparent corner.
  EXPECT_EQ(harness::Pixel(tree, rootIcon.x + 8, rootIcon.y + 8), kBlue);
  EXPECT_EQ(harness::Pixel(tree, aIcon.x + 8, aIcon.y + 8), kRed);
  EXPECT_EQ(harness::Pixel(tree, aIcon.x + 1, aIcon.y + 1), look::kWindow);
  const RECT rootLabel = ItemRect(tree, root, true);
  EXPECT_EQ(harness::Pixel(tree, rootLabel.left + 1, (rootLabel.top + rootLabel.bottom) / 2), look::kSelection);

  // A's button: a box with a plus while closed, a minus when open.
  const int x = aIcon.x - Indent(tree) / 2, y = aIcon.y + 8;
  // Four pixels up and left of the centre lies the box's edge. The horizontal stroke at (x − 2, y)
  // is drawn both ways, while the vertical stroke at (x, y − 2) shows only while A is closed.
  EXPECT_EQ(harness::Pixel(tree, x - 4, y - 4), look::kShadow);
  EXPECT_EQ(harness::Pixel(tree, x - 2, y), look::kText);
  EXPECT_EQ(harness::Pixel(tree, x, y - 2), look::kText);
  Expand(tree, a, TVE_EXPAND);
  EXPECT_EQ(harness::Pixel(tree, x - 2, y), look::kText);
  EXPECT_EQ(harness::Pixel(tree, x, y - 2), look::kWindow);
  // A dotted line runs from the button to the picture.
  EXPECT_TRUE(harness::Pixel(tree, x + 5, y) == look::kShadow || harness::Pixel(tree, x + 6, y) == look::kShadow);

  DestroyIcon(closed);
  DestroyIcon(open);
  ImageList_Destroy(images);
}

TEST_F(TreeViewTest, ScrollsDownAndAcross) {
  std::vector<HTREEITEM> items;
  // Forty items at the top level, appended in order so that items[i] is row i.
  for (int i = 0; i < 40; ++i) items.push_back(Insert(tree, TVI_ROOT, TVI_LAST, u"item " + std::u16string(1, u'a' + i % 26)));
  const int page = static_cast<int>(SendMessageW(tree, TVM_GETVISIBLECOUNT, 0, 0));
  ASSERT_GT(page, 2);
  ASSERT_LT(page, 40);
  RECT client;
  GetClientRect(tree, &client);

  EXPECT_TRUE(SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(items[39])));
  // Item 39 ends up as the bottom row, so the first visible row is 40 − page.
  EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[40 - page]);
  // TVGN_FIRSTVISIBLE scrolls item 10 to the top instead of selecting it.
  EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(items[10])));
  EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[10]);
  EXPECT_EQ(Next(tree, TVGN_NEXTVISIBLE, items[10]), items[11]);
  harness::Tap(tree, {client.right - 4, client.bottom - 4});  // the vertical bar's lower arrow
  EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[11]);
  // The wheel: three rows a notch, down for a turn towards the user.
  const auto turn = [&](int notches) {
    // The wheel's delta goes in wParam's high word, and the cast to WORD carries a negative delta
    // as its two's complement.
    SendMessageW(tree, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(notches * WHEEL_DELTA)), 0);
  };
  // One notch towards the user moves down three rows, from 11 to 14; two notches the other way
  // move up six, from 14 to 8.
  turn(-1);
  EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[14]);
  turn(2);
  EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[8]);

  // A deep branch is wider than the control: the horizontal bar scrolls it.
  HTREEITEM deep = items[11];
  // Twelve levels below items[11], each one indent further right than its parent.
  for (int level = 0; level < 12; ++level) deep = Insert(tree, deep, TVI_LAST, u"a rather long folder name");
  SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(deep));
  // The client rectangle is measured again, since the deep branch has changed what the control
  // shows.
  GetClientRect(tree, &client);
  const LONG before = ItemRect(tree, deep, true).left;
  harness::Tap(tree, {client.right - 13 - 4, client.bottom - 4});  // its right arrow, left of the corner
  EXPECT_LT(ItemRect(tree, deep, true).left, before);
}

}  // namespace
