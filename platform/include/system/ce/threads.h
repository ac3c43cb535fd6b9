// Threads, events, critical sections, waits and the millisecond counter.
// GetTickCount reads CLOCK_MONOTONIC as a wrapping 32-bit counter, or the virtual clock
// when a test has switched it on. Every timed wait and Sleep counts on the same clock: a
// wait of N ms ends when GetTickCount has moved N past its reading at the call.
#pragma once
#include "ce/types.h"

#define INFINITE 0xFFFFFFFFUL
#define WAIT_OBJECT_0 0x00000000UL
#define WAIT_TIMEOUT 0x00000102UL
#define WAIT_FAILED 0xFFFFFFFFUL
#define EVENT_PULSE 1
#define EVENT_RESET 2
#define EVENT_SET 3
#define CREATE_SUSPENDED 0x00000004UL
// Priorities run from 0 (highest) to 7 (lowest).
#define THREAD_PRIORITY_TIME_CRITICAL 0
#define THREAD_PRIORITY_HIGHEST 1
#define THREAD_PRIORITY_ABOVE_NORMAL 2
#define THREAD_PRIORITY_NORMAL 3
#define THREAD_PRIORITY_BELOW_NORMAL 4
#define THREAD_PRIORITY_LOWEST 5
#define THREAD_PRIORITY_ABOVE_IDLE 6
#define THREAD_PRIORITY_IDLE 7
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF
// The exit code of a thread or process that still runs.
#define STILL_ACTIVE 259UL

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

HANDLE CreateThread(LPSECURITY_ATTRIBUTES sa, DWORD stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId);
// Starts a thread made with CREATE_SUSPENDED; answers the previous suspend count, or
// 0xFFFFFFFF on a bad handle.
DWORD ResumeThread(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
// Ends the calling thread at once, unwinding its stack (destructors run).
[[noreturn]] void ExitThread(DWORD exitCode);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetCurrentThreadId();

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES sa, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL EventModify(HANDLE event, DWORD function);
inline BOOL SetEvent(HANDLE e) { return EventModify(e, EVENT_SET); }
inline BOOL ResetEvent(HANDLE e) { return EventModify(e, EVENT_RESET); }
inline BOOL PulseEvent(HANDLE e) { return EventModify(e, EVENT_PULSE); }
// Threads are signalled when they end; events when set; mutexes when free.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

struct CRITICAL_SECTION {
  void* impl;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
void InitializeCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);

// Sleep(0) yields.
void Sleep(DWORD milliseconds);
DWORD GetTickCount();

namespace ce {
// The virtual clock for tests: while it is on, GetTickCount answers its value, and
// Sleep and timed waits end only when AdvanceVirtualClock moves it far enough.
void UseVirtualClock(DWORD start);
void AdvanceVirtualClock(DWORD milliseconds);
void UseRealClock();
bool VirtualClockActive();
// Blocks until at least `count` threads are in a Sleep or timed wait on the virtual clock,
// their deadlines taken (and, for an event, the pulses they will see counted from then), so
// a test moves the clock or pulses only once the threads it means are there.
void WaitForVirtualClockWaiters(DWORD count);
}  // namespace ce
