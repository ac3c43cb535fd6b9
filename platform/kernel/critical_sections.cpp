// Critical sections are recursive, as on the device: the owning thread may enter again.
#include <mutex>

#include "ce/threads.h"

namespace {
std::recursive_mutex* MutexOf(LPCRITICAL_SECTION cs) {
  return cs ? static_cast<std::recursive_mutex*>(cs->impl) : nullptr;
}
}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  if (cs) cs->impl = new std::recursive_mutex;
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  delete MutexOf(cs);
  if (cs) cs->impl = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (auto* mutex = MutexOf(cs)) mutex->lock();
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  if (auto* mutex = MutexOf(cs)) mutex->unlock();
}
