/*
 * Reads and writes the default (unnamed) value of keys under HKEY_CLASSES_ROOT as UTF-16 strings.
 */
#include "classes_root.h"

#include <ce/registry.h>

namespace classes_root {

// Answers nullopt when the key cannot be opened, the read fails (a value of more than 2047
// characters does not fit) or the type is not REG_SZ.
std::optional<std::u16string> Default(const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  WCHAR text[2048] = {};
  DWORD type = REG_NONE, size = sizeof text - sizeof text[0];  // room for a terminator the value may lack
  const LONG read = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  return std::u16string(text);
}

bool SetDefault(const std::u16string& path, const std::u16string& value) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  // Opens the key if it exists, otherwise creates it; the disposition is not looked at.
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS)
    return false;
  // The size counts the terminator: "abc" writes (3 + 1) * 2 = 8 bytes.
  const LONG written = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                      static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  return written == ERROR_SUCCESS;
}

}  // namespace classes_root
