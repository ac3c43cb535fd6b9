// The setup dialog: one dialog whose tab control shows four pages by hiding and showing
// the dialog's own controls, a meter-speed trackbar with three radio buttons for its zones,
// and the buttons that save ("更新"), save and start the player ("起動") or leave ("ｷｬﾝｾﾙ").
#include "lite/setup_mode.h"

#include <ce/controls.h>
#include <ce/dialogs.h>
#include <ce/gdi.h>
#include <ce/messages.h>
#include <ce/process.h>
#include <ce/resources.h>
#include <ce/tabcontrol.h>
#include <ce/text.h>
#include <ce/trackbar.h>
#include <ce/windows.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "lite/associations.h"
#include "lite/launcher.h"
#include "lite/setup_settings.h"
#include "settings/devices.h"
#include "settings/settings.h"
#include "window_state/window_state.h"

namespace lite {
namespace {

enum : int {
  kCancel = 2,
  kStart = 1027,
  kUpdate = 1028,
  kTabs = 1031,
  kSpeedChanged = 2000,  // a command of its own, and the meter group box's id
  kFast = 2002,
  kNormal = 2003,
  kSlow = 2004,
  kTopBox = 2007,
  kLeftBox = 2008,
  kShowVolume = 2009,
  kSpeed = 2010,
  kMidFile = 2011,
  kDkqFile = 2012,
  kTopMost = 2013,
  kDevice = 2100,
  kSuspend = 2150,
};

constexpr LONG kSlowest = -20, kFastest = 20;

constexpr const WCHAR* kPageNames[] = {u"基本1", u"基本2", u"ﾃﾞﾊﾞｲｽ", u"ｼｽﾃﾑ"};
// The controls of a page: ids first to last (none when last < first).
struct PageControls {
  int first, last;
};
constexpr PageControls kPages[] = {{2000, 2013}, {0, -1}, {kDevice, kDevice}, {kSuspend, kSuspend}};
constexpr int kPageCount = static_cast<int>(std::size(kPages));

// The setup dialog's state while it runs, kept in the dialog's own slot.
struct Setup {
  HICON icon = nullptr;
  int pageShown = 0;
  SetupSettings settings;
};

void ShowPage(HWND dialog, int page) {
  for (int id = kPages[page].first; id <= kPages[page].last; ++id)
    SetWindowPos(GetDlgItem(dialog, id), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
}

// Hides page `shown` and shows page `selected`; answers false when they are the same.
bool SwitchPage(HWND dialog, int selected, int shown) {
  if (selected == shown || selected < 0 || selected >= kPageCount) return false;
  for (int id = kPages[shown].first; id <= kPages[shown].last; ++id) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
  ShowPage(dialog, selected);
  return true;
}

using window_state::Subclass;

// The tab control's own repaint shows the page of its selection.
LRESULT TabsHook(Setup& setup, const Subclass& self, HWND tabs, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    const auto selected = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
    if (SwitchPage(GetParent(tabs), selected, setup.pageShown)) setup.pageShown = selected;
  }
  return self.PassOn(tabs, message, wParam, lParam);
}

void PostSpeed(HWND speed) {
  PostMessageW(GetParent(speed), WM_COMMAND, kSpeedChanged, SendMessageW(speed, TBM_GETPOS, 0, 0));
}

// Arrow keys and pen moves on the speed trackbar tell the dialog where the thumb stands, so
// the zone's radio button follows: after a key has moved it, and as the pen drags it.
LRESULT SpeedHook(const Subclass& self, HWND speed, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && wParam >= VK_LEFT && wParam <= VK_DOWN) {
    const LRESULT result = self.PassOn(speed, message, wParam, lParam);
    PostSpeed(speed);
    return result;
  }
  if ((message == WM_MOUSEMOVE && wParam == MK_LBUTTON) || message == WM_LBUTTONUP) PostSpeed(speed);
  return self.PassOn(speed, message, wParam, lParam);
}

// A radio button checked by the user (it has the focus) moves the trackbar to its preset; one
// checked by the trackbar's zone does not.
LRESULT RadioHook(const Subclass& self, HWND radio, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == BM_SETCHECK && wParam != 0 && GetFocus() == radio) {
    static constexpr LONG kPresets[] = {kFastest, 0, kSlowest};
    SendDlgItemMessageW(GetParent(radio), kSpeed, TBM_SETPOS, TRUE, kPresets[GetDlgCtrlID(radio) - kFast]);
  }
  return self.PassOn(radio, message, wParam, lParam);
}

void CheckZone(HWND dialog, LPARAM position) {
  const LONG speed = static_cast<LONG>(position);
  CheckRadioButton(dialog, kFast, kSlow, speed < -7 ? kSlow : speed > 7 ? kFast : kNormal);
}

void SetCheck(HWND dialog, int id, LONG on) {
  if (on != 0) SendDlgItemMessageW(dialog, id, BM_SETCHECK, BST_CHECKED, 0);
}
bool IsChecked(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The device box is made as wide as its longest entry (within the dialog), so the selected
// entry shows whole. Around the text: the sunken frame, the field's inset and margin, and
// the button.
void FitDeviceBox(HWND dialog) {
  constexpr LONG kAroundText = 2 + 2 + 1 + 1 + 2, kMargin = 4;
  HWND box = GetDlgItem(dialog, kDevice);
  HDC dc = GetDC(box);
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
  LONG widest = 0;
  for (const settings::DeviceEntry& entry : settings::kDeviceList) {
    SIZE size{};
    GetTextExtentPoint32W(dc, entry.compactLabel, static_cast<int>(wcslen(entry.compactLabel)), &size);
    widest = std::max(widest, size.cx);
  }
  SelectObject(dc, previous);
  ReleaseDC(box, dc);
  RECT place{}, client{};
  GetWindowRect(box, &place);
  GetClientRect(dialog, &client);
  POINT corner{place.left, place.top};
  ScreenToClient(dialog, &corner);
  const LONG needed = widest + kAroundText + GetSystemMetrics(SM_CXVSCROLL);
  if (place.right - place.left >= needed) return;
  const LONG width = std::min(needed, client.right - 2 * kMargin);
  const LONG left = std::clamp(client.right - kMargin - width, kMargin, corner.x);
  SetWindowPos(box, nullptr, left, corner.y, width, place.bottom - place.top, SWP_NOZORDER);
}

void Init(HWND dialog, Setup& setup) {
  setup.pageShown = 0;
  setup.icon = reinterpret_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(102), IMAGE_ICON, 16, 16, 0));
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(setup.icon));

  SendDlgItemMessageW(dialog, kSpeed, TBM_SETRANGE, FALSE, MAKELONG(kSlowest, kFastest));
  for (int id = kFast; id <= kSlow; ++id) Subclass::Install(GetDlgItem(dialog, id), RadioHook);
  Subclass::Install(GetDlgItem(dialog, kSpeed), SpeedHook);
  Subclass::Install(GetDlgItem(dialog, kTabs), [&setup](const Subclass& self, HWND tabs, UINT message, WPARAM wParam,
                                                        LPARAM lParam) {
    return TabsHook(setup, self, tabs, message, wParam, lParam);
  });

  for (int page = 0; page < kPageCount; ++page) {
    std::u16string text(kPageNames[page]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendDlgItemMessageW(dialog, kTabs, TCM_INSERTITEMW, page, reinterpret_cast<LPARAM>(&item));
  }
  for (const settings::DeviceEntry& entry : settings::kDeviceList)
    SendDlgItemMessageW(dialog, kDevice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.compactLabel));
  FitDeviceBox(dialog);

  const SetupSettings& stored = setup.settings = LoadSetupSettings();
  if (const int entry = settings::DeviceEntryFor(stored.deviceName, settings::SystemMidiEntry::kNone); entry >= 0)
    SendDlgItemMessageW(dialog, kDevice, CB_SETCURSEL, entry, 0);
  SetDlgItemInt(dialog, kLeftBox, static_cast<UINT>(stored.left), TRUE);
  SetDlgItemInt(dialog, kTopBox, static_cast<UINT>(stored.top), TRUE);
  SendDlgItemMessageW(dialog, kSpeed, TBM_SETPOS, TRUE, stored.volumeSpeed);
  PostMessageW(dialog, WM_COMMAND, kSpeedChanged, stored.volumeSpeed);
  SetCheck(dialog, kMidFile, stored.midFile);
  SetCheck(dialog, kDkqFile, stored.dkqFile);
  SetCheck(dialog, kSuspend, stored.suspend);
  SetCheck(dialog, kTopMost, stored.topMost);
  SetCheck(dialog, kShowVolume, stored.showVolume);
  ShowPage(dialog, 0);
  SetForegroundWindow(dialog);
}

// An edit that does not hold a number keeps the setting as it was.
void ReadNumber(HWND dialog, int id, LONG& setting) {
  BOOL translated = FALSE;
  const UINT number = GetDlgItemInt(dialog, id, &translated, TRUE);
  if (translated) setting = static_cast<LONG>(number);
}

void Save(HWND dialog, SetupSettings& chosen) {
  const bool keyOpens = settings::KeyExists();
  if (!keyOpens) MessageBoxW(dialog, u"レジストリが開けません", u"予期しないエラー", MB_ICONEXCLAMATION);
  ReadNumber(dialog, kLeftBox, chosen.left);
  ReadNumber(dialog, kTopBox, chosen.top);
  chosen.midFile = ApplyAssociation(IsChecked(dialog, kMidFile), kSongFiles);
  chosen.dkqFile = ApplyAssociation(IsChecked(dialog, kDkqFile), kListFiles);
  chosen.topMost = IsChecked(dialog, kTopMost);
  chosen.showVolume = IsChecked(dialog, kShowVolume);
  chosen.volumeSpeed = static_cast<LONG>(SendDlgItemMessageW(dialog, kSpeed, TBM_GETPOS, 0, 0));
  chosen.suspend = IsChecked(dialog, kSuspend);
  const LRESULT entry = SendDlgItemMessageW(dialog, kDevice, CB_GETCURSEL, 0, 0);
  if (entry >= 0 && entry < settings::kDeviceCount) wcscpy(chosen.deviceName, settings::kDeviceList[entry].storedName);
  if (keyOpens) SaveSetupSettings(chosen);
}

INT_PTR SetupDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Init(dialog, *window_state::KeepDialogState<Setup>(dialog, lParam));
    return FALSE;
  }
  Setup* setup = window_state::DialogState<Setup>(dialog);
  if (message != WM_COMMAND || setup == nullptr) return FALSE;
  switch (LOWORD(wParam)) {
    case kCancel:
      DestroyIcon(setup->icon);
      setup->icon = nullptr;
      EndDialog(dialog, 1);
      return TRUE;
    case kUpdate:
      Save(dialog, setup->settings);
      return TRUE;
    case kStart:
      Save(dialog, setup->settings);
      LaunchPlayerWithFile(dialog);
      EndDialog(dialog, 1);
      return TRUE;
    case kSpeedChanged:
      CheckZone(dialog, lParam);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void RunSetupMode(HINSTANCE instance) {
  Setup setup;
  window_state::RunModalDialog(instance, 112, nullptr, SetupDialog, &setup);
}

}  // namespace lite
