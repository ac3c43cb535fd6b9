// Threads on pthreads. A thread's handle is signalled when its routine returns or it calls
// ExitThread; the priority (0-7) is kept on the object and not passed to the host, whose
// nice levels could not be raised again without privileges.
#include <pthread.h>

#include <atomic>

#include "ce/threads.h"
#include "kernel/waitable.h"

namespace ce::kernel {
namespace {

std::atomic<DWORD> nextThreadId{1};
thread_local DWORD currentThreadId = 0;

class ThreadObject final : public Waitable {
 public:
  ThreadObject(LPTHREAD_START_ROUTINE start, LPVOID argument, bool suspended)
      : routine(start), parameter(argument), suspendCount(suspended ? 1 : 0) {}

  bool Ready(DWORD, uint64_t) const override { return ended; }

  const DWORD id = nextThreadId++;
  const LPTHREAD_START_ROUTINE routine;
  const LPVOID parameter;
  // Guarded by the kernel lock.
  DWORD suspendCount;
  int priority = THREAD_PRIORITY_NORMAL;
  DWORD exitCode = STILL_ACTIVE;
  bool ended = false;
};

// The object of the running thread when CreateThread made it (for ExitThread).
thread_local ThreadObject* currentThread = nullptr;

// Signals the thread's end. Made first on the thread, it is the last of its thread-locals
// to go, so whoever waits for the end finds the thread's other state (its message queue)
// already retired, whether the routine returned or ExitThread ended it.
struct EndSignal {
  std::shared_ptr<ThreadObject> thread;
  ~EndSignal() {
    if (!thread) return;
    auto lock = LockKernel();
    thread->ended = true;
    Notify();
  }
};
thread_local EndSignal endSignal;

void* RunThread(void* start) {
  endSignal.thread = std::move(*static_cast<std::shared_ptr<ThreadObject>*>(start));
  delete static_cast<std::shared_ptr<ThreadObject>*>(start);
  ThreadObject& thread = *endSignal.thread;
  currentThreadId = thread.id;
  currentThread = &thread;
  {
    auto lock = LockKernel();
    while (thread.suspendCount > 0) Block(lock);
  }
  const DWORD exitCode = thread.routine(thread.parameter);
  auto lock = LockKernel();
  thread.exitCode = exitCode;
  return nullptr;
}

std::shared_ptr<ThreadObject> FindThread(HANDLE handle) {
  auto thread = LookupAs<ThreadObject>(handle);
  if (!thread) SetLastError(ERROR_INVALID_HANDLE);
  return thread;
}

}  // namespace
}  // namespace ce::kernel

using ce::kernel::FindThread;
using ce::kernel::LockKernel;
using ce::kernel::ThreadObject;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, DWORD /*stackSize: the host's default serves*/,
                    LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>(start, parameter, (flags & CREATE_SUSPENDED) != 0);
  HANDLE handle = ce::kernel::Insert(thread);
  if (!handle) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  auto* startArgument = new std::shared_ptr<ThreadObject>(thread);
  pthread_t host;
  const int failed = pthread_create(&host, &attributes, ce::kernel::RunThread, startArgument);
  pthread_attr_destroy(&attributes);
  if (failed) {
    delete startArgument;
    ce::kernel::Remove(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (threadId) *threadId = thread->id;
  return handle;
}

DWORD ResumeThread(HANDLE handle) {
  auto thread = FindThread(handle);
  if (!thread) return 0xFFFFFFFF;
  auto lock = LockKernel();
  const DWORD previous = thread->suspendCount;
  if (previous > 0 && --thread->suspendCount == 0) ce::kernel::Notify();
  return previous;
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
  if (priority < THREAD_PRIORITY_TIME_CRITICAL || priority > THREAD_PRIORITY_IDLE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto thread = FindThread(handle);
  if (!thread) return FALSE;
  auto lock = LockKernel();
  thread->priority = priority;
  return TRUE;
}

int GetThreadPriority(HANDLE handle) {
  auto thread = FindThread(handle);
  if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
  auto lock = LockKernel();
  return thread->priority;
}

void ExitThread(DWORD exitCode) {
  if (ThreadObject* thread = ce::kernel::currentThread) {
    auto lock = LockKernel();
    thread->exitCode = exitCode;
  }
  // Unwinds the thread's stack, running destructors, and ends it.
  pthread_exit(nullptr);
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  auto thread = FindThread(handle);
  if (!thread || !exitCode) {
    if (thread) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto lock = LockKernel();
  *exitCode = thread->ended ? thread->exitCode : STILL_ACTIVE;
  return TRUE;
}

DWORD GetCurrentThreadId() {
  DWORD& id = ce::kernel::currentThreadId;
  if (id == 0) id = ce::kernel::nextThreadId++;
  return id;
}
