// The registry, kept in an SQLite database in the state folder (CE_STATE, default
// $XDG_STATE_HOME/melodeck or ~/.local/state/melodeck). Several programs may write at once.
#pragma once
#include "ce/types.h"

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002)))

#define REG_NONE 0UL
#define REG_SZ 1UL
#define REG_BINARY 3UL
#define REG_DWORD 4UL
#define REG_CREATED_NEW_KEY 1UL
#define REG_OPENED_EXISTING_KEY 2UL
#define REG_OPTION_NON_VOLATILE 0UL
#define KEY_QUERY_VALUE 0x0001UL
#define KEY_SET_VALUE 0x0002UL
#define KEY_READ 0x20019UL
#define KEY_WRITE 0x20006UL
#define KEY_ALL_ACCESS 0xF003FUL
// The registry database could not be read or written.
#define ERROR_REGISTRY_IO_FAILED 1016L
// The key behind an open handle has been deleted since it was opened.
#define ERROR_KEY_DELETED 1018L

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition);
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
// Fails with ERROR_FILE_NOT_FOUND when the value is missing and ERROR_MORE_DATA when it is
// larger than the buffer (the needed size is stored in *dataSize).
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Deletes the key with its values and subkeys.
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// Values of a key by index (name, type and data as RegQueryValueExW gives them).
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize);
LONG RegCloseKey(HKEY key);
