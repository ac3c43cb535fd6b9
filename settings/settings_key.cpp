/*
 * Implements SettingsKey's one-value-per-call access: every read and write calls Open, makes its
 * single registry call, then calls Close, so no handle outlives a call.
 */
#include "settings/settings_key.h"

#include <ce/text.h>

#include <algorithm>

bool SettingsKey::Open() {
  // Closing first drops any handle a previous Open left, so repeated opens do not leak one.
  Close();
  WCHAR keyClass[16] = {};
  wcscpy(keyClass, settings::kKeyClass);
  DWORD disposition = 0;
  return RegCreateKeyExW(settings::kRoot, settings::kKeyPath, 0, keyClass, 0, settings::kAccess, nullptr, &key_,
                         &disposition) == ERROR_SUCCESS;
}

void SettingsKey::Close() {
  if (key_ != nullptr) RegCloseKey(key_);
  key_ = nullptr;
}

bool SettingsKey::ReadDword(LPCWSTR name, LONG& value) {
  if (!Open()) return false;
  DWORD type = REG_NONE;
  LONG read = 0;
  DWORD size = sizeof read;
  const bool ok = RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<LPBYTE>(&read), &size) ==
                      ERROR_SUCCESS &&
                  type == REG_DWORD && size == sizeof read;
  Close();
  // The handle is closed before the result is used, and value is written only on success, leaving
  // the caller's default otherwise.
  if (ok) value = read;
  return ok;
}

bool SettingsKey::ReadString(LPCWSTR name, LPWSTR buffer) {
  if (!Open()) return false;
  DWORD type = REG_NONE;
  WCHAR read[settings::kStringChars] = {};
  DWORD size = sizeof read;
  const bool fetched =
      RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<LPBYTE>(read), &size) == ERROR_SUCCESS &&
      type == REG_SZ;
  Close();
  // A stored text may lack its terminator; one that fills the whole buffer does not fit.
  WCHAR* end = std::find(read, read + settings::kStringChars, u'\0');
  if (!fetched || end == read + settings::kStringChars) return false;
  // The copy includes the terminator, so up to kStringChars characters reach buffer.
  std::copy(read, end + 1, buffer);
  return true;
}

bool SettingsKey::WriteDword(LPCWSTR name, LONG value) {
  if (!Open()) return false;
  const bool ok =
      RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
  Close();
  return ok;
}

bool SettingsKey::WriteString(LPCWSTR name, LPCWSTR text) {
  if (!Open()) return false;
  // The byte count covers the terminator: "COM1:" is 12 bytes.
  const auto bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR));
  const bool ok = RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) == ERROR_SUCCESS;
  Close();
  return ok;
}
