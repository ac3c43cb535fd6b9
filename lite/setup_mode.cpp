// The setup dialog: one dialog whose tab control shows four pages by hiding and showing
// the dialog's own controls, a meter-speed trackbar with three radio buttons for its zones,
// and the buttons that save ("更新"), save and start the player ("起動") or leave ("ｷｬﾝｾﾙ").
#include "lite/setup_mode.h"

#include <ce/controls.h>
#include <ce/dialogs.h>
#include <ce/messages.h>
#include <ce/process.h>
#include <ce/resources.h>
#include <ce/tabcontrol.h>
#include <ce/text.h>
#include <ce/trackbar.h>
#include <ce/windows.h>

#include <iterator>
#include <string>

#include "lite/associations.h"
#include "lite/launcher.h"
#include "lite/setup_settings.h"
#include "modal/modal_dialog.h"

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
constexpr const WCHAR* kDeviceEntries[] = {u"COM1:シリアルポート1",  u"COM2:シリアルポート2",
                                           u"COM3:シリアルポート3",  u"COM4:シリアルポート4",
                                           u"TGX1:ノルダビアTGX-30", u"SSS1:ソフトウェアシンセサイザ"};
static_assert(std::size(kDeviceEntries) == std::size(kDeviceNames));

// The controls of a page: ids first to last (none when last < first).
struct PageControls {
  int first, last;
};
constexpr PageControls kPages[] = {{2000, 2013}, {0, -1}, {kDevice, kDevice}, {kSuspend, kSuspend}};
constexpr int kPageCount = static_cast<int>(std::size(kPages));

// The one setup dialog of the process, while it runs.
struct Setup {
  HWND dialog = nullptr;
  HICON icon = nullptr;
  int pageShown = 0;
  SetupSettings settings;
  WNDPROC previousTabs = nullptr, previousSpeed = nullptr;
  WNDPROC previousRadio[3] = {};  // "速い", "標準", "遅い"
};
Setup setup;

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

// The tab control's own repaint shows the page of its selection.
LRESULT TabsHook(HWND tabs, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    const auto selected = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
    if (SwitchPage(setup.dialog, selected, setup.pageShown)) setup.pageShown = selected;
  }
  return CallWindowProcW(setup.previousTabs, tabs, message, wParam, lParam);
}

// Arrow keys and pen moves on the speed trackbar tell the dialog where the thumb stands, so
// the zone's radio button follows. The position is the one before the trackbar acts.
LRESULT SpeedHook(HWND speed, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool arrow = message == WM_KEYDOWN && wParam >= VK_LEFT && wParam <= VK_DOWN;
  if (arrow || (message == WM_MOUSEMOVE && wParam == MK_LBUTTON) || message == WM_LBUTTONUP)
    PostMessageW(GetParent(speed), WM_COMMAND, kSpeedChanged, SendMessageW(speed, TBM_GETPOS, 0, 0));
  return CallWindowProcW(setup.previousSpeed, speed, message, wParam, lParam);
}

// A radio button checked by the user (it has the focus) moves the trackbar to its preset; one
// checked by the trackbar's zone does not.
LRESULT RadioHook(HWND radio, UINT message, WPARAM wParam, LPARAM lParam) {
  const int id = GetDlgCtrlID(radio);
  if (message == BM_SETCHECK && wParam != 0 && GetFocus() == radio) {
    static constexpr LONG kPresets[] = {kFastest, 0, kSlowest};
    SendDlgItemMessageW(GetParent(radio), kSpeed, TBM_SETPOS, TRUE, kPresets[id - kFast]);
  }
  return CallWindowProcW(setup.previousRadio[id - kFast], radio, message, wParam, lParam);
}

WNDPROC Hook(HWND dialog, int id, WNDPROC hook) {
  HWND control = GetDlgItem(dialog, id);
  auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
  if (previous) SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook));
  return previous;
}

void CheckZone(HWND dialog, LPARAM position) {
  const LONG speed = static_cast<LONG>(position);
  CheckRadioButton(dialog, kFast, kSlow, speed < -7 ? kSlow : speed > 7 ? kFast : kNormal);
}

void SetCheck(HWND dialog, int id, LONG on) {
  if (on != 0) SendDlgItemMessageW(dialog, id, BM_SETCHECK, BST_CHECKED, 0);
}
bool IsChecked(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void Init(HWND dialog) {
  setup.dialog = dialog;
  setup.pageShown = 0;
  setup.icon = reinterpret_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(102), IMAGE_ICON, 16, 16, 0));
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(setup.icon));

  SendDlgItemMessageW(dialog, kSpeed, TBM_SETRANGE, FALSE, MAKELONG(kSlowest, kFastest));
  for (int id = kFast; id <= kSlow; ++id) setup.previousRadio[id - kFast] = Hook(dialog, id, RadioHook);
  setup.previousSpeed = Hook(dialog, kSpeed, SpeedHook);
  setup.previousTabs = Hook(dialog, kTabs, TabsHook);

  for (int page = 0; page < kPageCount; ++page) {
    std::u16string text(kPageNames[page]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendDlgItemMessageW(dialog, kTabs, TCM_INSERTITEMW, page, reinterpret_cast<LPARAM>(&item));
  }
  for (const WCHAR* entry : kDeviceEntries)
    SendDlgItemMessageW(dialog, kDevice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));

  const SetupSettings& settings = setup.settings = LoadSetupSettings();
  if (const int entry = DeviceEntryFor(settings.deviceName); entry >= 0)
    SendDlgItemMessageW(dialog, kDevice, CB_SETCURSEL, entry, 0);
  SetDlgItemInt(dialog, kLeftBox, static_cast<UINT>(settings.left), TRUE);
  SetDlgItemInt(dialog, kTopBox, static_cast<UINT>(settings.top), TRUE);
  SendDlgItemMessageW(dialog, kSpeed, TBM_SETPOS, TRUE, settings.volumeSpeed);
  PostMessageW(dialog, WM_COMMAND, kSpeedChanged, settings.volumeSpeed);
  SetCheck(dialog, kMidFile, settings.midFile);
  SetCheck(dialog, kDkqFile, settings.dkqFile);
  SetCheck(dialog, kSuspend, settings.suspend);
  SetCheck(dialog, kTopMost, settings.topMost);
  SetCheck(dialog, kShowVolume, settings.showVolume);
  ShowPage(dialog, 0);
  SetForegroundWindow(dialog);
}

// An edit that does not hold a number keeps the setting as it was.
void ReadNumber(HWND dialog, int id, LONG& setting) {
  BOOL translated = FALSE;
  const UINT number = GetDlgItemInt(dialog, id, &translated, TRUE);
  if (translated) setting = static_cast<LONG>(number);
}

void Save(HWND dialog) {
  const bool keyOpens = SettingsKeyExists();
  if (!keyOpens) MessageBoxW(dialog, u"レジストリが開けません", u"予期しないエラー", MB_ICONEXCLAMATION);
  SetupSettings& settings = setup.settings;
  ReadNumber(dialog, kLeftBox, settings.left);
  ReadNumber(dialog, kTopBox, settings.top);
  settings.midFile = ApplyAssociation(IsChecked(dialog, kMidFile), kSongFiles);
  settings.dkqFile = ApplyAssociation(IsChecked(dialog, kDkqFile), kListFiles);
  settings.topMost = IsChecked(dialog, kTopMost);
  settings.showVolume = IsChecked(dialog, kShowVolume);
  settings.volumeSpeed = static_cast<LONG>(SendDlgItemMessageW(dialog, kSpeed, TBM_GETPOS, 0, 0));
  settings.suspend = IsChecked(dialog, kSuspend);
  const LRESULT entry = SendDlgItemMessageW(dialog, kDevice, CB_GETCURSEL, 0, 0);
  if (entry >= 0 && entry < static_cast<LRESULT>(std::size(kDeviceNames)))
    wcscpy(settings.deviceName, kDeviceNames[entry]);
  if (keyOpens) SaveSetupSettings(settings);
}

INT_PTR SetupDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Init(dialog);
    return FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case kCancel:
      DestroyIcon(setup.icon);
      setup.icon = nullptr;
      EndDialog(dialog, 1);
      return TRUE;
    case kUpdate:
      Save(dialog);
      return TRUE;
    case kStart:
      Save(dialog);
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

void RunSetupMode(HINSTANCE instance) { modal::RunModalDialog(instance, 112, nullptr, SetupDialog, nullptr); }

}  // namespace lite
