// Plays a song through the real sequencer thread on the real clock, to a capture endpoint
// whose file lies in memory, and measures the processor time it costs and how late each
// write went out.
//
// Each capture line carries the millisecond counter at its write. An event of song
// millisecond m is due at the counter's boundary start + m + 1, when the pass that runs
// step m can begin; a write stamped with that very counter value went out less than 1 ms
// after it was due, one stamped a value later less than 2 ms after, and so on. The start is
// recovered from the stamps: no write can be early, and the earliest are on time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "smf_writer.h"

struct DueWrite {
  uint32_t step;    // song millisecond at which the event is sent
  std::string hex;  // the bytes of the write, "90 3C 64"
};

struct PlaybackFigures {
  std::vector<uint32_t> lateMs;  // of each expected write made, in order: whole milliseconds late
  size_t mismatches = 0;         // writes whose bytes differ from the expected ones
  double cpuShareOfCore = 0;     // process CPU time while playing, per wall-clock time
  double cpuSeconds = 0;         // process CPU time while playing
};

// Puts the test folder, and so the capture file, in memory (/dev/shm) where the host has
// such a folder, so that the figures are the engine's and not the disk's. Call it first.
void PreferMemoryFolder();
// Plays `song` for `seconds` of real time. `expected` lists the writes in the order the
// sequencer makes them.
PlaybackFigures PlayOnRealClock(const smf::File& song, const std::vector<DueWrite>& expected, double seconds);

// The process CPU time that `count` bare writes of `hex` cost through the same endpoint as
// PlayOnRealClock's ("COM1:" captured to a file in the test folder), in seconds.
double BareWriteSeconds(const std::string& hex, size_t count);

// The share of writes less than `milliseconds` late.
double ShareWithin(const std::vector<uint32_t>& lateMs, uint32_t milliseconds);
// "yes" or "NO".
const char* Verdict(bool met);
