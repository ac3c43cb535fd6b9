// The table of registered resources, and finding a resource in it by type and number.
#include "resources/table.h"

#include <mutex>
#include <vector>

#include "ce/process.h"

namespace ce::resources {
namespace {

// Entries are only ever appended, never removed or reordered, so an index carried in a handle
// keeps naming the same entry.
struct Table {
  std::mutex lock;
  std::vector<ResourceEntry> entries;
};

Table& Resources() {
  // Created on first use; the standard makes that initialisation thread-safe.
  static Table table;
  return table;
}

// HRSRC and HGLOBAL carry the entry's index under a tag of their own, so that neither is
// taken for the other or for an unrelated number.
constexpr uintptr_t kFoundTag = 0x52ull << 24;
constexpr uintptr_t kLoadedTag = 0x47ull << 24;
constexpr uintptr_t kIndexMask = 0xFFFFFF;

template <class Handle>
Handle Encode(uintptr_t tag, size_t index) {
  // The index is stored plus one so the low bits are never zero; index 0 becomes tag | 1.
  return reinterpret_cast<Handle>(tag | (index + 1));
}

// The entry behind a handle made by Encode with `tag`.
template <class Handle>
std::optional<ResourceEntry> Decode(uintptr_t tag, Handle handle) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  // The bits above the index must equal the tag exactly, which also rejects null. The entry is
  // returned as a copy taken under the lock.
  if ((value & ~kIndexMask) != tag || (value & kIndexMask) == 0) return std::nullopt;
  Table& table = Resources();
  std::lock_guard guard(table.lock);
  const size_t index = (value & kIndexMask) - 1;
  if (index >= table.entries.size()) return std::nullopt;
  return table.entries[index];
}

// Null and the program's own module handle both mean the running program.
bool IsOurModule(HMODULE module) { return module == nullptr || module == GetModuleHandleW(nullptr); }

// The newest entry of that type and number, or the error that says why there is none.
std::optional<size_t> Find(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* error) {
  if (!IsOurModule(module)) {
    *error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return std::nullopt;
  }
  if (!IS_INTRESOURCE(type) || type == nullptr) {
    *error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return std::nullopt;
  }
  const WORD wantedType = static_cast<WORD>(reinterpret_cast<uintptr_t>(type));
  const WORD wantedId = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
  Table& table = Resources();
  std::lock_guard guard(table.lock);
  bool typeSeen = false;
  // Scanning from the end makes the newest registration win. A string name never matches, but a
  // matching type still turns the error into ERROR_RESOURCE_NAME_NOT_FOUND.
  for (size_t i = table.entries.size(); i-- > 0;) {
    const ResourceEntry& entry = table.entries[i];
    if (entry.type != wantedType) continue;
    typeSeen = true;
    if (IS_INTRESOURCE(name) && name != nullptr && entry.id == wantedId) return i;
  }
  *error = typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
  return std::nullopt;
}

}  // namespace

std::optional<WORD> LowestNumber(LPCWSTR type) {
  if (!IS_INTRESOURCE(type) || type == nullptr) return std::nullopt;
  const WORD wanted = static_cast<WORD>(reinterpret_cast<uintptr_t>(type));
  Table& table = Resources();
  std::lock_guard guard(table.lock);
  std::optional<WORD> lowest;
  // For example, numbers 5, 2 and 9 give 2.
  for (const ResourceEntry& entry : table.entries)
    if (entry.type == wanted && (!lowest || entry.id < *lowest)) lowest = entry.id;
  return lowest;
}

std::optional<std::span<const BYTE>> FindData(HMODULE module, LPCWSTR name, LPCWSTR type) {
  // Going through FindResourceW sets the last error on failure. The index it just encoded is
  // valid, so Decode finds the entry.
  const HRSRC found = FindResourceW(module, name, type);
  if (!found) return std::nullopt;
  const auto entry = Decode(kFoundTag, found);
  return std::span<const BYTE>(entry->data, entry->size);
}

}  // namespace ce::resources

namespace ce {

bool RegisterResources(const ResourceEntry* entries, size_t count) {
  if (!entries && count != 0) return false;
  auto& table = resources::Resources();
  std::lock_guard guard(table.lock);
  // The limit keeps every index plus one within the 24 index bits. It counts all of count,
  // including entries that are then skipped.
  if (table.entries.size() + count > resources::kIndexMask - 1) return false;
  for (size_t i = 0; i < count; ++i)
    if (entries[i].data || entries[i].size == 0) table.entries.push_back(entries[i]);
  return true;
}

size_t ResourceExtent(const void* data) {
  const auto* at = static_cast<const BYTE*>(data);
  auto& table = resources::Resources();
  std::lock_guard guard(table.lock);
  for (const ResourceEntry& entry : table.entries) {
    // Compared as numbers: the pointer may belong to no entry at all.
    const uintptr_t begin = reinterpret_cast<uintptr_t>(entry.data), point = reinterpret_cast<uintptr_t>(at);
    // Returns the bytes from data to the end of the first entry that contains it. An entry at 1000
    // of 100 bytes gives 60 for 1040.
    if (entry.data && point >= begin && point < begin + entry.size) return begin + entry.size - point;
  }
  return 0;
}

}  // namespace ce

using namespace ce::resources;

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  DWORD error = ERROR_SUCCESS;
  const auto index = Find(module, name, type, &error);
  if (!index) {
    SetLastError(error);
    return nullptr;
  }
  return Encode<HRSRC>(kFoundTag, *index);
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  if (!IsOurModule(module) || !Decode(kFoundTag, resource)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The HGLOBAL carries the same index as the HRSRC, but under the loaded tag.
  return Encode<HGLOBAL>(kLoadedTag, (reinterpret_cast<uintptr_t>(resource) & kIndexMask) - 1);
}

LPVOID LockResource(HGLOBAL data) {
  const auto entry = Decode(kLoadedTag, data);
  if (!entry) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Returns the entry's bytes themselves, cast to the non-const pointer that LockResource returns.
  return const_cast<BYTE*>(entry->data);
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const auto entry = IsOurModule(module) ? Decode(kFoundTag, resource) : std::nullopt;
  if (!entry) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return entry->size;
}
