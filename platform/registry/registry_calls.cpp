// The registry calls. Key and value names are matched without regard to case; a key keeps
// the spelling it was created with. Each call is one transaction, so a call that fails
// changes nothing and a crash leaves a value old or new, never torn.
#include <cstring>
#include <optional>
#include <vector>

#include "ce/registry.h"
#include "registry/database.h"
#include "registry/key_handles.h"
#include "text/case_fold.h"

namespace {

using ce::registry::Database;
using ce::registry::OpenKey;
using ce::registry::Transact;
using ce::text::FoldCase;

// Lengths count UTF-16 units.
constexpr size_t kLongestName = 255;           // a key path component or a value name
constexpr size_t kLongestPath = 1024;          // a key's whole path below its root
constexpr size_t kLargestValue = 1024 * 1024;  // bytes

// The components of a relative key path; nothing when a component is empty or too long.
std::optional<std::vector<std::u16string>> SplitKeyPath(LPCWSTR subKey) {
  std::vector<std::u16string> parts;
  // A null or empty sub-key gives no components, which stands for the key itself.
  if (!subKey || !*subKey) return parts;
  const std::u16string_view path(subKey);
  if (path.size() > kLongestPath) return std::nullopt;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(path.find(u'\\', start), path.size());
    // "Software\App" gives two parts. A leading, trailing or doubled backslash makes an empty part
    // and fails, as does a part of 256 units.
    if (end == start || end - start > kLongestName) return std::nullopt;
    parts.emplace_back(path.substr(start, end - start));
    if (end == path.size()) return parts;
    start = end + 1;
  }
}

std::u16string Join(const std::u16string& path, const std::u16string& part) {
  // A root's empty path takes no leading backslash: Join("", "A") is "A", and Join("A", "B") is
  // "A\B".
  return path.empty() ? part : path + u"\\" + part;
}

std::optional<std::u16string> ValueName(LPCWSTR name) {
  // A null name is the empty name, the key's default value.
  std::u16string text = name ? name : u"";
  if (text.size() > kLongestName) return std::nullopt;
  return text;
}

std::optional<int64_t> FindKey(Database& db, int64_t root, const std::u16string& path) {
  auto query = db.Prepare("SELECT id FROM keys WHERE root = ? AND folded = ?");
  // The path is folded before the compare, so "SOFTWARE" and "software" find the same row.
  query.Bind(root).Bind(FoldCase(path));
  if (!query.Step()) return std::nullopt;
  return query.Integer(0);
}

// The row of an open key; nothing when the key has been deleted.
std::optional<int64_t> RowOf(Database& db, const OpenKey& key) {
  // A root is found by its empty path. An opened key is checked by its id, which AUTOINCREMENT
  // never reuses, so a key deleted and created again still reads as deleted through old handles.
  if (key.id < 0) return FindKey(db, key.root, key.path);
  auto query = db.Prepare("SELECT id FROM keys WHERE id = ?");
  query.Bind(key.id);
  if (!query.Step()) return std::nullopt;
  return key.id;
}

// Hands out value bytes: with no buffer only the size; a small buffer gets the size needed.
LONG Deliver(const std::string& bytes, LPBYTE data, LPDWORD dataSize) {
  // Six stored bytes into a 4-byte buffer answer ERROR_MORE_DATA, set *dataSize to 6 and copy
  // nothing.
  const auto size = static_cast<DWORD>(bytes.size());
  if (data) {
    if (*dataSize < size) {
      *dataSize = size;
      return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes.data(), size);
  }
  if (dataSize) *dataSize = size;
  return ERROR_SUCCESS;
}

LONG OpenSubKey(HKEY parent, LPCWSTR subKey, bool create, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  const auto base = ce::registry::LookupKey(parent);
  if (!base) return ERROR_INVALID_HANDLE;
  const auto parts = SplitKeyPath(subKey);
  if (!parts) return ERROR_INVALID_PARAMETER;
  OpenKey opened = *base;
  bool createdNew = false;
  // Creating takes a write transaction; opening only reads.
  const LONG rc = Transact(create, [&](Database& db) -> LONG {
    const auto row = RowOf(db, *base);
    if (!row) return ERROR_KEY_DELETED;
    opened.id = *row;
    for (const std::u16string& part : *parts) {
      opened.path = Join(opened.path, part);
      // The limit applies to the whole joined path, so a short sub-key can still fail below a long
      // parent path.
      if (opened.path.size() > kLongestPath) return ERROR_INVALID_PARAMETER;
      if (const auto found = FindKey(db, opened.root, opened.path)) {
        opened.id = *found;
        continue;
      }
      if (!create) return ERROR_FILE_NOT_FOUND;
      // Each missing component is inserted in turn with its spelling kept. Creating "A\B\C" where
      // only "A" exists adds "A\B" and then "A\B\C".
      db.Prepare("INSERT INTO keys(root, folded, path) VALUES (?, ?, ?)")
          .Bind(opened.root)
          .Bind(FoldCase(opened.path))
          .Bind(opened.path)
          .Step();
      opened.id = db.LastInsertId();
      createdNew = true;
    }
    return ERROR_SUCCESS;
  });
  if (rc != ERROR_SUCCESS) return rc;
  *result = ce::registry::InsertKey(std::move(opened));
  if (!*result) return ERROR_NOT_ENOUGH_MEMORY;
  // REG_CREATED_NEW_KEY is reported when any component was created.
  if (disposition) *disposition = createdNew ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition) {
  // The reserved, class, options, access and security arguments are not used.
  return OpenSubKey(key, subKey, true, result, disposition);
}

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  return OpenSubKey(key, subKey, false, result, nullptr);
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  const auto open = ce::registry::LookupKey(key);
  if (!open) return ERROR_INVALID_HANDLE;
  const auto name = ValueName(valueName);
  // A buffer needs a size to check against.
  if (!name || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  int64_t storedType = 0;
  std::string bytes;
  const LONG rc = Transact(false, [&](Database& db) -> LONG {
    const auto row = RowOf(db, *open);
    if (!row) return ERROR_KEY_DELETED;
    auto query = db.Prepare("SELECT type, data FROM vals WHERE key = ? AND folded = ?");
    query.Bind(*row).Bind(FoldCase(*name));
    if (!query.Step()) return ERROR_FILE_NOT_FOUND;
    storedType = query.Integer(0);
    bytes = query.Bytes(1);
    return ERROR_SUCCESS;
  });
  if (rc != ERROR_SUCCESS) return rc;
  // The type is written even when the buffer then proves too small.
  if (type) *type = static_cast<DWORD>(storedType);
  return Deliver(bytes, data, dataSize);
}

// A REG_DWORD is exactly 4 bytes; other types are stored as given.
LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  const auto open = ce::registry::LookupKey(key);
  if (!open) return ERROR_INVALID_HANDLE;
  const auto name = ValueName(valueName);
  // Null data is accepted only with size 0, which stores an empty value.
  if (!name || (!data && dataSize) || dataSize > kLargestValue || (type == REG_DWORD && dataSize != 4)) {
    return ERROR_INVALID_PARAMETER;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data), data ? dataSize : 0);
  return Transact(true, [&](Database& db) -> LONG {
    const auto row = RowOf(db, *open);
    if (!row) return ERROR_KEY_DELETED;
    // An existing value keeps its row, id and name spelling, so enumeration keeps the order in
    // which values were first set.
    db.Prepare(
          "INSERT INTO vals(key, folded, name, type, data) VALUES (?, ?, ?, ?, ?) "
          "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data")
        .Bind(*row)
        .Bind(FoldCase(*name))
        .Bind(*name)
        .Bind(static_cast<int64_t>(type))
        .Bind(bytes)
        .Step();
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  const auto open = ce::registry::LookupKey(key);
  if (!open) return ERROR_INVALID_HANDLE;
  const auto name = ValueName(valueName);
  if (!name) return ERROR_INVALID_PARAMETER;
  return Transact(true, [&](Database& db) -> LONG {
    const auto row = RowOf(db, *open);
    if (!row) return ERROR_KEY_DELETED;
    db.Prepare("DELETE FROM vals WHERE key = ? AND folded = ?").Bind(*row).Bind(FoldCase(*name)).Step();
    // Changes counts the rows this delete removed; none means the value did not exist.
    return db.Changes() > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  const auto open = ce::registry::LookupKey(key);
  if (!open) return ERROR_INVALID_HANDLE;
  const auto parts = SplitKeyPath(subKey);
  // An empty sub-key is refused, so the key a handle stands for cannot delete itself this way.
  if (!parts || parts->empty()) return ERROR_INVALID_PARAMETER;
  std::u16string path = open->path;
  for (const std::u16string& part : *parts) path = Join(path, part);
  const std::u16string folded = FoldCase(path);
  const std::u16string below = folded + u"\\";
  return Transact(true, [&](Database& db) -> LONG {
    if (!RowOf(db, *open)) return ERROR_KEY_DELETED;
    if (!FindKey(db, open->root, path)) return ERROR_FILE_NOT_FOUND;
    // Deletes the key and every key below it by byte prefix on the folded path. substr on a blob
    // counts bytes, hence units times 2: "a\b\" is 8 bytes. Their values go through ON DELETE
    // CASCADE.
    db.Prepare("DELETE FROM keys WHERE root = ? AND (folded = ? OR substr(folded, 1, ?) = ?)")
        .Bind(open->root)
        .Bind(folded)
        .Bind(static_cast<int64_t>(below.size() * sizeof(char16_t)))
        .Bind(below)
        .Step();
    return ERROR_SUCCESS;
  });
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize) {
  const auto open = ce::registry::LookupKey(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if (!name || !nameChars || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  std::u16string storedName;
  int64_t storedType = 0;
  std::string bytes;
  const LONG rc = Transact(false, [&](Database& db) -> LONG {
    const auto row = RowOf(db, *open);
    if (!row) return ERROR_KEY_DELETED;
    // index counts values in id order; an index past the end gives ERROR_NO_MORE_ITEMS.
    auto query = db.Prepare("SELECT name, type, data FROM vals WHERE key = ? ORDER BY id LIMIT 1 OFFSET ?");
    query.Bind(*row).Bind(static_cast<int64_t>(index));
    if (!query.Step()) return ERROR_NO_MORE_ITEMS;
    storedName = query.Text(0);
    storedType = query.Integer(1);
    bytes = query.Bytes(2);
    return ERROR_SUCCESS;
  });
  if (rc != ERROR_SUCCESS) return rc;
  // *nameChars must leave room for the terminator: "Path" needs 5. On success it is set to 4, the
  // length without the terminator.
  if (*nameChars <= storedName.size()) return ERROR_MORE_DATA;
  std::memcpy(name, storedName.c_str(), (storedName.size() + 1) * sizeof(WCHAR));
  *nameChars = static_cast<DWORD>(storedName.size());
  if (type) *type = static_cast<DWORD>(storedType);
  return Deliver(bytes, data, dataSize);
}

LONG RegCloseKey(HKEY key) {
  // Roots are not table entries, so closing one always succeeds.
  if (ce::registry::IsRoot(key) || ce::registry::RemoveKey(key)) return ERROR_SUCCESS;
  return ERROR_INVALID_HANDLE;
}
