// Drop-down list combo boxes: the entries and selection the setup dialog sets and reads,
// the field's height, and the drop-down list opened by a tap and closed by a pick, a tap
// outside or Escape, with CBN_SELCHANGE only when the user picked another entry.
#include "controls_test_host.h"

namespace controls_test {
namespace {

class ComboBoxes : public Host {
 protected:
  HWND MakeDevices() {
    HWND combo = Make(WC_COMBOBOX, u"", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 150, 100, 2100);
    for (const char16_t* name : {u"COM1:", u"COM2:", u"COM3:", u"COM4:", u"TGX1:", u"SSS1:"})
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    return combo;
  }
};

std::vector<int> Codes() {
  std::vector<int> out;
  for (const Command& c : commands) out.push_back(c.code);
  return out;
}
long SelChanges() {
  return std::count_if(commands.begin(), commands.end(), [](const Command& c) { return c.code == CBN_SELCHANGE; });
}

TEST_F(ComboBoxes, EntriesAndSelectionAsTheProgramSetsThem) {
  HWND combo = MakeDevices();
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 6);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 4, 0), 4);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 4);
  WCHAR text[16];
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 4, reinterpret_cast<LPARAM>(text)), 5);
  EXPECT_EQ(std::u16string(text), u"TGX1:");
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 6, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 4);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_TRUE(commands.empty());
  // The window is the field only; the created height was for the open list.
  RECT r;
  GetWindowRect(combo, &r);
  EXPECT_LT(r.bottom - r.top, 30);
}

TEST_F(ComboBoxes, TapOpensTheListAndAPickSelects) {
  HWND combo = MakeDevices();
  RECT field;
  GetWindowRect(combo, &field);
  Tap(50, 15);
  ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The third entry's row of the list below the field.
  const int row = 15;  // well inside the first row's height
  Tap(50, field.bottom + 1 + row * 2 + 2);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  const LRESULT picked = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  EXPECT_GE(picked, 1);
  EXPECT_EQ(Codes(), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE}));

  // Picking the entry already selected says nothing of a change.
  commands.clear();
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  Pump();
  ce::messages::KeyInput(VK_RETURN, true, 0);
  Pump();
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), picked);
  EXPECT_EQ(Codes(), (std::vector<int>{CBN_DROPDOWN, CBN_CLOSEUP}));
}

TEST_F(ComboBoxes, EscapeAndOutsideTapsCloseWithoutAChange) {
  HWND combo = MakeDevices();
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  SetFocus(combo);
  Tap(50, 15);
  Key(VK_DOWN);  // moves within the open list only
  Key(VK_ESCAPE);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  Tap(50, 15);
  Tap(200, 300);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SelChanges(), 0);
  // A tap outside the list is not passed on to what lies there.
  EXPECT_TRUE(hostTaps.empty());

  // Closed, the arrows step through the entries.
  Key(VK_DOWN);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SelChanges(), 1);
}

}  // namespace
}  // namespace controls_test
