// How a benchmark was asked to run. With --short it runs briefly and prints its figures
// with no verdict, answering 0 unless it could not measure at all: CI runs every benchmark
// so, to keep them working without holding the build to a busy machine's figures.
#pragma once

// Reads the command line: notes --short, and answers the first other argument (null when
// there is none).
const char* ReadBenchMode(int argc, char** argv);
bool ShortRun();
// A figure for a short run, another for a full one.
template <class T>
T ByMode(T shortValue, T fullValue) {
  return ShortRun() ? shortValue : fullValue;
}
// "yes" or "NO"; in a short run "not judged".
const char* Verdict(bool met);
// The exit status: 1 when a target was missed, otherwise (and always in a short run) 0.
int Outcome(bool met);
