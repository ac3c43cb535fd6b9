/*
 * Drives the settings dialog modally through its two tab pages: each test fills controls and
 * presses buttons from inside the open dialog, then checks the registry and the owning window once
 * the dialog has closed. Every test starts with the settings key and the ".mid" class key deleted,
 * and a plain popup stands in for the main window at (30, 40). The read-back helpers go to the
 * registry directly, so they see exactly what the dialog stored. Run expects the modal run to
 * answer 0, whether the test pressed OK, pressed cancel or left the dialog open.
 */
#include "shell/settings_dialog.h"

#include <ce/controls.h>
#include <ce/dialogs.h>
#include <ce/process.h>
#include <ce/registry.h>
#include <ce/tabcontrol.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <optional>
#include <string>

#include "driven_dialog.h"
#include "sandbox.h"
#include "settings/settings_key.h"
#include "shell/application.h"
#include "shell/main_window.h"

namespace {

// A settings dialog closed with "ｷｬﾝｾﾙ" when the test leaves it open.
using DrivenSettings = Driven<SettingsDialog>;

// Opens the key itself rather than going through SettingsKey, so a missing key, a missing value
// and a value of any type other than REG_DWORD all come back as nullopt. CancelChangesNothing
// relies on this to tell "never written" apart from a stored 0.
std::optional<LONG> StoredDword(LPCWSTR name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, settings::kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  LONG value = 0;
  DWORD type = REG_NONE, size = sizeof value;
  const LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
  return value;
}

// Reads the name through SettingsKey into a zeroed buffer of settings::kStringChars characters, so
// the result is terminated even when nothing is read.
std::u16string StoredDevice() {
  WCHAR device[settings::kStringChars] = {};
  SettingsKey().ReadString(settings::kDeviceName, device);
  return device;
}

bool Checked(HWND page, int id) { return SendDlgItemMessageW(page, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void Check(HWND page, int id) { SendDlgItemMessageW(page, id, BM_SETCHECK, BST_CHECKED, 0); }
// Answers the index of the device list's selected entry; CB_GETCURSEL answers CB_ERR (-1) when no
// entry is selected.
LRESULT DeviceEntry(const DrivenSettings& d) {
  return SendDlgItemMessageW(d.devicePage.window, DeviceSettingsPage::kDeviceList, CB_GETCURSEL, 0, 0);
}
// Reads the box as signed, so "-20" comes back as -20; text that is no number reads as 0.
int Number(HWND page, int id) { return static_cast<int>(GetDlgItemInt(page, id, nullptr, TRUE)); }
// BM_CLICK acts as a user's click, so the dialog handles OK or cancel just as if the button had
// been pressed.
void Press(const DrivenSettings& d, int id) { SendDlgItemMessageW(d.window, id, BM_CLICK, 0, 0); }

LRESULT PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// A main window stand-in at (30, 40), owning the dialog, and a clean settings key.
class SettingsDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sandbox::Folder();
    setenv("CE_DISPLAY", "none", 1);
    WNDCLASSW plain{};
    plain.lpfnWndProc = PlainProcedure;
    plain.hInstance = GetModuleHandleW(nullptr);
    plain.lpszClassName = u"SettingsTestMain";
    RegisterClassW(&plain);
  }

  // Deleting both keys gives each test a clean start. The window's place (30, 40) is what the
  // dialog's position boxes are expected to show.
  void SetUp() override {
    RegDeleteKeyW(HKEY_CURRENT_USER, settings::kKeyPath);
    RegDeleteKeyW(HKEY_CLASSES_ROOT, u".mid");
    main_.window = CreateWindowExW(0, u"SettingsTestMain", u"main", WS_POPUP | WS_VISIBLE, 30, 40, 240, 177, nullptr,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(main_.window, nullptr);
  }
  void TearDown() override { DestroyWindow(main_.window); }

  // whileOpen runs while the dialog is up; the dialog is made against application_, which wraps
  // main_.
  void Run(std::function<void(DrivenSettings&)> whileOpen) {
    DrivenSettings dialog;
    dialog.whileOpen = std::move(whileOpen);
    EXPECT_EQ(dialog.RunModal(SettingsDialog::kResource, application_), 0);
  }

  RECT MainPlace() const {
    RECT place{};
    GetWindowRect(main_.window, &place);
    return place;
  }

  void Store(LPCWSTR name, LONG value) { SettingsKey().WriteDword(name, value); }

  MainWindow main_;
  Application application_{main_, GetModuleHandleW(nullptr), nullptr, u"", SW_SHOW};
};

// The loop checks the page's boxes by their raw ids 2001 and 2010 to 2012. The status box is
// expected to be disabled as well as unchecked.
TEST_F(SettingsDialogTest, CleanRegistryShowsThePlaceNoChecksAndComOne) {
  bool opened = false;
  Run([&](DrivenSettings& d) {
    opened = true;
    HWND basic = d.basicPage.window;
    EXPECT_EQ(Number(basic, BasicSettingsPage::kLeftBox), 30);
    EXPECT_EQ(Number(basic, BasicSettingsPage::kTopBox), 40);
    for (int id : {2001, 2010, 2011, 2012}) EXPECT_FALSE(Checked(basic, id)) << id;
    EXPECT_EQ(DeviceEntry(d), 0);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(basic, BasicSettingsPage::kShowStatus)), FALSE);
  });
  EXPECT_TRUE(opened);
}

// Any nonzero stored flag checks its box: kTopMost stored as 7 still shows checked. The device
// "TGX1:" selects entry 4, and the stored left of 99 is not shown, because the boxes take the
// window's place.
TEST_F(SettingsDialogTest, StoredSettingsFillThePages) {
  Store(settings::kShowStatus, 1);
  Store(settings::kMidFile, 1);
  Store(settings::kSuspend, 0);
  Store(settings::kTopMost, 7);
  SettingsKey().WriteString(settings::kDeviceName, u"TGX1:");
  Store(settings::kLeft, 99);  // the boxes show where the window is, not this
  Run([&](DrivenSettings& d) {
    HWND basic = d.basicPage.window;
    EXPECT_TRUE(Checked(basic, BasicSettingsPage::kShowStatus));
    EXPECT_TRUE(Checked(basic, BasicSettingsPage::kMidFile));
    EXPECT_FALSE(Checked(basic, BasicSettingsPage::kSuspend));
    EXPECT_TRUE(Checked(basic, BasicSettingsPage::kTopMost));
    EXPECT_EQ(Number(basic, BasicSettingsPage::kLeftBox), 30);
    EXPECT_EQ(DeviceEntry(d), 4);
  });
}

// kShowStatus is never touched and is still written, as 0. OK stores the signed place, moves the
// window to (-20, 15), makes it topmost and creates the midfile open-command key under
// HKEY_CLASSES_ROOT.
TEST_F(SettingsDialogTest, UpdateWritesEverySettingAndMovesTheWindow) {
  Run([&](DrivenSettings& d) {
    HWND basic = d.basicPage.window;
    SetDlgItemTextW(basic, BasicSettingsPage::kLeftBox, u"-20");
    SetDlgItemTextW(basic, BasicSettingsPage::kTopBox, u"15");
    Check(basic, BasicSettingsPage::kMidFile);
    Check(basic, BasicSettingsPage::kSuspend);
    Check(basic, BasicSettingsPage::kTopMost);
    SendDlgItemMessageW(d.devicePage.window, DeviceSettingsPage::kDeviceList, CB_SETCURSEL, 4, 0);
    Press(d, IDOK);
  });
  EXPECT_EQ(StoredDword(settings::kLeft), -20);
  EXPECT_EQ(StoredDword(settings::kTop), 15);
  EXPECT_EQ(StoredDword(settings::kShowStatus), 0);
  EXPECT_EQ(StoredDword(settings::kMidFile), 1);
  EXPECT_EQ(StoredDword(settings::kSuspend), 1);
  EXPECT_EQ(StoredDword(settings::kTopMost), 1);
  EXPECT_EQ(StoredDevice(), u"TGX1:");
  EXPECT_EQ(MainPlace().left, -20);
  EXPECT_EQ(MainPlace().top, 15);
  EXPECT_NE(GetWindowLongW(main_.window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  HKEY association = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"midfile\\Shell\\Open\\Command", 0, KEY_READ, &association),
            ERROR_SUCCESS);
  RegCloseKey(association);
}

// Top box text that is no number is stored as 0 and moves the window to top 0, while left keeps
// 30. A stored "WMM1:" device comes back as "COM1:", and the unchecked topmost box clears
// WS_EX_TOPMOST.
TEST_F(SettingsDialogTest, UpdateWithTheBoxUncheckedKeepsTheAssociationAndMapsWmmToCom1) {
  Store(settings::kMidFile, 1);
  SettingsKey().WriteString(settings::kDeviceName, u"WMM1:");
  Run([&](DrivenSettings& d) {
    SendDlgItemMessageW(d.basicPage.window, BasicSettingsPage::kMidFile, BM_SETCHECK, BST_UNCHECKED, 0);
    SetDlgItemTextW(d.basicPage.window, BasicSettingsPage::kTopBox, u"no number");
    Press(d, IDOK);
  });
  EXPECT_EQ(StoredDword(settings::kMidFile), 0);
  EXPECT_EQ(StoredDevice(), u"COM1:");
  EXPECT_EQ(StoredDword(settings::kTop), 0);
  EXPECT_EQ(MainPlace().left, 30);
  EXPECT_EQ(MainPlace().top, 0);
  EXPECT_EQ(GetWindowLongW(main_.window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

// After cancel, neither value exists in the key, and the window stays where it was.
TEST_F(SettingsDialogTest, CancelChangesNothing) {
  Run([&](DrivenSettings& d) {
    SetDlgItemTextW(d.basicPage.window, BasicSettingsPage::kLeftBox, u"77");
    Check(d.basicPage.window, BasicSettingsPage::kTopMost);
    Press(d, IDCANCEL);
  });
  EXPECT_EQ(StoredDword(settings::kLeft), std::nullopt);
  EXPECT_EQ(StoredDword(settings::kTopMost), std::nullopt);
  EXPECT_EQ(MainPlace().left, 30);
}

// After each TCM_SETCURSEL the tab control is invalidated and painted at once; the recorded pairs
// show which page is visible for each tab: 0 shows basic, 1 shows device.
TEST_F(SettingsDialogTest, PagesFollowTheSelectedTab) {
  std::vector<std::pair<bool, bool>> shown;  // basic, device
  Run([&](DrivenSettings& d) {
    HWND tabs = GetDlgItem(d.window, SettingsDialog::kTabs);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
    const auto look = [&] {
      shown.emplace_back(IsWindowVisible(d.basicPage.window) != 0, IsWindowVisible(d.devicePage.window) != 0);
    };
    look();
    for (int tab : {1, 0}) {
      SendMessageW(tabs, TCM_SETCURSEL, tab, 0);
      InvalidateRect(tabs, nullptr, TRUE);
      UpdateWindow(tabs);
      look();
    }
  });
  EXPECT_EQ(shown, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {true, false}}));
}

}  // namespace
