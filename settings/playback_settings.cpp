#include "settings/playback_settings.h"

#include <ce/power.h>

#include "settings/settings.h"

// One reading of the key, which creates it when missing: the meter settings count only from
// a key that existed before it.
PlaybackSettings ReadPlaybackSettings(bool readSuspend) {
  const settings::Loaded stored = settings::Load(settings::Access::kCreate);
  PlaybackSettings values;
  values.deviceName = stored.record.deviceName.value_or(u"");
  values.deviceNameStored = stored.record.deviceNameStored;
  values.suspend = readSuspend && stored.record.suspend.value_or(0) != 0;
  DWORD batteryTimeout = 0;
  SystemParametersInfoW(SPI_GETBATTERYIDLETIMEOUT, 0, &batteryTimeout, 0);
  values.idleThreshold = batteryTimeout != 0 ? 9990 : 0;
  if (stored.opened && !stored.createdNow) {
    if (stored.record.showVolume) values.showVolume = *stored.record.showVolume != 0;
    values.volumeSpeed = stored.record.volumeSpeed;
  }
  return values;
}
