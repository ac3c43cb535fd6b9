#include "lite/power_guard.h"

#include <ce/messages.h>
#include <ce/power.h>
#include <ce/registry.h>

#include <optional>

#include "settings/settings.h"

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

HKEY OpenPowerKey() {
  HKEY key = nullptr;
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPowerKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS ? key : nullptr;
}

// The power key, made with the platform's default time-outs when it does not exist yet.
HKEY OpenOrMakePowerKey() {
  if (HKEY key = OpenPowerKey()) return key;
  DWORD battery = 0, external = 0;
  SystemParametersInfoW(SPI_GETBATTERYIDLETIMEOUT, 0, &battery, 0);
  SystemParametersInfoW(SPI_GETEXTERNALIDLETIMEOUT, 0, &external, 0);
  SystemParametersInfoW(SPI_SETBATTERYIDLETIMEOUT, battery, nullptr, 0);
  SystemParametersInfoW(SPI_SETEXTERNALIDLETIMEOUT, external, nullptr, 0);
  return OpenPowerKey();
}

}  // namespace

void DisableAutoSuspend(HWND owner) {
  HKEY power = OpenOrMakePowerKey();
  if (!power) {
    MessageBoxW(owner, u"サスペンドの設定が出来ませんでした", u"エラー", MB_ICONEXCLAMATION);
    return;
  }
  for (const Timeout& timeout : kTimeouts) {
    const Reading now = Read(power, timeout.name);
    // A time-out that is 0 already needs nothing; one of another type is not the guard's.
    if (now.present && (!now.number || *now.number == 0)) continue;
    // The note goes first, so an interrupted run can always be undone; what cannot be
    // noted is not changed.
    if (settings::WritePowerNote(timeout.saved, {now.number})) WriteNumber(power, timeout.name, 0);
  }
  RegCloseKey(power);
}

void RestoreAutoSuspend(HWND owner) {
  bool anyNoted = false;
  for (const Timeout& timeout : kTimeouts) anyNoted |= settings::ReadPowerNote(timeout.saved).has_value();
  if (!anyNoted) return;
  HKEY power = OpenPowerKey();
  if (!power) {
    MessageBoxW(owner, u"サスペンドの設定解除が出来ませんでした", u"エラー", MB_ICONEXCLAMATION);
    return;
  }
  for (const Timeout& timeout : kTimeouts) {
    const std::optional<settings::PowerNote> saved = settings::ReadPowerNote(timeout.saved);
    if (!saved) continue;
    // A time-out still at the guard's 0 (or gone) goes back without a question.
    const Reading now = Read(power, timeout.name);
    const bool changedMeanwhile = now.present && now.number != DWORD{0};
    if (!changedMeanwhile || MessageBoxW(owner, timeout.question, u"確認", MB_YESNO | MB_ICONQUESTION) == IDYES) {
      if (saved->was)
        WriteNumber(power, timeout.name, *saved->was);
      else
        RegDeleteValueW(power, timeout.name);
    }
    settings::ErasePowerNote(timeout.saved);
  }
  RegCloseKey(power);
}

}  // namespace lite
