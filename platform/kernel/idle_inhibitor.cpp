#include "kernel/idle_inhibitor.h"

#include <errno.h>
#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "ce/threads.h"

namespace ce::kernel {
namespace {

constexpr DWORD kHoldWithoutReset = 60'000;  // milliseconds
// The virtual clock moves without waking anyone, so the worker looks at it now and then.
constexpr DWORD kVirtualClockLook = 5;
// A bus that has not answered by then gives no lock; the resets go on all the same.
constexpr uint64_t kCallTimeoutMicroseconds = 5'000'000;
constexpr const char* kWhy = "A song is playing";

// Asks logind for the lock; answers its descriptor, or -1 when there is no system bus, no
// logind, or it refused.
int TakeLock() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return -1;
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int lock = -1;
  if (sd_bus_message_new_method_call(bus, &call, "org.freedesktop.login1", "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", "Inhibit") >= 0 &&
      sd_bus_message_append(call, "ssss", "idle:sleep", program_invocation_short_name, kWhy, "block") >= 0 &&
      sd_bus_call(bus, call, kCallTimeoutMicroseconds, &error, &reply) >= 0) {
    // The reply owns the descriptor it carries; the lock lives on in a copy.
    int lent = -1;
    if (sd_bus_message_read(reply, "h", &lent) >= 0) lock = fcntl(lent, F_DUPFD_CLOEXEC, 3);
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  sd_bus_flush_close_unref(bus);
  return lock;
}

// The lock's life: a hold begins with a reset while none is under way and ends a minute
// after the last reset, or when the thread that made the last reset ends. A worker thread
// asks the bus once per hold, so the resetting thread never waits for it and a host without
// logind is asked no more often than that.
class Inhibitor {
 public:
  void Reset(std::thread::id thread) {
    std::lock_guard guard(lock_);
    lastReset_ = GetTickCount();
    resetter_ = thread;
    if (holding_) return;
    holding_ = true;
    ++hold_;
    if (!worker_.joinable()) worker_ = std::thread(&Inhibitor::Run, this);
    wake_.notify_one();
  }

  void ThreadEnded(std::thread::id thread) {
    std::lock_guard guard(lock_);
    if (holding_ && resetter_ == thread) EndHold();
  }

 private:
  // Lock held.
  void EndHold() {
    holding_ = false;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    wake_.notify_one();
  }

  // Never returns: the inhibitor lives as long as the process.
  void Run() {
    std::unique_lock guard(lock_);
    uint64_t asked = 0;  // the hold whose lock was last asked for
    for (;;) {
      if (holding_ && asked != hold_) {
        asked = hold_;
        guard.unlock();
        const int fd = TakeLock();
        guard.lock();
        if (holding_ && hold_ == asked)
          fd_ = fd;
        else if (fd >= 0)
          close(fd);  // the hold ended while the bus answered
      } else if (!holding_) {
        wake_.wait(guard);
      } else if (const DWORD held = GetTickCount() - lastReset_; held >= kHoldWithoutReset) {
        EndHold();
      } else {
        const DWORD left = kHoldWithoutReset - held;
        wake_.wait_for(guard, std::chrono::milliseconds(VirtualClockActive() ? std::min(left, kVirtualClockLook) : left));
      }
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  bool holding_ = false;
  uint64_t hold_ = 0;  // counts the holds
  DWORD lastReset_ = 0;  // GetTickCount at the last reset
  std::thread::id resetter_;
  int fd_ = -1;  // the lock's descriptor, while the hold has one
  std::thread worker_;
};

// Never destroyed: threads that end during exit still report here.
Inhibitor& TheInhibitor() {
  static auto* inhibitor = new Inhibitor;
  return *inhibitor;
}

// Marks a thread that has reset the idle timer; its end lets the lock go.
struct ResettingThread {
  bool resetting = false;
  ~ResettingThread() {
    if (resetting) TheInhibitor().ThreadEnded(std::this_thread::get_id());
  }
};
thread_local ResettingThread resettingThread;

}  // namespace

void NoteIdleTimerReset() {
  resettingThread.resetting = true;
  TheInhibitor().Reset(std::this_thread::get_id());
}

}  // namespace ce::kernel
