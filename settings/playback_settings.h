// The values the playback engine runs by, read from the settings key by the program that
// owns the engine and handed to it at each start and resume.
#pragma once
#include <optional>
#include <string>

#include <ce/types.h>

struct PlaybackSettings {
  // "DeviceName"; empty when the key or the value is missing, or the name is longer than
  // five characters.
  std::u16string deviceName;
  // "Suspend": the sequencer keeps the device awake while it plays.
  bool suspend = false;
  // Steps between two resets of the idle timer: 9990 when the device has a battery idle
  // time-out, else 0 (every step).
  DWORD idleThreshold = 0;
  // "ShowVolume" and "VolumeSpeed", taken only from a settings key that already existed
  // when the sequencer's reads began; absent values leave the meters on at their default
  // pace.
  bool showVolume = true;
  std::optional<LONG> volumeSpeed;
};

// Reads the values in the order the engine has always read them: "DeviceName" without
// creating the key, then "Suspend" when `readSuspend` (which creates the key), then the
// power time-out, then the meter settings.
PlaybackSettings ReadPlaybackSettings(bool readSuspend);
