/*
 * Converts between the players' shared settings record and the dialog's SetupSettings. One table
 * of member pointers pairs each numeric record value with its dialog field, so loading copies only
 * the values present over the struct's defaults, and saving fills every value.
 */
#include "lite/setup_settings.h"

#include <ce/text.h>

#include <string>

#include "settings/settings.h"

namespace lite {
namespace {

// Pairs a record value, which may be absent, with the setup field it fills. The same table drives
// reading and writing, so an entry added here is both loaded and saved.
struct Number {
  std::optional<LONG> settings::Record::*stored;
  LONG SetupSettings::*field;
};
constexpr Number kNumbers[] = {{&settings::Record::volumeSpeed, &SetupSettings::volumeSpeed},
                               {&settings::Record::showVolume, &SetupSettings::showVolume},
                               {&settings::Record::topMost, &SetupSettings::topMost},
                               {&settings::Record::left, &SetupSettings::left},
                               {&settings::Record::top, &SetupSettings::top},
                               {&settings::Record::midFile, &SetupSettings::midFile},
                               {&settings::Record::dkqFile, &SetupSettings::dkqFile},
                               {&settings::Record::suspend, &SetupSettings::suspend}};

SetupSettings FromRecord(const settings::Record& record) {
  SetupSettings loaded;
  for (const Number& number : kNumbers) {
    // A missing value leaves the field at its SetupSettings initialiser.
    if (const auto& value = record.*number.stored) loaded.*number.field = *value;
  }
  if (record.deviceName) wcscpy(loaded.deviceName, record.deviceName->c_str());
  return loaded;
}

}  // namespace

SetupSettings LoadSetupSettings() {
  const settings::Loaded stored = settings::Load(settings::Access::kCreate);
  // kCreate makes the key when it is absent, and createdNow marks that first run.
  if (!stored.createdNow) return FromRecord(stored.record);
  const settings::Record firstRun = settings::CompactFirstRun();
  // The first-run choices are written into the new key, so later loads find them there.
  settings::Save(firstRun, settings::Access::kExisting);
  return FromRecord(firstRun);
}

bool SaveSetupSettings(const SetupSettings& chosen) {
  settings::Record record;
  // Every optional is set, so a save writes every numeric value, not only the changed ones.
  for (const Number& number : kNumbers) record.*number.stored = chosen.*number.field;
  record.deviceName = chosen.deviceName;
  return settings::Save(record, settings::Access::kExisting);
}

}  // namespace lite
