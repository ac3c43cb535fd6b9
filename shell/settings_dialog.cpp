#include "shell/settings_dialog.h"

#include <ce/controls.h>
#include <ce/dialogs.h>
#include <ce/tabcontrol.h>
#include <ce/text.h>

#include <iterator>
#include <string>

#include "shell/associations.h"

namespace {

// The device list's texts, in the order of kDeviceNames.
constexpr const WCHAR* kDeviceEntries[] = {u"COM1:シリアルポート1",  u"COM2:シリアルポート2",
                                           u"COM3:シリアルポート3",  u"COM4:シリアルポート4",
                                           u"TGX1:ノルダビアTGX-30", u"ソフトウェアシンセサイザ"};

// While the dialog is open: its pages and the tab control's own window procedure.
HWND basicPageWindow = nullptr;
HWND devicePageWindow = nullptr;
WNDPROC previousTabProcedure = nullptr;

// The tab control's procedure while the dialog is open: at every repaint, shows the page
// of the selected tab and hides the other, then lets the control do its own work.
LRESULT TabProcedure(HWND tabs, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    const LRESULT selected = SendMessageW(tabs, TCM_GETCURSEL, 0, 0);
    if (selected == 0 || selected == 1) {
      ShowWindow(basicPageWindow, selected == 0 ? SW_SHOW : SW_HIDE);
      ShowWindow(devicePageWindow, selected == 1 ? SW_SHOW : SW_HIDE);
    }
  }
  return CallWindowProcW(previousTabProcedure, tabs, message, wParam, lParam);
}

// Puts a page at x 4, just below the tabs of its parent tab control.
void PlaceBelowTabs(HWND page) {
  RECT tab{};
  SendMessageW(GetParent(page), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
  SetWindowPos(page, nullptr, 4, tab.bottom + 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void InsertTab(HWND tabs, int index, const WCHAR* text) {
  std::u16string label(text);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = label.data();
  SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

bool IsChecked(HWND page, int id) { return SendDlgItemMessageW(page, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

}  // namespace

int DeviceEntryFor(LPCWSTR deviceName) {
  static constexpr struct {
    const WCHAR* name;
    int entry;
  } kMatches[] = {{u"WMM1:", 0}, {u"COM1:", 0}, {u"COM2:", 1}, {u"COM3:", 2},
                  {u"COM4:", 3}, {u"TGX1:", 4}, {u"SSS1:", 5}};
  for (const auto& match : kMatches) {
    if (wcsstr(deviceName, match.name) != nullptr) return match.entry;
  }
  return -1;
}

LRESULT SettingsDialogPart::OnCommand(WORD, WORD id, LPARAM) { return OkCancelCommand(id); }

INT_PTR BasicSettingsPage::OnInitDialog() {
  PlaceBelowTabs(window);
  for (int id = kShowStatus; id <= kTopMost; ++id)
    SetWindowPos(GetDlgItem(window, id), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return 0;
}

INT_PTR DeviceSettingsPage::OnInitDialog() {
  PlaceBelowTabs(window);
  for (const WCHAR* entry : kDeviceEntries)
    SendDlgItemMessageW(window, kDeviceList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  SendDlgItemMessageW(window, kDeviceList, CB_SETCURSEL, 0, 0);
  return 0;
}

INT_PTR SettingsDialog::OnInitDialog() {
  HWND tabs = GetDlgItem(window, kTabs);
  InsertTab(tabs, 0, u"基本");
  InsertTab(tabs, 1, u"ﾃﾞﾊﾞｲｽ");
  if (owner != nullptr) {
    basicPage.CreateModeless(BasicSettingsPage::kResource, *owner, tabs);
    devicePage.CreateModeless(DeviceSettingsPage::kResource, *owner, tabs);
  }
  basicPageWindow = basicPage.window;
  devicePageWindow = devicePage.window;
  ShowWindow(basicPageWindow, SW_SHOW);
  ShowWindow(devicePageWindow, SW_HIDE);

  // Subclassed through the pointer-sized window long: a 32-bit one cannot hold the address.
  previousTabProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(tabs, GWLP_WNDPROC));
  if (previousTabProcedure != nullptr) SetWindowLongPtrW(tabs, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TabProcedure));

  // The boxes show where the main window stands now, not the stored place.
  RECT place{};
  GetWindowRect(GetParent(window), &place);
  SetDlgItemInt(basicPageWindow, BasicSettingsPage::kLeftBox, static_cast<UINT>(place.left), TRUE);
  SetDlgItemInt(basicPageWindow, BasicSettingsPage::kTopBox, static_cast<UINT>(place.top), TRUE);

  static constexpr struct {
    const WCHAR* value;
    int box;
  } kSwitches[] = {{settings::kShowStatus, BasicSettingsPage::kShowStatus},
                   {settings::kMidFile, BasicSettingsPage::kMidFile},
                   {settings::kSuspend, BasicSettingsPage::kSuspend},
                   {settings::kTopMost, BasicSettingsPage::kTopMost}};
  for (const auto& setting : kSwitches) {
    LONG on = 0;
    if (settingsKey.ReadDword(setting.value, on) && on != 0)
      SendDlgItemMessageW(basicPageWindow, setting.box, BM_SETCHECK, BST_CHECKED, 0);
  }

  WCHAR device[settings::kStringChars] = {};
  if (settingsKey.ReadString(settings::kDeviceName, device)) {
    if (const int entry = DeviceEntryFor(device); entry >= 0)
      SendDlgItemMessageW(devicePageWindow, DeviceSettingsPage::kDeviceList, CB_SETCURSEL, entry, 0);
  }
  return 0;
}

void SettingsDialog::OnOK() {
  HWND basic = basicPage.window;
  const auto left = static_cast<LONG>(GetDlgItemInt(basic, BasicSettingsPage::kLeftBox, nullptr, TRUE));
  const auto top = static_cast<LONG>(GetDlgItemInt(basic, BasicSettingsPage::kTopBox, nullptr, TRUE));
  settingsKey.WriteDword(settings::kLeft, left);
  settingsKey.WriteDword(settings::kTop, top);
  settingsKey.WriteDword(settings::kShowStatus, IsChecked(basic, BasicSettingsPage::kShowStatus) ? 1 : 0);

  // Unchecking the box leaves an association in place. The flag says the association
  // stands only when this OK wrote it.
  const bool associated = IsChecked(basic, BasicSettingsPage::kMidFile) && AssociateSongFiles();
  settingsKey.WriteDword(settings::kMidFile, associated ? 1 : 0);

  const bool topMost = IsChecked(basic, BasicSettingsPage::kTopMost);
  settingsKey.WriteDword(settings::kSuspend, IsChecked(basic, BasicSettingsPage::kSuspend) ? 1 : 0);
  settingsKey.WriteDword(settings::kTopMost, topMost ? 1 : 0);

  // A list that failed to fill has no selection: the stored device then stays as it was.
  const LRESULT entry = SendDlgItemMessageW(devicePage.window, DeviceSettingsPage::kDeviceList, CB_GETCURSEL, 0, 0);
  if (entry >= 0 && entry < static_cast<LRESULT>(std::size(kDeviceNames)))
    settingsKey.WriteString(settings::kDeviceName, kDeviceNames[entry]);

  // The window moves at once; turning "always on top" off takes effect at the next start.
  SetWindowPos(GetParent(window), HWND_TOPMOST, left, top, 0, 0, topMost ? SWP_NOSIZE : SWP_NOSIZE | SWP_NOZORDER);
  EndDialog(window, 0);
}
