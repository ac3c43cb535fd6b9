// A table of shared objects behind opaque handle numbers, for kernel objects (HANDLE) and
// windows (HWND). A number is a slot with a generation, so a closed or foreign number is
// refused instead of reaching freed memory.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ce::kernel {

template <class T>
class HandleTable {
 public:
  // Answers 0 when the table is full. Numbers never have 0 or 0xFFFF in their low 16 bits,
  // so none equals null, INVALID_HANDLE_VALUE or a broadcast value.
  uintptr_t Insert(std::shared_ptr<T> object) {
    if (!object) return 0;
    std::lock_guard lock(mutex_);
    size_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      if (slots_.size() >= kSlotMask - 1) return 0;
      slot = slots_.size();
      slots_.emplace_back();
    }
    slots_[slot].object = std::move(object);
    return (slots_[slot].generation << kSlotBits) | (slot + 1);
  }

  std::shared_ptr<T> Lookup(uintptr_t number) const {
    std::lock_guard lock(mutex_);
    const Slot* slot = Find(number);
    return slot ? slot->object : nullptr;
  }

  // Takes the object out of the table; the caller lets it go outside the table's lock.
  std::shared_ptr<T> Remove(uintptr_t number) {
    std::lock_guard lock(mutex_);
    Slot* slot = const_cast<Slot*>(Find(number));
    if (!slot) return nullptr;
    std::shared_ptr<T> removed = std::move(slot->object);
    slot->generation = (slot->generation + 1) & kGenerationMask;
    if (slot->generation == 0) slot->generation = 1;
    free_.push_back(static_cast<size_t>(slot - slots_.data()));
    return removed;
  }

 private:
  static constexpr uintptr_t kSlotBits = 16;
  static constexpr uintptr_t kSlotMask = (uintptr_t{1} << kSlotBits) - 1;
  static constexpr uintptr_t kGenerationMask = UINTPTR_MAX >> kSlotBits;

  struct Slot {
    std::shared_ptr<T> object;
    uintptr_t generation = 1;
  };

  const Slot* Find(uintptr_t number) const {
    const uintptr_t low = number & kSlotMask;
    if (low == 0 || low > slots_.size()) return nullptr;
    const Slot& slot = slots_[low - 1];
    if (!slot.object || slot.generation != (number >> kSlotBits)) return nullptr;
    return &slot;
  }

  mutable std::mutex mutex_;
  std::vector<Slot> slots_;
  std::vector<size_t> free_;
};

}  // namespace ce::kernel
