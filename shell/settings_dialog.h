// The settings dialog (109) with its two tab pages: "基本" (120: window position, the .mid
// association, suspend, always on top) and "ﾃﾞﾊﾞｲｽ" (121: the MIDI output device). It reads
// the settings key when it opens; "更新" writes it, writes the .mid association when asked
// and moves the main window; "ｷｬﾝｾﾙ" changes nothing.
#pragma once
#include "shell/dialog.h"

// OK and Cancel for control 1 and 2 whatever the notification code, as all three parts
// of the settings dialog take them.
class SettingsDialogPart : public Dialog {
 public:
  LRESULT OnCommand(WORD notification, WORD id, LPARAM lParam) override;
};

// Page 120. Its controls stay above its group boxes.
class BasicSettingsPage : public SettingsDialogPart {
 public:
  static constexpr WORD kResource = 120;
  static constexpr int kShowStatus = 2001;
  static constexpr int kLeftBox = 2008;
  static constexpr int kTopBox = 2009;
  static constexpr int kMidFile = 2010;
  static constexpr int kSuspend = 2011;
  static constexpr int kTopMost = 2012;

  INT_PTR OnInitDialog() override;
};

// Page 121: the device list, filled and set to its first entry.
class DeviceSettingsPage : public SettingsDialogPart {
 public:
  static constexpr WORD kResource = 121;
  static constexpr int kDeviceList = 3001;

  INT_PTR OnInitDialog() override;
};

class SettingsDialog : public SettingsDialogPart {
 public:
  static constexpr WORD kResource = 109;
  static constexpr int kTabs = 2000;

  // Makes the tabs and pages, subclasses the tab control so that the pages follow the
  // selected tab, and shows the main window's place and the stored settings.
  INT_PTR OnInitDialog() override;
  // "更新": writes every setting, the .mid association when checked, and moves the window.
  void OnOK() override;

  BasicSettingsPage basicPage;
  DeviceSettingsPage devicePage;
};

