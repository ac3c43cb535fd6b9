#include "shell/settings_dialog.h"

#include <ce/controls.h>
#include <ce/dialogs.h>
#include <ce/tabcontrol.h>
#include <ce/text.h>

#include <optional>
#include <string>

#include "settings/devices.h"
#include "settings/settings.h"
#include "shell/associations.h"
#include "window_state/window_state.h"

namespace {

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

LRESULT SettingsDialogPart::OnCommand(WORD, WORD id, LPARAM) { return OkCancelCommand(id); }

INT_PTR BasicSettingsPage::OnInitDialog() {
  PlaceBelowTabs(window);
  for (int id = kShowStatus; id <= kTopMost; ++id)
    SetWindowPos(GetDlgItem(window, id), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return 0;
}

INT_PTR DeviceSettingsPage::OnInitDialog() {
  PlaceBelowTabs(window);
  for (const settings::DeviceEntry& entry : settings::kDeviceList)
    SendDlgItemMessageW(window, kDeviceList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.label));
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
  ShowWindow(basicPage.window, SW_SHOW);
  ShowWindow(devicePage.window, SW_HIDE);

  // At every repaint of the tab control, the page of the selected tab shows and the other
  // hides; then the control does its own work.
  window_state::Subclass::Install(tabs, [this](const window_state::Subclass& self, HWND control, UINT message,
                                               WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
      const LRESULT selected = SendMessageW(control, TCM_GETCURSEL, 0, 0);
      if (selected == 0 || selected == 1) {
        ShowWindow(basicPage.window, selected == 0 ? SW_SHOW : SW_HIDE);
        ShowWindow(devicePage.window, selected == 1 ? SW_SHOW : SW_HIDE);
      }
    }
    return self.PassOn(control, message, wParam, lParam);
  });

  // The boxes show where the main window stands now, not the stored place.
  HWND basic = basicPage.window;
  RECT place{};
  GetWindowRect(GetParent(window), &place);
  SetDlgItemInt(basic, BasicSettingsPage::kLeftBox, static_cast<UINT>(place.left), TRUE);
  SetDlgItemInt(basic, BasicSettingsPage::kTopBox, static_cast<UINT>(place.top), TRUE);

  // A box is checked only for a value that was read and is nonzero.
  const settings::Record stored = settings::Load(settings::Access::kCreate).record;
  const struct {
    const std::optional<LONG>& value;
    int box;
  } switches[] = {{stored.showStatus, BasicSettingsPage::kShowStatus},
                  {stored.midFile, BasicSettingsPage::kMidFile},
                  {stored.suspend, BasicSettingsPage::kSuspend},
                  {stored.topMost, BasicSettingsPage::kTopMost}};
  for (const auto& setting : switches) {
    if (setting.value.value_or(0) != 0) SendDlgItemMessageW(basic, setting.box, BM_SETCHECK, BST_CHECKED, 0);
  }

  if (stored.deviceName) {
    const int entry = settings::DeviceEntryFor(stored.deviceName->c_str(), settings::SystemMidiEntry::kFirst);
    if (entry >= 0) SendDlgItemMessageW(devicePage.window, DeviceSettingsPage::kDeviceList, CB_SETCURSEL, entry, 0);
  }
  return 0;
}

void SettingsDialog::OnOK() {
  HWND basic = basicPage.window;
  settings::Record chosen;
  const auto left = static_cast<LONG>(GetDlgItemInt(basic, BasicSettingsPage::kLeftBox, nullptr, TRUE));
  const auto top = static_cast<LONG>(GetDlgItemInt(basic, BasicSettingsPage::kTopBox, nullptr, TRUE));
  chosen.left = left;
  chosen.top = top;
  chosen.showStatus = IsChecked(basic, BasicSettingsPage::kShowStatus) ? 1 : 0;
  // Unchecking the box leaves an association in place. The flag says the association
  // stands only when this OK wrote it.
  const bool associated = IsChecked(basic, BasicSettingsPage::kMidFile) && AssociateSongFiles();
  chosen.midFile = associated ? 1 : 0;
  const bool topMost = IsChecked(basic, BasicSettingsPage::kTopMost);
  chosen.suspend = IsChecked(basic, BasicSettingsPage::kSuspend) ? 1 : 0;
  chosen.topMost = topMost ? 1 : 0;
  // A list that failed to fill has no selection: the stored device then stays as it was.
  const LRESULT entry = SendDlgItemMessageW(devicePage.window, DeviceSettingsPage::kDeviceList, CB_GETCURSEL, 0, 0);
  if (entry >= 0 && entry < settings::kDeviceCount) chosen.deviceName = settings::kDeviceList[entry].storedName;
  settings::Save(chosen, settings::Access::kCreate);

  // The window moves at once; turning "always on top" off takes effect at the next start.
  SetWindowPos(GetParent(window), HWND_TOPMOST, left, top, 0, 0, topMost ? SWP_NOSIZE : SWP_NOSIZE | SWP_NOZORDER);
  EndDialog(window, 0);
}
