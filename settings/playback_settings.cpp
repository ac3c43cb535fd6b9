#include "settings/playback_settings.h"

#include <ce/power.h>
#include <ce/registry.h>
#include <ce/text.h>

#include <algorithm>
#include <iterator>

#include "settings/settings_key.h"

namespace {

// A missing key or value, or one longer than five characters, gives an empty name.
std::u16string ReadDeviceName() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(settings::kRoot, settings::kKeyPath, 0, settings::kAccess, &key) != ERROR_SUCCESS) return {};
  WCHAR read[settings::kStringChars] = {};
  DWORD type = REG_NONE;
  DWORD size = sizeof read;
  const bool ok = RegQueryValueExW(key, settings::kDeviceName, nullptr, &type, reinterpret_cast<LPBYTE>(read),
                                   &size) == ERROR_SUCCESS &&
                  type == REG_SZ;
  RegCloseKey(key);
  // A text stored without its terminator must still end inside the buffer.
  if (!ok || std::find(std::begin(read), std::end(read), u'\0') == std::end(read)) return {};
  return read;
}

// The meter settings count only from a settings key that existed before this read.
void ReadMeterSettings(PlaybackSettings& values) {
  WCHAR keyClass[16] = {};
  wcscpy(keyClass, settings::kKeyClass);
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(settings::kRoot, settings::kKeyPath, 0, keyClass, 0, settings::kAccess, nullptr, &key,
                      &disposition) != ERROR_SUCCESS) {
    return;
  }
  RegCloseKey(key);
  if (disposition != REG_OPENED_EXISTING_KEY) return;
  SettingsKey settingsKey;
  LONG value = 0;
  if (settingsKey.ReadDword(settings::kShowVolume, value)) values.showVolume = value != 0;
  if (settingsKey.ReadDword(settings::kVolumeSpeed, value)) values.volumeSpeed = value;
}

}  // namespace

PlaybackSettings ReadPlaybackSettings(bool readSuspend) {
  PlaybackSettings values;
  values.deviceName = ReadDeviceName();
  LONG suspend = 0;
  if (readSuspend) SettingsKey().ReadDword(settings::kSuspend, suspend);
  values.suspend = suspend != 0;
  DWORD batteryTimeout = 0;
  SystemParametersInfoW(SPI_GETBATTERYIDLETIMEOUT, 0, &batteryTimeout, 0);
  values.idleThreshold = batteryTimeout != 0 ? 9990 : 0;
  ReadMeterSettings(values);
  return values;
}
