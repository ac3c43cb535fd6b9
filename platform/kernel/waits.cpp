/*
 * Implements the kernel wait. One process-wide mutex and condition variable back LockKernel,
 * Notify and Block. Wait records each object's pulse count and raises its waiter count, then
 * loops: it checks readiness through Satisfied and sleeps on the deadline until an object is ready
 * or time runs out. WaitForSingleObject and WaitForMultipleObjects turn handles into Waitable
 * objects through WaitForHandles before calling Wait. The waiter counts raised on entry, including
 * the virtual-clock count, are lowered again on both the success and the timeout path, all under
 * the kernel lock.
 */
#include <condition_variable>
#include <vector>

#include "ce/threads.h"
#include "kernel/waitable.h"

namespace ce::kernel {
namespace {

// Allocated once and never freed, so threads still waiting at process exit find them.
std::mutex& KernelMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::condition_variable& KernelWake() {
  static auto* wake = new std::condition_variable;
  return *wake;
}

// Counts above this are rejected by WaitForMultipleObjects with ERROR_INVALID_PARAMETER.
constexpr DWORD kMaximumWaitObjects = 64;

// Kernel lock held to read or change.
DWORD virtualClockWaiters = 0;

// Kernel lock held. The index of the object that ends the wait, the count when all are
// ready, or -1 while the wait goes on.
int Satisfied(std::span<const std::shared_ptr<Waitable>> objects, const std::vector<uint64_t>& since, bool all,
              DWORD thread) {
  // An empty set never ends the wait, so Wait with no objects runs until the deadline passes.
  if (objects.empty()) return -1;
  if (all) {
    for (size_t i = 0; i < objects.size(); ++i) {
      if (!objects[i]->Ready(thread, since[i])) return -1;
    }
    // Answers the count rather than an index so the result is non-negative; Wait then takes from
    // every object and answers WAIT_OBJECT_0.
    return static_cast<int>(objects.size());
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    // The lowest ready index wins: with objects 0 and 2 both ready, the answer is 0.
    if (objects[i]->Ready(thread, since[i])) return static_cast<int>(i);
  }
  return -1;
}

DWORD WaitForHandles(std::span<const HANDLE> handles, bool all, DWORD milliseconds) {
  std::vector<std::shared_ptr<Waitable>> objects;
  objects.reserve(handles.size());
  for (HANDLE handle : handles) {
    // One unknown or non-waitable handle fails the whole call before anything is waited on.
    auto object = LookupAs<Waitable>(handle);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }
  return Wait(objects, all, Deadline::After(milliseconds));
}

}  // namespace

std::unique_lock<std::mutex> LockKernel() { return std::unique_lock(KernelMutex()); }

void Notify() { KernelWake().notify_all(); }

void Block(std::unique_lock<std::mutex>& lock) { KernelWake().wait(lock); }

DWORD Wait(std::span<const std::shared_ptr<Waitable>> objects, bool all, const Deadline& deadline) {
  const DWORD thread = GetCurrentThreadId();
  auto lock = LockKernel();
  std::vector<uint64_t> since;
  since.reserve(objects.size());
  for (const auto& object : objects) {
    // Pulse counts are read under the lock before the first check, so Ready can tell pulses raised
    // during this wait from earlier ones.
    since.push_back(object->PulseCount());
    ++object->waiters;
  }
  if (deadline.OnVirtualClock()) {
    ++virtualClockWaiters;
    // Wakes blocked threads so any condition that depends on VirtualClockWaiters is checked again.
    Notify();
  }
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    const int found = Satisfied(objects, since, all, thread);
    if (found >= 0) {
      if (all) {
        // Take runs only once every object is ready, so no object is consumed while another is
        // still unready.
        for (const auto& object : objects) object->Take(thread);
        result = WAIT_OBJECT_0;
      } else {
        objects[static_cast<size_t>(found)]->Take(thread);
        result = WAIT_OBJECT_0 + static_cast<DWORD>(found);
      }
      break;
    }
    // Readiness is checked before the deadline, so an object that is ready at entry ends even a
    // zero-timeout wait with success.
    if (deadline.Passed()) break;
    // Sleeps with the lock released until a Notify or the deadline, then the loop checks again.
    deadline.WaitOn(KernelWake(), lock);
  }
  // Runs on both success and timeout.
  for (const auto& object : objects) --object->waiters;
  if (deadline.OnVirtualClock()) --virtualClockWaiters;
  return result;
}

DWORD VirtualClockWaiters() { return virtualClockWaiters; }

}  // namespace ce::kernel

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return ce::kernel::WaitForHandles({&handle, 1}, false, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > ce::kernel::kMaximumWaitObjects || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return ce::kernel::WaitForHandles({handles, count}, waitAll != FALSE, milliseconds);
}
