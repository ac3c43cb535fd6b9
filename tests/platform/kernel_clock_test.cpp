// The millisecond counter: the virtual clock driving Sleep and timed waits across threads,
// wrap-around, and real-clock waits ending on the counter's own millisecond.
#include <gtest/gtest.h>

#include <atomic>

#include "ce/files.h"
#include "ce/threads.h"

namespace {

class KernelClock : public testing::Test {
 protected:
  // Going back to the real clock in TearDown means a test that stops early on a failed assertion
  // still leaves the real clock for the tests after it.
  void TearDown() override { ce::UseRealClock(); }
};

// Waits until a started thread is in its Sleep or wait on the virtual clock.
void Settle() { ce::WaitForVirtualClockWaiters(1); }

// A thread body that sleeps for its milliseconds and records the counter on waking; tickAtWake is
// only read after the thread's handle has been waited on, so it needs no atomic.
struct Sleeper {
  DWORD milliseconds;
  std::atomic<bool> woke{false};
  DWORD tickAtWake = 0;
  static DWORD Run(LPVOID self) {
    auto* sleeper = static_cast<Sleeper*>(self);
    Sleep(sleeper->milliseconds);
    sleeper->tickAtWake = GetTickCount();
    sleeper->woke = true;
    return 0;
  }
};

TEST_F(KernelClock, VirtualClockDrivesSleepAcrossTheWrap) {
  // The start is 16 ms below the wrap, so a sleep of 0x20 ends past it: 0xFFFFFFF0 + 0x20
  // truncates to 0x10 in a 32-bit DWORD.
  ce::UseVirtualClock(0xFFFFFFF0u);
  EXPECT_TRUE(ce::VirtualClockActive());
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
  Sleeper sleeper{0x20};
  HANDLE thread = CreateThread(nullptr, 0, Sleeper::Run, &sleeper, 0, nullptr);
  // Advancing before the thread is in Sleep would let it take its deadline from the later tick and
  // miss the expected wake.
  Settle();
  ce::AdvanceVirtualClock(0x1F);
  EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "one millisecond short";
  ce::AdvanceVirtualClock(1);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(sleeper.woke);
  // The waking thread reads the wrapped value, 0x10, not a 33-bit sum.
  EXPECT_EQ(sleeper.tickAtWake, 0x10u);
  // Modulo 2^32, 0x10 - 0xFFFFFFF0 is 0x20.
  EXPECT_EQ(GetTickCount() - 0xFFFFFFF0u, 0x20u) << "unsigned differences stay right across the wrap";
  CloseHandle(thread);
}

TEST_F(KernelClock, VirtualClockEndsTimedWaitsAndSignalsStillWakeAtOnce) {
  ce::UseVirtualClock(1000);
  // Static so the lambda needs no capture and converts to a thread routine; the event is
  // auto-reset, so each signal is taken by one waiter.
  static HANDLE event;
  event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  auto wait = [](LPVOID) -> DWORD { return WaitForSingleObject(event, 100); };

  HANDLE timesOut = CreateThread(nullptr, 0, wait, nullptr, 0, nullptr);
  Settle();
  ce::AdvanceVirtualClock(99);
  EXPECT_EQ(WaitForSingleObject(timesOut, 0), WAIT_TIMEOUT) << "real time passing does not end it";
  ce::AdvanceVirtualClock(1);
  EXPECT_EQ(WaitForSingleObject(timesOut, INFINITE), WAIT_OBJECT_0);
  DWORD result = 0;
  GetExitCodeThread(timesOut, &result);
  EXPECT_EQ(result, WAIT_TIMEOUT);

  HANDLE signalled = CreateThread(nullptr, 0, wait, nullptr, 0, nullptr);
  Settle();
  // The clock is not moved for this waiter, so only the signal can end its wait.
  SetEvent(event);
  EXPECT_EQ(WaitForSingleObject(signalled, INFINITE), WAIT_OBJECT_0);
  GetExitCodeThread(signalled, &result);
  EXPECT_EQ(result, WAIT_OBJECT_0);
  // Only the two advances moved the clock: 1000 + 99 + 1; the signalled wait took no virtual time.
  EXPECT_EQ(GetTickCount(), 1100u);
  for (HANDLE handle : {timesOut, signalled, event}) CloseHandle(handle);
}

TEST_F(KernelClock, SwitchingBackToTheRealClockReleasesVirtualSleepers) {
  ce::UseVirtualClock(0);
  // INFINITE - 1 is the longest finite sleep, and the clock is never advanced, so only the switch
  // below can end it.
  Sleeper sleeper{INFINITE - 1};
  HANDLE thread = CreateThread(nullptr, 0, Sleeper::Run, &sleeper, 0, nullptr);
  Settle();
  // The switch must wake threads waiting on virtual deadlines, or the INFINITE wait below would
  // never return.
  ce::UseRealClock();
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_FALSE(ce::VirtualClockActive());
  CloseHandle(thread);
}

TEST_F(KernelClock, RealWaitsEndWhenTheCounterHasMovedTheirLength) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (DWORD milliseconds : {1u, 2u, 5u, 17u}) {
    SCOPED_TRACE(milliseconds);
    // Each length is checked against the counter's own difference, for Sleep and for a timed wait
    // on an event never set.
    DWORD start = GetTickCount();
    Sleep(milliseconds);
    EXPECT_GE(GetTickCount() - start, milliseconds);
    start = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(event, milliseconds), WAIT_TIMEOUT);
    EXPECT_GE(GetTickCount() - start, milliseconds);
  }
  CloseHandle(event);
}

}  // namespace
