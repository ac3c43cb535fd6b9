// The kernel-object table behind HANDLE: files, finds, threads, events, mutexes and
// processes. A handle is a slot number with a generation, so a closed or foreign handle is
// refused instead of reaching freed memory.
#pragma once
#include <memory>

#include "ce/types.h"

namespace ce::kernel {

class Object {
 public:
  virtual ~Object() = default;
};

HANDLE Insert(std::shared_ptr<Object> object);
std::shared_ptr<Object> Lookup(HANDLE handle);
// Drops the table's reference; the object lives on while others hold it.
bool Remove(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(Lookup(handle));
}

}  // namespace ce::kernel
