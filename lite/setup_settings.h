// The settings that the setup dialog edits, as they stand in the players' shared settings
// key, with the setup's first-run values.
#pragma once
#include <ce/types.h>

namespace lite {

struct SetupSettings {
  LONG volumeSpeed = 0;  // -20 slowest to 20 fastest meters
  LONG showVolume = 1;   // a missing value shows the meters, as the player draws them then
  LONG topMost = 0;
  LONG left = 0;
  LONG top = 0;
  LONG midFile = 0;
  LONG dkqFile = 0;
  LONG suspend = 0;
  WCHAR deviceName[10] = u"COM1:";
};

// Reads the settings; a value that is missing or of another type keeps its default. On the
// first run (no settings key yet) creates the key and writes every value with the first-run
// choices: meters on, window on top, the rest 0, "COM1:".
SetupSettings LoadSetupSettings();

// Writes all nine values; false (and nothing written) when the settings key cannot be opened.
bool SaveSetupSettings(const SetupSettings& settings);

}  // namespace lite
