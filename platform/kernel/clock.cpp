/*
 * Keeps time for deadlines, sleeps and GetTickCount against either the monotonic clock or a
 * virtual clock that tests set and advance by hand. Deadline::After records which clock is
 * current, and Passed and WaitOn then check or wait against that same clock. The clock calls at
 * the end change the virtual time under the kernel lock and notify, so blocked waiters look again.
 */
#include "kernel/clock.h"

#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <chrono>

#include "ce/threads.h"
#include "kernel/waitable.h"

namespace ce::kernel {
namespace {

constexpr uint64_t kNanosPerMilli = 1'000'000;

// Written under the kernel lock, read lock-free by GetTickCount (a sequencer spins on it).
std::atomic<bool> virtualActive{false};
std::atomic<uint64_t> virtualNow{0};

// Whole milliseconds of CLOCK_MONOTONIC with the rest dropped: 2 s plus 999999 ns gives 2000.
uint64_t MonotonicMillis() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / kNanosPerMilli;
}

}  // namespace

Deadline Deadline::After(DWORD milliseconds) {
  Deadline deadline;
  // INFINITE keeps the default deadline, which Passed treats as never reached.
  if (milliseconds == INFINITE) return deadline;
  if (virtualActive.load()) {
    deadline.kind_ = Kind::kVirtual;
    deadline.at_ = virtualNow.load() + milliseconds;
  } else {
    deadline.kind_ = Kind::kReal;
    deadline.at_ = MonotonicMillis() + milliseconds;
  }
  return deadline;
}

bool Deadline::Passed() const {
  switch (kind_) {
    case Kind::kNever:
      return false;
    case Kind::kReal:
      return MonotonicMillis() >= at_;
    case Kind::kVirtual:
      // Once the real clock is back, every pending virtual deadline counts as passed.
      return !virtualActive.load() || virtualNow.load() >= at_;
  }
  return true;
}

void Deadline::WaitOn(std::condition_variable& wake, std::unique_lock<std::mutex>& lock) const {
  if (kind_ == Kind::kReal) {
    // steady_clock counts CLOCK_MONOTONIC from its zero, so this is the millisecond boundary.
    const std::chrono::steady_clock::time_point until{std::chrono::nanoseconds(at_ * kNanosPerMilli)};
    wake.wait_until(lock, until);
  } else {
    // A virtual deadline has no wall-clock end, so the waiter wakes only on a notify, such as the
    // clock calls below send, and then rechecks.
    wake.wait(lock);
  }
}

void Deadline::SleepUntil() const {
  timespec until{};
  until.tv_sec = static_cast<time_t>(at_ / 1000);
  until.tv_nsec = static_cast<long>((at_ % 1000) * kNanosPerMilli);
  // The sleep is absolute, so a signal that interrupts it restarts only for the time left.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace ce::kernel

using ce::kernel::virtualActive;
using ce::kernel::virtualNow;

DWORD GetTickCount() {
  // The cast to DWORD wraps: 4294967296 ms reads as 0.
  if (virtualActive.load()) return static_cast<DWORD>(virtualNow.load());
  return static_cast<DWORD>(ce::kernel::MonotonicMillis());
}

void Sleep(DWORD milliseconds) {
  // Zero only yields the processor, whichever clock is in use.
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  const auto deadline = ce::kernel::Deadline::After(milliseconds);
  if (deadline.OnRealClock()) {
    deadline.SleepUntil();
  } else {
    ce::kernel::Wait({}, false, deadline);
  }
}

namespace ce {

void UseVirtualClock(DWORD start) {
  auto lock = kernel::LockKernel();
  virtualNow.store(start);
  virtualActive.store(true);
  kernel::Notify();
}

void AdvanceVirtualClock(DWORD milliseconds) {
  auto lock = kernel::LockKernel();
  virtualNow.fetch_add(milliseconds);
  kernel::Notify();
}

void UseRealClock() {
  auto lock = kernel::LockKernel();
  virtualActive.store(false);
  kernel::Notify();
}

bool VirtualClockActive() { return virtualActive.load(); }

// Blocks until at least `count` threads wait on the virtual clock, so a test can advance it
// knowing they will see the change.
void WaitForVirtualClockWaiters(DWORD count) {
  auto lock = kernel::LockKernel();
  while (kernel::VirtualClockWaiters() < count) kernel::Block(lock);
}

}  // namespace ce
