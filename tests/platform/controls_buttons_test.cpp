// Buttons and statics under real pen and key input: clicks and their notifications, check
// boxes and radio groups, disabled buttons, and statics and group boxes that let taps through.
#include "controls_test_host.h"

namespace controls_test {
namespace {

using Buttons = Host;

TEST_F(Buttons, TapClicksOnlyWhenThePenLiftsOnTheButton) {
  HWND button = Make(WC_BUTTON, u"OK", BS_PUSHBUTTON, 10, 10, 60, 20, 101);
  Down(20, 15);
  EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  EXPECT_EQ(GetCapture(), button);
  Up(20, 15);
  EXPECT_EQ(commands, (std::vector<Command>{{101, BN_CLICKED}}));
  EXPECT_EQ(GetFocus(), button);

  commands.clear();
  Down(30, 15);
  Move(150, 150);
  EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  Up(150, 150);
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Buttons, SpaceClicksTheFocusedButtonAndDisabledButtonsStayInert) {
  HWND button = Make(WC_BUTTON, u"押す", BS_DEFPUSHBUTTON, 10, 10, 60, 20, 7);
  SetFocus(button);
  Key(VK_SPACE);
  EXPECT_EQ(commands, (std::vector<Command>{{7, BN_CLICKED}}));
  EXPECT_EQ(SendMessageW(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);

  commands.clear();
  EnableWindow(button, FALSE);
  Tap(20, 15);
  SendMessageW(button, BM_CLICK, 0, 0);
  EXPECT_TRUE(commands.empty());
}

TEST_F(Buttons, CheckBoxesToggleOnlyWhenAutomatic) {
  HWND automatic = Make(WC_BUTTON, u"自動", BS_AUTOCHECKBOX, 10, 10, 100, 16, 1);
  HWND manual = Make(WC_BUTTON, u"手動", BS_CHECKBOX, 10, 40, 100, 16, 2);
  Tap(15, 18);
  EXPECT_EQ(SendMessageW(automatic, BM_GETCHECK, 0, 0), BST_CHECKED);
  Tap(15, 48);
  EXPECT_EQ(SendMessageW(manual, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(commands, (std::vector<Command>{{1, BN_CLICKED}, {2, BN_CLICKED}}));

  SendMessageW(manual, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageW(manual, BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageW(automatic, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(automatic, BM_GETCHECK, 0, 0), BST_UNCHECKED);

  // The tick shows in the box of a checked box and not in an unchecked one.
  Pump();
  // The 13-pixel box is centred in the 16-pixel height: its tick's lowest column is at x 5.
  EXPECT_EQ(Pixel(manual, 5, 9), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(automatic, 5, 9), RGB(255, 255, 255));
}

TEST_F(Buttons, AutoRadioButtonsClearTheirGroupOnly) {
  HWND a = Make(WC_BUTTON, u"速い", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 80, 14, 2002);
  HWND b = Make(WC_BUTTON, u"標準", BS_AUTORADIOBUTTON, 10, 30, 80, 14, 2003);
  HWND c = Make(WC_BUTTON, u"遅い", BS_AUTORADIOBUTTON, 10, 50, 80, 14, 2004);
  HWND other = Make(WC_BUTTON, u"別", BS_AUTORADIOBUTTON | WS_GROUP, 10, 70, 80, 14, 9);
  SendMessageW(a, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
  // BM_SETCHECK leaves the group alone; a click clears it.
  SendMessageW(c, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_CHECKED);
  Tap(15, 37);
  EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(other, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(commands, (std::vector<Command>{{2003, BN_CLICKED}}));
  EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
}

TEST_F(Buttons, StaticsAndGroupBoxesLetTapsThroughUnlessTheyNotify) {
  HWND group = Make(WC_BUTTON, u"グループ", BS_GROUPBOX, 0, 0, 200, 100, 50);
  HWND check = Make(WC_BUTTON, u"中", BS_AUTOCHECKBOX, 10, 20, 80, 16, 51);
  // The group box lies above the check box in the z-order, as in the settings pages.
  SetWindowPos(group, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Tap(15, 28);
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);

  Make(WC_STATIC, u"絵", SS_LEFT, 0, 120, 100, 50, 52);
  Tap(30, 130);
  EXPECT_EQ(hostTaps.size(), 1u);
  if (!hostTaps.empty()) {
    EXPECT_EQ(hostTaps[0].y, 130);
  }

  Make(WC_STATIC, u"押せる", SS_LEFT | SS_NOTIFY, 0, 200, 100, 20, 53);
  commands.clear();
  Tap(30, 205);
  EXPECT_EQ(commands, (std::vector<Command>{{53, STN_CLICKED}}));
  EXPECT_EQ(hostTaps.size(), 1u);
}

// A picture static takes its image's size and keeps its frame around it; a centred one keeps
// the size it was made with.
TEST_F(Buttons, PictureStaticsTakeTheirImagesSize) {
  HDC screen = GetDC(host);
  HBITMAP image = CreateCompatibleBitmap(screen, 30, 20);
  ReleaseDC(host, screen);
  HWND framed = Make(WC_STATIC, u"", SS_BITMAP | WS_BORDER, 10, 10, 100, 50, 60);
  HWND centred = Make(WC_STATIC, u"", SS_BITMAP | SS_CENTERIMAGE, 10, 80, 100, 50, 61);
  SendMessageW(framed, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
  SendMessageW(centred, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
  RECT r{};
  GetWindowRect(framed, &r);
  EXPECT_EQ(r.right - r.left, 32);
  EXPECT_EQ(r.bottom - r.top, 22);
  GetClientRect(framed, &r);
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 20);
  GetWindowRect(centred, &r);
  EXPECT_EQ(r.right - r.left, 100);
  DestroyWindow(framed);
  DestroyWindow(centred);
  DeleteObject(image);
}

}  // namespace
}  // namespace controls_test
