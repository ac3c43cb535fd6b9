// Plays a song through the real sequencer thread on the real clock and measures the
// processor time it costs and each write's lateness against the moment it was due.
//
// For the processor time the port writes to a capture file that nothing reads while it
// plays. For lateness the port writes to a capture endpoint whose file is a FIFO that this process reads, so
// every line is stamped with CLOCK_MONOTONIC the moment it arrives. A capture line also
// carries the millisecond counter at its write; from those the moment the thread started
// counting is recovered, and an event of millisecond step m is due at the millisecond
// boundary start + m + 1, when the pass that runs step m can begin.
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
  std::vector<double> latenessMs;  // of each expected write that arrived, in order
  size_t mismatches = 0;           // writes whose bytes differ from the expected ones
};

// Puts the test folder, and so the capture files, in memory (/dev/shm) where the host has
// such a folder, so that the figures are the engine's and not the disk's. Call it first.
void PreferMemoryFolder();
// Plays `song` for `seconds` of real time; answers the process's CPU time per wall-clock
// time meanwhile.
double CpuShareOnRealClock(const smf::File& song, double seconds);
// Plays `song` for `seconds` of real time. `expected` lists the writes in the order the
// sequencer makes them.
PlaybackFigures PlayOnRealClock(const smf::File& song, const std::vector<DueWrite>& expected, double seconds);

// The share of values at or below `limit`.
double ShareWithin(const std::vector<double>& values, double limit);
// The value below which `share` (0 to 1) of the values lie; 0 for none.
double Percentile(std::vector<double> values, double share);
// "yes" or "NO".
const char* Verdict(bool met);
