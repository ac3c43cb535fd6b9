// Power: the idle time-outs live in the registry, as the control panel keeps them; the idle
// timer reset is counted and keeps the host from idling and sleeping meanwhile.
#include "ce/power.h"

#include <atomic>

#include "ce/registry.h"
#include "kernel/idle_inhibitor.h"

namespace {

constexpr const WCHAR* kPowerKey = u"SYSTEM\\CurrentControlSet\\Control\\Power";
constexpr DWORD kDefaultTimeout = 180;  // seconds, when the value was never written

std::atomic<uint64_t> idleTimerResets{0};

DWORD ReadTimeout(LPCWSTR valueName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPowerKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return kDefaultTimeout;
  DWORD value = 0;
  DWORD type = REG_NONE;
  DWORD size = sizeof value;
  const LONG result = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value ? value : kDefaultTimeout;
}

BOOL WriteTimeout(LPCWSTR valueName, DWORD seconds) {
  HKEY key = nullptr;
  LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPowerKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                nullptr, &key, nullptr);
  if (result == ERROR_SUCCESS) {
    result = RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seconds), sizeof seconds);
    RegCloseKey(key);
  }
  if (result != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(result));
  return result == ERROR_SUCCESS;
}

BOOL AnswerTimeout(LPCWSTR valueName, PVOID data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *static_cast<DWORD*>(data) = ReadTimeout(valueName);
  return TRUE;
}

}  // namespace

// The getters answer the seconds in *data; the setters take them in param.
BOOL SystemParametersInfoW(UINT action, UINT param, PVOID data, UINT) {
  switch (action) {
    case SPI_GETBATTERYIDLETIMEOUT:
      return AnswerTimeout(u"BattPowerOff", data);
    case SPI_GETEXTERNALIDLETIMEOUT:
      return AnswerTimeout(u"ExtPowerOff", data);
    case SPI_SETBATTERYIDLETIMEOUT:
      return WriteTimeout(u"BattPowerOff", param);
    case SPI_SETEXTERNALIDLETIMEOUT:
      return WriteTimeout(u"ExtPowerOff", param);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

void SystemIdleTimerReset() {
  ++idleTimerResets;
  ce::kernel::NoteIdleTimerReset();
}

namespace ce {
uint64_t IdleTimerResetCount() { return idleTimerResets.load(); }
}  // namespace ce
