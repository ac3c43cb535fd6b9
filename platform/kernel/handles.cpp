#include "kernel/handles.h"

#include "kernel/handle_table.h"

namespace ce::kernel {
namespace {

HandleTable<Object>& Table() {
  static auto* table = new HandleTable<Object>;  // outlives every thread that closes handles at exit
  return *table;
}

}  // namespace

HANDLE Insert(std::shared_ptr<Object> object) {
  return reinterpret_cast<HANDLE>(Table().Insert(std::move(object)));
}

std::shared_ptr<Object> Lookup(HANDLE handle) {
  return Table().Lookup(reinterpret_cast<uintptr_t>(handle));
}

bool Remove(HANDLE handle) {
  return Table().Remove(reinterpret_cast<uintptr_t>(handle)) != nullptr;  // destroyed here, outside the lock
}

}  // namespace ce::kernel
