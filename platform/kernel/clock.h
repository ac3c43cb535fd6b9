// The millisecond clock behind GetTickCount, Sleep and timed waits: CLOCK_MONOTONIC, or the
// virtual clock that tests drive.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "ce/types.h"

namespace ce::kernel {

// The moment a wait of some milliseconds ends: the real clock's millisecond boundary N past
// the reading at the call, or the virtual clock's count N past its value then.
class Deadline {
 public:
  static Deadline After(DWORD milliseconds);
  bool OnRealClock() const { return kind_ == Kind::kReal; }
  bool OnVirtualClock() const { return kind_ == Kind::kVirtual; }
  // Kernel lock held. A virtual deadline also passes when the test switches back to the
  // real clock, so nothing sleeps on a clock that no longer moves.
  bool Passed() const;
  // Blocks on `wake` until notified or, on the real clock, until the deadline.
  void WaitOn(std::condition_variable& wake, std::unique_lock<std::mutex>& lock) const;
  // Sleeps on the real clock until the deadline, without any lock.
  void SleepUntil() const;

 private:
  enum class Kind { kNever, kReal, kVirtual };
  Kind kind_ = Kind::kNever;
  uint64_t at_ = 0;  // milliseconds on its clock
};

}  // namespace ce::kernel
