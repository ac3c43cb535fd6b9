// Plays a song through the real sequencer thread on the real clock, to a capture endpoint
// whose file lies in memory, and measures the processor time it costs and how late each
// write went out.
//
// Each capture line carries the millisecond counter at its write. The song's own start is
// the counter value the sequencer counts from, taken once the start's set-up is done: an
// event of song millisecond m is due at that start + m + 1, when the pass that runs step m
// can begin at the earliest. A write stamped with that very counter value went out less than
// 1 ms after it was due, one stamped a value later less than 2 ms after, and so on; one
// stamped earlier was early, so a clock that runs fast shows as early writes. The start latency is the time from the start
// call to the song's own start: the set-up (load, port opening) and the thread's start.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "smf_writer.h"

struct DueWrite {
  uint32_t step;    // song millisecond at which the event is sent
  std::string hex;  // the bytes of the write, "90 3C 64"
};

struct PlaybackFigures {
  std::vector<int32_t> lateMs;   // of each expected write made, in order: whole ms late (< 0: early)
  int32_t startLatencyMs = 0;    // from the start call to the song's own start
  size_t mismatches = 0;         // writes whose bytes differ from the expected ones
  double wallSeconds = 0;        // the time playing
  double cpuSeconds = 0;         // process CPU time while playing
  long sleeps = 0;               // times a thread of the process gave up the processor while playing
};

// The reading of `clock` (CLOCK_MONOTONIC, a CPU-time clock) in nanoseconds.
int64_t Nanoseconds(clockid_t clock);

// The voluntary context switches so far (each is a thread going to sleep) of the process, or
// of the calling thread.
long VoluntarySwitches(bool thisThreadOnly = false);

// Puts the test folder, and so the capture file, in memory (/dev/shm) where the host has
// such a folder, so that the figures are the engine's and not the disk's. Call it first.
void PreferMemoryFolder();
// Plays `song` for `seconds` of real time. `expected` lists the writes in the order the
// sequencer makes them.
PlaybackFigures PlayOnRealClock(const smf::File& song, const std::vector<DueWrite>& expected, double seconds);

// The process CPU time that `count` bare writes of `hex` cost through the same endpoint as
// PlayOnRealClock's ("COM1:" captured to a file in the test folder), in seconds.
double BareWriteSeconds(const std::string& hex, size_t count);

// The share of writes neither early nor `milliseconds` or more late.
double ShareWithin(const std::vector<int32_t>& lateMs, int32_t milliseconds);
