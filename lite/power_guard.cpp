#include "lite/power_guard.h"

#include <ce/messages.h>
#include <ce/registry.h>
#include <ce/text.h>

#include <optional>

#include "settings/settings_key.h"

namespace lite {
namespace {

constexpr const WCHAR* kPowerKey = u"SYSTEM\\CurrentControlSet\\Control\\Power";

struct Timeout {
  const WCHAR* name;   // in the power key
  const WCHAR* saved;  // in the settings key: what the guard changed
  const WCHAR* question;
};
constexpr Timeout kTimeouts[] = {
    {u"ExtPowerOff", u"SavedExtPowerOff",
     u"外部からのアクセスで外部電源駆動時サスペンド時間が変更されています。\nMelodeck起動前のサスペンド時間に再設定しますか？"},
    {u"BattPowerOff", u"SavedBattPowerOff",
     u"外部からのアクセスでバッテリー駆動時サスペンド時間が変更されています。\nMelodeck起動前のサスペンド時間に再設定しますか？"},
};

// What a value holds: missing, a 4-byte DWORD, or something else.
struct Reading {
  bool present = false;
  std::optional<DWORD> number;  // set for a 4-byte REG_DWORD
};

Reading Read(HKEY key, const WCHAR* name) {
  DWORD type = 0, value = 0, size = sizeof value;
  const LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  if (result == ERROR_FILE_NOT_FOUND) return {};
  if (result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value) return {true, value};
  return {true, std::nullopt};
}

void WriteNumber(HKEY key, const WCHAR* name, DWORD value) {
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// The settings key, opened or created; null when it cannot be.
HKEY CreateSettings() {
  HKEY key = nullptr;
  DWORD disposition = 0;
  WCHAR keyClass[16] = {};
  wcscpy(keyClass, settings::kKeyClass);
  if (RegCreateKeyExW(settings::kRoot, settings::kKeyPath, 0, keyClass, 0, settings::kAccess, nullptr, &key,
                      &disposition) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

// The settings key when it exists.
HKEY OpenSettings() {
  HKEY key = nullptr;
  return RegOpenKeyExW(settings::kRoot, settings::kKeyPath, 0, settings::kAccess, &key) == ERROR_SUCCESS ? key : nullptr;
}

HKEY OpenPowerKey() {
  HKEY key = nullptr;
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPowerKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

void DisableAutoSuspend(HWND owner) {
  HKEY power = OpenPowerKey();
  if (!power) {
    MessageBoxW(owner, u"サスペンドの設定が出来ませんでした", u"エラー", MB_ICONEXCLAMATION);
    return;
  }
  HKEY notes = CreateSettings();
  for (const Timeout& timeout : kTimeouts) {
    const Reading now = Read(power, timeout.name);
    // A time-out that is 0 already needs nothing; one of another type is not the guard's.
    if (now.present && (!now.number || *now.number == 0)) continue;
    if (!notes) continue;  // what cannot be noted is not changed
    // The note goes first, so an interrupted run can always be undone.
    const bool noted = now.present ? RegSetValueExW(notes, timeout.saved, 0, REG_DWORD,
                                                    reinterpret_cast<const BYTE*>(&*now.number), sizeof(DWORD)) ==
                                         ERROR_SUCCESS
                                   : RegSetValueExW(notes, timeout.saved, 0, REG_BINARY, nullptr, 0) == ERROR_SUCCESS;
    if (noted) WriteNumber(power, timeout.name, 0);
  }
  if (notes) RegCloseKey(notes);
  RegCloseKey(power);
}

void RestoreAutoSuspend(HWND owner) {
  HKEY notes = OpenSettings();
  if (!notes) return;
  bool anyNoted = false;
  for (const Timeout& timeout : kTimeouts) anyNoted |= Read(notes, timeout.saved).present;
  if (!anyNoted) {
    RegCloseKey(notes);
    return;
  }
  HKEY power = OpenPowerKey();
  if (!power) {
    RegCloseKey(notes);
    MessageBoxW(owner, u"サスペンドの設定解除が出来ませんでした", u"エラー", MB_ICONEXCLAMATION);
    return;
  }
  for (const Timeout& timeout : kTimeouts) {
    const Reading saved = Read(notes, timeout.saved);
    if (!saved.present) continue;
    // A time-out still at the guard's 0 (or gone) goes back without a question.
    const Reading now = Read(power, timeout.name);
    const bool changedMeanwhile = now.present && now.number != DWORD{0};
    if (!changedMeanwhile || MessageBoxW(owner, timeout.question, u"確認", MB_YESNO | MB_ICONQUESTION) == IDYES) {
      if (saved.number)
        WriteNumber(power, timeout.name, *saved.number);
      else
        RegDeleteValueW(power, timeout.name);
    }
    RegDeleteValueW(notes, timeout.saved);
  }
  RegCloseKey(power);
  RegCloseKey(notes);
}

}  // namespace lite
