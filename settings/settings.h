// The settings record: every value of the settings key in one load and one save. A value
// that is missing, of another type or too long loads as empty, and each reader applies its
// own default to it; the defaults of the schema and the compact setup's first-run choices
// are named here.
#pragma once
#include <ce/types.h>

#include <optional>
#include <string>

namespace settings {

struct Record {
  std::optional<LONG> left, top;  // the player window's screen position
  std::optional<LONG> topMost;    // nonzero: the window stays above the others
  std::optional<LONG> showStatus;  // the player's status switch, with no behaviour of its own
  std::optional<LONG> midFile, dkqFile;  // the user asked for the file-type association
  std::optional<LONG> suspend;           // nonzero: the device does not sleep while playing
  std::optional<LONG> showVolume;        // nonzero: the level meters are drawn
  std::optional<LONG> volumeSpeed;       // -20 slowest to 20 fastest meters
  std::optional<std::u16string> deviceName;  // at most 5 characters
  // Whether anything is stored as "DeviceName", readable or not.
  bool deviceNameStored = false;
};

// The schema's defaults for a value that is missing.
inline constexpr LONG kDefaultShowVolume = 1;
inline constexpr LONG kDefaultNumber = 0;  // every other number
// The device the players use, and store on a first start, when none is set.
inline constexpr const WCHAR* kFirstDevice = u"COM1:";

// How a load or save reaches the key: creating it when missing, or only when it exists.
enum class Access { kCreate, kExisting };

struct Loaded {
  Record record;
  bool opened = false;      // the key could be opened (or created)
  bool createdNow = false;  // this load created the key: a first start
};

// Reads every value in one opening of the key.
Loaded Load(Access access);

// Writes every value the record holds (an empty one is left as it is stored); answers
// whether the key could be opened. With kExisting nothing is written to a missing key.
bool Save(const Record& record, Access access);

// Whether the settings key exists.
bool KeyExists();

// The compact setup's values for a first run: meters on, window on top, "COM1:", the rest 0.
Record CompactFirstRun();

// The power guard's notes in the settings key: what a time-out held before the guard set
// it to 0. A note holds the old number, or nothing for a time-out that was missing.
struct PowerNote {
  std::optional<DWORD> was;
};
// Keeps the note, creating the key when missing; answers whether it was stored.
bool WritePowerNote(const WCHAR* name, const PowerNote& note);
// The note, when one is stored (the key is not created).
std::optional<PowerNote> ReadPowerNote(const WCHAR* name);
void ErasePowerNote(const WCHAR* name);

}  // namespace settings
