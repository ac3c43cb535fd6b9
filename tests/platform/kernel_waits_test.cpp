// Events, waits, thread ends, mutex ownership and critical sections.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ce/files.h"
#include "ce/process.h"
#include "ce/threads.h"

namespace {

// Starts a thread that waits on `handle` for `timeout` and stores the answer.
struct Waiter {
  // Start passes this to the thread, so a Waiter must not move or die before Finish; result is
  // atomic because the waiting thread writes it.
  Waiter(HANDLE waitFor, DWORD milliseconds) : handle(waitFor), timeout(milliseconds) {}
  HANDLE handle;
  DWORD timeout;
  std::atomic<DWORD> result{0xDEADBEEF};
  HANDLE thread = nullptr;

  static DWORD Run(LPVOID self) {
    auto* waiter = static_cast<Waiter*>(self);
    waiter->result = WaitForSingleObject(waiter->handle, waiter->timeout);
    return 0;
  }
  void Start() { thread = CreateThread(nullptr, 0, Run, this, 0, nullptr); }
  // Joins the thread before reading result, then closes its handle.
  DWORD Finish() {
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
    return result;
  }
};

TEST(KernelEvents, SetResetAndPulseTable) {
  struct Case {
    const char* name;
    BOOL manualReset;
    DWORD function;
    int waiters;
    int released;           // waiters that see WAIT_OBJECT_0
    bool signalledAfter;    // a later zero-time wait succeeds
  };
  const Case cases[] = {
      {"manual set releases all and stays set", TRUE, EVENT_SET, 3, 3, true},
      {"auto set releases one and resets", FALSE, EVENT_SET, 3, 1, false},
      {"manual pulse releases all and resets", TRUE, EVENT_PULSE, 3, 3, false},
      {"auto pulse releases one and resets", FALSE, EVENT_PULSE, 3, 1, false},
      {"pulse with nobody waiting leaves it reset", FALSE, EVENT_PULSE, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE event = CreateEventW(nullptr, c.manualReset, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    // The waits time out only when the virtual clock is moved, after the event's answer.
    ce::UseVirtualClock(0);
    // unique_ptr keeps each Waiter's address fixed while the vector grows.
    std::vector<std::unique_ptr<Waiter>> waiters;
    for (int i = 0; i < c.waiters; ++i) {
      waiters.push_back(std::make_unique<Waiter>(event, 1000));
      waiters.back()->Start();
    }
    // A pulse reaches only threads already waiting.
    ce::WaitForVirtualClockWaiters(static_cast<DWORD>(c.waiters));
    ASSERT_TRUE(EventModify(event, c.function));
    // The advance times out the waiters not released; the real clock is back before the joins.
    ce::AdvanceVirtualClock(1000);
    ce::UseRealClock();
    int released = 0;
    for (auto& waiter : waiters) released += waiter->Finish() == WAIT_OBJECT_0;
    EXPECT_EQ(released, c.released);
    // Only a manual-reset set leaves the event signalled.
    EXPECT_EQ(WaitForSingleObject(event, 0), c.signalledAfter ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
    CloseHandle(event);
  }
}

TEST(KernelEvents, InitialStateAndReset) {
  HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  // An auto-reset event created signalled satisfies one wait and resets.
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  // 99 is no event function, so the call fails with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(EventModify(automatic, 99));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseHandle(manual);
  CloseHandle(automatic);
}

TEST(KernelEvents, NamedEventIsSharedWithinTheProcess) {
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, u"melodeck test event");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = CreateEventW(nullptr, TRUE, FALSE, u"melodeck test event");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  SetEvent(first);
  // Both handles name one event: setting it through the first is seen through the second.
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
  // A mutex cannot take a name an event holds.
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"melodeck test event"), nullptr);
  CloseHandle(first);
  CloseHandle(second);
}

TEST(KernelWaits, MultipleObjectsAnyAndAll) {
  HANDLE events[3];
  for (HANDLE& event : events) event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
  SetEvent(events[2]);
  SetEvent(events[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);  // the lowest index wins
  // Waiting for all fails while the first event is still unset.
  EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_TIMEOUT);
  SetEvent(events[0]);
  EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_OBJECT_0);
  // A count of zero fails rather than timing out.
  EXPECT_EQ(WaitForMultipleObjects(0, events, FALSE, 0), WAIT_FAILED);
  for (HANDLE event : events) CloseHandle(event);
}

TEST(KernelWaits, StaleAndForeignHandlesFail) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERT_TRUE(CloseHandle(event));
  const HANDLE bad[] = {event, nullptr, INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(0x12345)};
  for (HANDLE handle : bad) {
    // Clearing the error first shows the failed wait set ERROR_INVALID_HANDLE itself.
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(SetEvent(handle));
    EXPECT_FALSE(SetThreadPriority(handle, THREAD_PRIORITY_NORMAL));
  }
  // A live handle of another kind is refused too.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  // The handle is live but a mutex, so SetEvent refuses it.
  EXPECT_FALSE(SetEvent(mutex));
  CloseHandle(mutex);
}

// Sets its flag when destroyed, showing whether a thread's stack was unwound.
struct Guard {
  std::atomic<bool>* destroyed;
  ~Guard() { *destroyed = true; }
};

TEST(KernelThreads, EndSignalsHandleWithExitCode) {
  // Static so the captureless lambdas can reach it, and reset because a static keeps its value
  // across repeated runs.
  static std::atomic<bool> guardDestroyed;
  guardDestroyed = false;
  const struct {
    const char* name;
    LPTHREAD_START_ROUTINE routine;
    DWORD exitCode;
  } cases[] = {
      {"return", [](LPVOID) -> DWORD { return 7; }, 7},
      {"ExitThread", [](LPVOID) -> DWORD {
         Guard guard{&guardDestroyed};
         // ExitThread does not return, so the guard is destroyed only if it unwinds the stack.
         ExitThread(42);
       }, 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, c.routine, nullptr, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, c.exitCode);
    CloseHandle(thread);
  }
  EXPECT_TRUE(guardDestroyed) << "ExitThread unwinds the thread's stack";
}

TEST(KernelThreads, SuspendedThreadRunsOnlyAfterResume) {
  static std::atomic<int> runs;
  runs = 0;
  HANDLE thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return ++runs; }, nullptr, CREATE_SUSPENDED, nullptr);
  // The real 50 ms time-out and STILL_ACTIVE show the suspended routine has not run.
  EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(runs, 0);
  // ResumeThread returns the previous suspend count: 1 here, 0 once the thread is running or
  // ended.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ResumeThread(thread), 0u);
  CloseHandle(thread);
}

TEST(KernelThreads, PriorityKeptWithinDeviceRange) {
  // Created suspended so the thread is still alive while its priority is read and set.
  HANDLE thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
  EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_BELOW_NORMAL);
  // 8 and -1 are refused and the earlier priority stays.
  EXPECT_FALSE(SetThreadPriority(thread, 8));
  EXPECT_FALSE(SetThreadPriority(thread, -1));
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_BELOW_NORMAL);
  ResumeThread(thread);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

TEST(KernelMutexes, OwnershipIsRecursiveAndHandedOnAtRelease) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  // This raises the owner's count to two, so two releases are needed.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // the owner enters again
  Waiter other{mutex, INFINITE};
  other.Start();
  // The real 50 ms time-out shows the other thread is still blocked.
  EXPECT_EQ(WaitForSingleObject(other.thread, 50), WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(other.thread, 50), WAIT_TIMEOUT) << "still owned once";
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(other.Finish(), WAIT_OBJECT_0);
  // The thread ended owning it; only an owner may release.
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(mutex);
}

TEST(KernelCriticalSections, RecursiveAndExclusive) {
  // Static so the captureless thread lambda can reach them.
  static CRITICAL_SECTION section;
  static int counter;
  counter = 0;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);  // the device's sections are recursive
  // Entered twice and left once, the section is still held when the threads start.
  LeaveCriticalSection(&section);
  auto work = [](LPVOID) -> DWORD {
    for (int i = 0; i < 10000; ++i) {
      EnterCriticalSection(&section);
      ++counter;
      LeaveCriticalSection(&section);
    }
    return 0;
  };
  HANDLE threads[2] = {CreateThread(nullptr, 0, work, nullptr, 0, nullptr),
                       CreateThread(nullptr, 0, work, nullptr, 0, nullptr)};
  // Both threads block in their first EnterCriticalSection until this thread's last leave.
  EXPECT_EQ(WaitForSingleObject(threads[0], 50), WAIT_TIMEOUT) << "held by this thread";
  LeaveCriticalSection(&section);
  EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, INFINITE), WAIT_OBJECT_0);
  // 20000 is reached only if no two increments overlap.
  EXPECT_EQ(counter, 20000);
  for (HANDLE thread : threads) CloseHandle(thread);
  DeleteCriticalSection(&section);
}

}  // namespace
