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
  // Whether anything is stored as "DeviceName", readable or not.
  bool deviceNameStored = false;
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

// Reads the values in one opening of the key, creating it when missing; "Suspend" counts
// only when `readSuspend`.
PlaybackSettings ReadPlaybackSettings(bool readSuspend);
