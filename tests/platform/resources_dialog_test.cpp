// Dialog templates compiled from the test script, read back field by field.
#include <gtest/gtest.h>

#include <vector>

#include "ce/platform.h"

namespace {

// Holds a located resource's bytes. It stays null and 0 when the lookup fails, so callers'
// ASSERT_NE catches a missing template.
struct Found {
  const BYTE* data = nullptr;
  size_t size = 0;
};

// Looks up a dialog by number in the running executable's own resources and returns a pointer to
// its locked bytes with their size.
Found Template(WORD id) {
  HINSTANCE self = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(id), RT_DIALOG);
  if (!found) return {};
  return {static_cast<const BYTE*>(LockResource(LoadResource(self, found))), SizeofResource(self, found)};
}

TEST(ResourceDialogs, TemplateReadsBackAsWritten) {
  const Found found = Template(401);
  ASSERT_NE(found.data, nullptr);
  // Templates are handed over by pointer alone; the extent bounds them.
  ASSERT_EQ(ce::ResourceExtent(found.data), found.size);
  // Dialog templates are read as DWORD-aligned structures, so the data must start on a 4-byte
  // boundary.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(found.data) % 4, 0u);

  ce::DialogTemplate dialog;
  ASSERT_TRUE(ce::ParseDialogTemplate(found.data, found.size, &dialog));
  EXPECT_EQ(dialog.style, static_cast<DWORD>(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER | DS_SETFONT));
  EXPECT_EQ(dialog.exStyle, static_cast<DWORD>(WS_EX_CAPTIONOKBTN));
  // The dialog's position and size in dialog units, as the script gave them.
  EXPECT_EQ((std::vector<int>{dialog.x, dialog.y, dialog.cx, dialog.cy}), (std::vector<int>{10, 20, 135, 125}));
  EXPECT_EQ(dialog.menu.number, 0);
  EXPECT_EQ(dialog.menu.name, u"");
  EXPECT_EQ(dialog.windowClass.name, u"");
  EXPECT_EQ(dialog.caption, u"テストの設定 <試験中...>");
  EXPECT_EQ(dialog.pointSize, 9);
  EXPECT_EQ(dialog.faceName, u"ＭＳ Ｐゴシック");

  struct Item {
    WORD classNumber;
    std::u16string className;
    WORD textNumber;
    std::u16string text;
    WORD id;
    std::vector<int> place;
    DWORD style;
    DWORD exStyle;
  };
  const DWORD child = WS_CHILD | WS_VISIBLE;
  // Controls in script order. Item 2 names its class instead of using a predefined number, item 3
  // has text given by number 146, and item 5 omits WS_VISIBLE and has an extended style.
  const Item expected[] = {
      {CE_DLG_CLASS_BUTTON, u"", 0, u"更新", 1, {2, 111, 80, 14}, child | 0x1 | WS_TABSTOP, 0},
      {0, u"TestPanel", 0, u"Panel1", 2000, {2, 1, 130, 109}, child, 0},
      {CE_DLG_CLASS_STATIC, u"", 146, u"", 1021, {15, 1, 86, 57}, child | 0xE | WS_BORDER, 0},
      {CE_DLG_CLASS_BUTTON, u"", 0, u" ", 0xFFFF, {3, 2, 66, 57}, child | 0x7, 0},
      {CE_DLG_CLASS_EDIT, u"", 0, u"", 2008, {98, 19, 16, 13}, WS_CHILD | 0x2000, WS_EX_CLIENTEDGE},
  };
  ASSERT_EQ(dialog.items.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const ce::DialogItemTemplate& item = dialog.items[i];
    EXPECT_EQ(item.windowClass.number, expected[i].classNumber);
    EXPECT_EQ(item.windowClass.name, expected[i].className);
    EXPECT_EQ(item.text.number, expected[i].textNumber);
    EXPECT_EQ(item.text.name, expected[i].text);
    EXPECT_EQ(item.id, expected[i].id);
    EXPECT_EQ((std::vector<int>{item.x, item.y, item.cx, item.cy}), expected[i].place);
    EXPECT_EQ(item.style, expected[i].style);
    EXPECT_EQ(item.exStyle, expected[i].exStyle);
    EXPECT_TRUE(item.creationData.empty());
  }
  EXPECT_EQ(ce::PredefinedClassName(dialog.items[0].windowClass.number), u"BUTTON");
  EXPECT_EQ(ce::PredefinedClassName(dialog.items[4].windowClass.number), u"EDIT");
  // A number outside the predefined classes maps to an empty name.
  EXPECT_EQ(ce::PredefinedClassName(0x90), u"");
}

TEST(ResourceDialogs, TemplateWithoutFontOrControls) {
  const Found found = Template(402);
  ASSERT_NE(found.data, nullptr);
  ce::DialogTemplate dialog;
  ASSERT_TRUE(ce::ParseDialogTemplate(found.data, found.size, &dialog));
  EXPECT_EQ(dialog.style, static_cast<DWORD>(WS_CHILD));
  EXPECT_EQ(dialog.caption, u"");
  EXPECT_EQ(dialog.faceName, u"");
  // DS_SETFONT is absent, so no point size or face name follows the caption. The three words are
  // the empty menu, the empty class and the caption's terminator.
  EXPECT_TRUE(dialog.items.empty());
  // Header, no menu, no class, empty caption: nothing more.
  EXPECT_EQ(found.size, sizeof(DLGTEMPLATE) + 3 * sizeof(WORD));
}

TEST(ResourceDialogs, EveryCutShortTemplateIsRefused) {
  const Found found = Template(401);
  ASSERT_NE(found.data, nullptr);
  // Every prefix shorter than the real template, from 0 bytes up, must be rejected.
  for (size_t size = 0; size < found.size; ++size) {
    // A copy of exactly `size` bytes, so a read past it is caught by the sanitizers too.
    const std::vector<BYTE> cut(found.data, found.data + size);
    ce::DialogTemplate dialog;
    EXPECT_FALSE(ce::ParseDialogTemplate(cut.data(), cut.size(), &dialog)) << size;
  }
  ce::DialogTemplate dialog;
  // A null pointer is refused even with a plausible size.
  EXPECT_FALSE(ce::ParseDialogTemplate(nullptr, 100, &dialog));
}

TEST(ResourceDialogs, CreationDataIsReadWithItsCount) {
  // One item whose creation data is two bytes (count 4, its own two bytes included).
  std::vector<BYTE> data(sizeof(DLGTEMPLATE), 0);
  // cdit follows the 4-byte style and 4-byte extended style.
  data[8] = 1;                                      // cdit
  data.insert(data.end(), {0, 0, 0, 0, 0, 0});      // menu, class, caption: 24 bytes, aligned
  // The item header starts at offset 24, a multiple of 4. Its class follows at 42 as 0xFFFF and
  // then a class number.
  data.insert(data.end(), sizeof(DLGITEMTEMPLATE), 0);
  data.insert(data.end(), {0xFF, 0xFF, 0x82, 0x00});  // STATIC
  data.insert(data.end(), {0, 0});                  // no text
  // A count word of 4 includes itself, so two data bytes follow.
  data.insert(data.end(), {4, 0, 0xAB, 0xCD});
  ce::DialogTemplate dialog;
  ASSERT_TRUE(ce::ParseDialogTemplate(data.data(), data.size(), &dialog));
  ASSERT_EQ(dialog.items.size(), 1u);
  EXPECT_EQ(dialog.items[0].creationData, (std::vector<BYTE>{0xAB, 0xCD}));
  // data.size() - 4 is the count's low byte; 6 claims four data bytes where only two remain.
  data[data.size() - 4] = 6;  // claims two bytes more than there are
  EXPECT_FALSE(ce::ParseDialogTemplate(data.data(), data.size(), &dialog));
}

}  // namespace
