/*
 * ReadBenchMode sets the file-wide flag that the other functions read, so it must be called before
 * them; until then every run counts as a full run.
 */
#include "bench_mode.h"

#include <cstring>

namespace {
bool shortRun = false;
}  // namespace

const char* ReadBenchMode(int argc, char** argv) {
  const char* first = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--short") == 0)
      shortRun = true;
    else if (!first)
      first = argv[i];
  }
  return first;
}

bool ShortRun() { return shortRun; }

const char* Verdict(bool met) {
  if (shortRun) return "not judged (short run)";
  return met ? "yes" : "NO";
}

int Outcome(bool met) { return met || shortRun ? 0 : 1; }
