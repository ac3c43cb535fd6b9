#include "registry/key_handles.h"

#include "kernel/handle_table.h"

namespace ce::registry {
namespace {

// Table numbers carry a tag bit that no root value has, so no open key can ever be taken
// for a root, however far generations run.
constexpr uintptr_t kTag = uintptr_t{1} << (sizeof(uintptr_t) * 8 - 2);

kernel::HandleTable<OpenKey>& Table() {
  static auto* table = new kernel::HandleTable<OpenKey>;  // outlives threads closing keys at exit
  return *table;
}

uintptr_t NumberOf(HKEY key) {
  return reinterpret_cast<uintptr_t>(key) ^ kTag;
}

}  // namespace

bool IsRoot(HKEY key) {
  return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE;
}

HKEY InsertKey(OpenKey key) {
  const uintptr_t number = Table().Insert(std::make_shared<OpenKey>(std::move(key)));
  return number ? reinterpret_cast<HKEY>(number ^ kTag) : nullptr;
}

std::optional<OpenKey> LookupKey(HKEY key) {
  if (IsRoot(key)) {
    OpenKey root;
    root.root = static_cast<int64_t>(reinterpret_cast<uintptr_t>(key) - reinterpret_cast<uintptr_t>(HKEY_CLASSES_ROOT));
    return root;
  }
  auto open = Table().Lookup(NumberOf(key));
  if (!open) return std::nullopt;
  return *open;
}

bool RemoveKey(HKEY key) {
  return Table().Remove(NumberOf(key)) != nullptr;
}

}  // namespace ce::registry
