// Events: manual-reset ones stay set until reset; auto-reset ones let one wait through and
// reset. A pulse lets the threads waiting at that moment through (one of them for an
// auto-reset event) and leaves the event reset.
#include <string>

#include "ce/threads.h"
#include "kernel/named_objects.h"

namespace ce::kernel {
namespace {

class EventObject final : public Waitable {
 public:
  EventObject(bool manualReset, bool set) : manualReset_(manualReset), set_(set) {}

  bool Ready(DWORD, uint64_t since) const override {
    if (set_) return true;
    if (since == pulses_) return false;  // no pulse since the wait began
    return manualReset_ || pulseReleases_ > 0;
  }
  void Take(DWORD) override {
    if (manualReset_) return;
    if (set_) {
      set_ = false;
    } else if (pulseReleases_ > 0) {
      --pulseReleases_;
    }
  }
  uint64_t PulseCount() const override { return pulses_; }

  void Modify(DWORD function) {
    switch (function) {
      case EVENT_SET:
        set_ = true;
        break;
      case EVENT_RESET:
        set_ = false;
        break;
      case EVENT_PULSE:
        set_ = false;
        ++pulses_;
        pulseReleases_ = waiters > 0 ? 1 : 0;
        break;
    }
  }

 private:
  const bool manualReset_;
  bool set_;
  uint64_t pulses_ = 0;
  int pulseReleases_ = 0;  // waits an auto-reset pulse may still let through
};

}  // namespace
}  // namespace ce::kernel

using ce::kernel::EventObject;

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  auto make = [&] { return std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE); };
  if (!name || !*name) {
    SetLastError(ERROR_SUCCESS);
    return ce::kernel::Insert(make());
  }
  auto named = ce::kernel::FindOrMakeNamed(name, make);
  if (!std::dynamic_pointer_cast<EventObject>(named.object)) {
    SetLastError(ERROR_INVALID_HANDLE);  // the name belongs to another kind of object
    return nullptr;
  }
  HANDLE handle = ce::kernel::Insert(named.object);
  SetLastError(named.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL EventModify(HANDLE handle, DWORD function) {
  auto event = ce::kernel::LookupAs<EventObject>(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (function != EVENT_SET && function != EVENT_RESET && function != EVENT_PULSE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto lock = ce::kernel::LockKernel();
  event->Modify(function);
  ce::kernel::Notify();
  return TRUE;
}
