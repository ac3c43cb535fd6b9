/*
 * Loads and saves the whole settings record in the registry key of settings_key.h, and keeps the
 * power guard's notes there. OpenKey scopes one opening per call, either creating the key or
 * opening only an existing one, and closes it when the call returns. The kNumbers table pairs each
 * DWORD value name with its Record field through a member pointer, so Load and Save walk the same
 * list; "DeviceName" is handled apart as the one string.
 */
#include "settings/settings.h"

#include <ce/registry.h>
#include <ce/text.h>

#include <algorithm>
#include <iterator>

#include "settings/settings_key.h"

namespace settings {
namespace {

struct Number {
  const WCHAR* name;
  std::optional<LONG> Record::*field;
};
// In the order the compact setup writes them ("DeviceName" goes first).
constexpr Number kNumbers[] = {{kVolumeSpeed, &Record::volumeSpeed}, {kShowVolume, &Record::showVolume},
                               {kTopMost, &Record::topMost},         {kLeft, &Record::left},
                               {kTop, &Record::top},                 {kMidFile, &Record::midFile},
                               {kDkqFile, &Record::dkqFile},         {kSuspend, &Record::suspend},
                               {kShowStatus, &Record::showStatus}};

// The open key, closed when it goes.
class OpenKey {
 public:
  explicit OpenKey(Access access) {
    if (access == Access::kExisting) {
      if (RegOpenKeyExW(kRoot, kKeyPath, 0, kAccess, &key_) != ERROR_SUCCESS) key_ = nullptr;
      return;
    }
    // RegCreateKeyExW takes the class as a writable string, so the constant is copied into a local
    // buffer first.
    WCHAR keyClass[16] = {};
    wcscpy(keyClass, kKeyClass);
    DWORD disposition = 0;
    if (RegCreateKeyExW(kRoot, kKeyPath, 0, keyClass, 0, kAccess, nullptr, &key_, &disposition) != ERROR_SUCCESS)
      key_ = nullptr;
    // Only a key that this call made counts as a first start; a failed create leaves createdNow_
    // false.
    createdNow_ = key_ != nullptr && disposition == REG_CREATED_NEW_KEY;
  }
  ~OpenKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  HKEY get() const { return key_; }
  bool CreatedNow() const { return createdNow_; }

 private:
  HKEY key_ = nullptr;
  bool createdNow_ = false;
};

// A REG_DWORD of exactly four bytes.
std::optional<DWORD> ReadNumber(HKEY key, const WCHAR* name) {
  // The query fails for a value larger than the 4-byte buffer, and the size check rejects a
  // shorter one, so only a whole DWORD loads.
  DWORD type = REG_NONE, value = 0, size = sizeof value;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value)
    return std::nullopt;
  return value;
}

void WriteNumber(HKEY key, const WCHAR* name, DWORD value) {
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// "DeviceName": a REG_SZ that fits, terminator included, in kStringChars characters.
void ReadDeviceName(HKEY key, Record& record) {
  DWORD type = REG_NONE;
  WCHAR read[kStringChars] = {};
  DWORD size = sizeof read;
  const LONG result = RegQueryValueExW(key, kDeviceName, nullptr, &type, reinterpret_cast<LPBYTE>(read), &size);
  // Any outcome but not-found counts as stored, including a text too long for the 12-byte buffer,
  // which the query refuses.
  record.deviceNameStored = result != ERROR_FILE_NOT_FOUND;
  // A stored text may lack its terminator; one that fills the whole buffer does not fit.
  const WCHAR* end = std::find(std::begin(read), std::end(read), u'\0');
  if (result == ERROR_SUCCESS && type == REG_SZ && end != std::end(read)) record.deviceName = std::u16string(read, static_cast<size_t>(end - read));
}

}  // namespace

Loaded Load(Access access) {
  const OpenKey key(access);
  Loaded loaded;
  loaded.opened = key.get() != nullptr;
  loaded.createdNow = key.CreatedNow();
  // When the key cannot be opened, the record stays empty and both flags stay false.
  if (!loaded.opened) return loaded;
  for (const Number& number : kNumbers) {
    // Each DWORD is reinterpreted as signed, so a stored 0xFFFFFFEC loads as -20.
    if (const auto value = ReadNumber(key.get(), number.name)) loaded.record.*number.field = static_cast<LONG>(*value);
  }
  ReadDeviceName(key.get(), loaded.record);
  return loaded;
}

bool Save(const Record& record, Access access) {
  const OpenKey key(access);
  if (key.get() == nullptr) return false;
  if (record.deviceName) {
    const std::u16string& name = *record.deviceName;
    // The size counts the terminator: "COM1:" writes (5 + 1) × 2 = 12 bytes.
    RegSetValueExW(key.get(), kDeviceName, 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                   static_cast<DWORD>((name.size() + 1) * sizeof(WCHAR)));
  }
  // Only fields that hold a value are written, so a partial record leaves the other stored values
  // as they are.
  for (const Number& number : kNumbers) {
    if (const auto& value = record.*number.field) WriteNumber(key.get(), number.name, static_cast<DWORD>(*value));
  }
  return true;
}

// The temporary key closes at the end of the expression; kExisting keeps the check from creating
// the key.
bool KeyExists() { return OpenKey(Access::kExisting).get() != nullptr; }

Record CompactFirstRun() {
  Record record;
  record.volumeSpeed = record.left = record.top = record.midFile = record.dkqFile = record.suspend = kDefaultNumber;
  record.showVolume = kDefaultShowVolume;
  record.topMost = 1;
  record.deviceName = kFirstDevice;
  return record;
}

bool WritePowerNote(const WCHAR* name, const PowerNote& note) {
  const OpenKey key(Access::kCreate);
  if (key.get() == nullptr) return false;
  // A time-out that was missing is noted as an empty binary value.
  const DWORD was = note.was.value_or(0);
  // ReadPowerNote tells the two forms apart: the DWORD brings back the old number, and the
  // zero-length binary brings back a note with no number.
  return note.was ? RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&was), sizeof was) ==
                        ERROR_SUCCESS
                  : RegSetValueExW(key.get(), name, 0, REG_BINARY, nullptr, 0) == ERROR_SUCCESS;
}

std::optional<PowerNote> ReadPowerNote(const WCHAR* name) {
  const OpenKey key(Access::kExisting);
  if (key.get() == nullptr) return std::nullopt;
  DWORD type = REG_NONE, value = 0, size = sizeof value;
  const LONG result = RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  // Not-found means no note; any other stored value, such as the empty binary that marks a missing
  // time-out, gives a note holding nothing.
  if (result == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value) return PowerNote{value};
  return PowerNote{};
}

void ErasePowerNote(const WCHAR* name) {
  const OpenKey key(Access::kExisting);
  // Nothing is created just to delete; a missing key or value is ignored.
  if (key.get() != nullptr) RegDeleteValueW(key.get(), name);
}

}  // namespace settings
