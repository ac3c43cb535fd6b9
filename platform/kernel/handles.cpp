#include "kernel/handles.h"

#include <mutex>
#include <vector>

namespace ce::kernel {
namespace {

// Handle value = (generation << 16) | (slot + 1); slot 0xFFFF is never used so no handle
// equals INVALID_HANDLE_VALUE or null.
constexpr uintptr_t kSlotBits = 16;
constexpr uintptr_t kSlotMask = (uintptr_t{1} << kSlotBits) - 1;

struct Slot {
  std::shared_ptr<Object> object;
  uintptr_t generation = 1;
};

std::mutex tableLock;
std::vector<Slot> table;
std::vector<size_t> freeSlots;

bool Decode(HANDLE handle, size_t& slot, uintptr_t& generation) {
  const auto value = reinterpret_cast<uintptr_t>(handle);
  const uintptr_t low = value & kSlotMask;
  if (low == 0 || handle == INVALID_HANDLE_VALUE) return false;
  slot = low - 1;
  generation = value >> kSlotBits;
  return true;
}

}  // namespace

HANDLE Insert(std::shared_ptr<Object> object) {
  if (!object) return nullptr;
  std::lock_guard lock(tableLock);
  size_t slot;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    if (table.size() >= kSlotMask - 1) return nullptr;
    slot = table.size();
    table.emplace_back();
  }
  table[slot].object = std::move(object);
  const uintptr_t value = (table[slot].generation << kSlotBits) | (slot + 1);
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<Object> Lookup(HANDLE handle) {
  size_t slot;
  uintptr_t generation;
  if (!Decode(handle, slot, generation)) return nullptr;
  std::lock_guard lock(tableLock);
  if (slot >= table.size() || table[slot].generation != generation) return nullptr;
  return table[slot].object;
}

bool Remove(HANDLE handle) {
  size_t slot;
  uintptr_t generation;
  if (!Decode(handle, slot, generation)) return false;
  std::shared_ptr<Object> released;
  {
    std::lock_guard lock(tableLock);
    if (slot >= table.size() || table[slot].generation != generation || !table[slot].object) return false;
    released = std::move(table[slot].object);
    table[slot].generation = (table[slot].generation + 1) & (UINTPTR_MAX >> kSlotBits);
    if (table[slot].generation == 0) table[slot].generation = 1;
    freeSlots.push_back(slot);
  }
  return true;  // the object is destroyed here, outside the lock
}

}  // namespace ce::kernel
