#include "lite/setup_settings.h"

#include <ce/registry.h>
#include <ce/text.h>

#include <algorithm>
#include <iterator>

#include "settings/settings_key.h"

namespace lite {
namespace {

struct Number {
  const WCHAR* name;
  LONG SetupSettings::*field;
};
// In the order the setup reads and writes them.
constexpr Number kNumbers[] = {{settings::kVolumeSpeed, &SetupSettings::volumeSpeed},
                               {settings::kShowVolume, &SetupSettings::showVolume},
                               {settings::kTopMost, &SetupSettings::topMost},
                               {settings::kLeft, &SetupSettings::left},
                               {settings::kTop, &SetupSettings::top},
                               {settings::kMidFile, &SetupSettings::midFile},
                               {u"DkqFile", &SetupSettings::dkqFile},
                               {settings::kSuspend, &SetupSettings::suspend}};

// Creates the settings key when missing; answers whether this call created it.
bool CreatedSettingsKeyNow() {
  WCHAR keyClass[16] = {};
  wcscpy(keyClass, settings::kKeyClass);
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(settings::kRoot, settings::kKeyPath, 0, keyClass, 0, settings::kAccess, nullptr, &key,
                      &disposition) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return disposition == REG_CREATED_NEW_KEY;
}

}  // namespace

SetupSettings LoadSetupSettings() {
  SetupSettings loaded;
  if (CreatedSettingsKeyNow()) {
    loaded.topMost = 1;
    SaveSetupSettings(loaded);
    return loaded;
  }
  SettingsKey key;
  for (const Number& number : kNumbers) key.ReadDword(number.name, loaded.*number.field);
  WCHAR device[settings::kStringChars] = {};
  if (key.ReadString(settings::kDeviceName, device)) std::copy(device, device + settings::kStringChars, loaded.deviceName);
  return loaded;
}

bool SettingsKeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(settings::kRoot, settings::kKeyPath, 0, settings::kAccess, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void SaveSetupSettings(const SetupSettings& settings) {
  SettingsKey key;
  key.WriteString(settings::kDeviceName, settings.deviceName);
  for (const Number& number : kNumbers) key.WriteDword(number.name, settings.*number.field);
}

int DeviceEntryFor(LPCWSTR deviceName) {
  for (int entry = 0; entry < static_cast<int>(std::size(kDeviceNames)); ++entry) {
    if (wcsstr(deviceName, kDeviceNames[entry]) != nullptr) return entry;
  }
  return -1;
}

}  // namespace lite
