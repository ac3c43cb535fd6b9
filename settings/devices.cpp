/*
 * Sorts stored device names into kinds and device-list entries by case-sensitive substring tests
 * against the tables of devices.h, so any name that contains "COM" anywhere counts as serial.
 */
#include "settings/devices.h"

#include <ce/text.h>

namespace settings {

bool HoldsMark(LPCWSTR name, DeviceKind kind) {
  for (const DeviceFamily& family : kDeviceFamilies) {
    if (family.kind == kind) return name != nullptr && wcsstr(name, family.mark) != nullptr;
  }
  return false;
}

std::optional<DeviceKind> KindOf(LPCWSTR name) {
  for (const DeviceFamily& family : kDeviceFamilies) {
    if (HoldsMark(name, family.kind)) return family.kind;
  }
  return std::nullopt;
}

int DeviceEntryFor(LPCWSTR storedName, SystemMidiEntry systemMidi) {
  if (storedName == nullptr) return -1;
  // With kFirst a stored "WMM1:" selects entry 0, the "COM1:" row; with kNone it matches no stored
  // name and ends at -1.
  if (systemMidi == SystemMidiEntry::kFirst && wcsstr(storedName, u"WMM1:") != nullptr) return 0;
  for (int entry = 0; entry < kDeviceCount; ++entry) {
    if (wcsstr(storedName, kDeviceList[entry].storedName) != nullptr) return entry;
  }
  return -1;
}

}  // namespace settings
