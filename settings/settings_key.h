// The settings store: the one registry key where the players keep every user setting,
// its value names, and `SettingsKey`, which reads and writes one value per call. The
// programs go through the record of settings.h; SettingsKey is its single-value form.
#pragma once
#include <ce/registry.h>
#include <ce/types.h>

namespace settings {

// HKEY_CURRENT_USER\Software\VivavarUV Uzazuzaze\Melodeck, created with class "Melodeck".
inline const HKEY kRoot = HKEY_CURRENT_USER;
inline constexpr const WCHAR* kKeyPath = u"Software\\VivavarUV Uzazuzaze\\Melodeck";
inline constexpr const WCHAR* kKeyClass = u"Melodeck";
inline constexpr REGSAM kAccess = KEY_ALL_ACCESS;

// Values of the key: DWORDs used as signed integers unless noted.
inline constexpr const WCHAR* kLeft = u"Left";              // default 0
inline constexpr const WCHAR* kTop = u"Top";                // default 0
inline constexpr const WCHAR* kTopMost = u"TopMost";        // 0 or 1, default 0
inline constexpr const WCHAR* kShowStatus = u"ShowStatus";  // 0 or 1, default 0
inline constexpr const WCHAR* kMidFile = u"MidFile";        // 0 or 1, default 0
inline constexpr const WCHAR* kDkqFile = u"DkqFile";        // 0 or 1, default 0 (compact setup)
inline constexpr const WCHAR* kSuspend = u"Suspend";        // 0 or 1, default 0
inline constexpr const WCHAR* kDeviceName = u"DeviceName";  // REG_SZ, at most 5 characters
inline constexpr const WCHAR* kShowVolume = u"ShowVolume";  // default 1
inline constexpr const WCHAR* kVolumeSpeed = u"VolumeSpeed";  // default 0

// A string read takes at most this many characters, terminator included (12 bytes).
inline constexpr DWORD kStringChars = 6;

}  // namespace settings

// Access to the settings key. Each read or write opens the key (creating it when missing),
// makes one registry call and closes it again; it answers true only when that call
// succeeded. A failed read leaves the caller's variable as it was, which is how callers
// give their defaults.
class SettingsKey {
 public:
  SettingsKey() = default;
  ~SettingsKey() { Close(); }
  SettingsKey(const SettingsKey&) = delete;
  SettingsKey& operator=(const SettingsKey&) = delete;

  bool Open();
  void Close();
  // Succeeds only for a REG_DWORD of exactly 4 bytes.
  bool ReadDword(LPCWSTR name, LONG& value);
  // Succeeds only for a REG_SZ that fits, terminator included, in settings::kStringChars
  // characters; `buffer` must hold that many.
  bool ReadString(LPCWSTR name, LPWSTR buffer);
  bool WriteDword(LPCWSTR name, LONG value);
  bool WriteString(LPCWSTR name, LPCWSTR text);

 private:
  HKEY key_ = nullptr;
};
