// Objects a thread can wait for (threads, events, mutexes, processes) and the one wait that
// serves WaitForSingleObject, WaitForMultipleObjects and Sleep on the virtual clock.
// Every waitable state is guarded by the kernel lock; whoever changes one calls Notify.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "ce/types.h"
#include "kernel/clock.h"
#include "kernel/handles.h"

namespace ce::kernel {

class Waitable : public Object {
 public:
  // Kernel lock held. Whether a wait by `thread` that began at pulse count `since` may end.
  virtual bool Ready(DWORD thread, uint64_t since) const = 0;
  // Kernel lock held. The wait ended on this object: take what it gives.
  virtual void Take(DWORD /*thread*/) {}
  // Kernel lock held. Raised by each pulse; a wait remembers it when it begins.
  virtual uint64_t PulseCount() const { return 0; }

  // Threads waiting on the object now (kernel lock held).
  int waiters = 0;
};

std::unique_lock<std::mutex> LockKernel();
// Wakes every wait to look again; kernel lock held.
void Notify();
// Kernel lock held: sleeps until the next Notify (callers loop on their condition).
void Block(std::unique_lock<std::mutex>& lock);

// Waits until one (or all) of the objects is ready or the deadline has passed; answers
// WAIT_OBJECT_0 + index or WAIT_TIMEOUT. With no objects it only waits.
DWORD Wait(std::span<const std::shared_ptr<Waitable>> objects, bool all, const Deadline& deadline);
// Kernel lock held. Threads inside Wait with a deadline on the virtual clock.
DWORD VirtualClockWaiters();

}  // namespace ce::kernel
