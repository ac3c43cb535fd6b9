// Runs a real program of the system as a child process and reads back the text files it
// leaves (its event log, its own logs).
#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace run_program {

// Starts arguments[0] (looked up on PATH when it has no slash) with the other arguments and
// this process's environment; answers the child's process id, or -1 when it did not start.
int Start(std::vector<std::string> arguments);

// Waits for the child to end, killing it once `timeout` has passed; answers its exit code,
// or -1 when it was killed, ended by a signal, or never started (pid <= 0).
int Finish(int pid, std::chrono::seconds timeout);

// Makes this process the one that the programs its children start are handed to when their
// parent ends (a child subreaper), so a test can wait for them and see whether any started.
bool AdoptGrandchildren();
// Waits up to `limit` for an adopted program to end: its exit code as Finish answers it, -1
// too when it still runs at the limit (it is left running); none when there is no adopted
// program at all.
std::optional<int> FinishAdopted(std::chrono::seconds limit);

// Looks at `done` every few milliseconds until it holds; false when `limit` passes first.
// For what a program's script cannot wait for itself: its files, its registry values, its
// process.
bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit);

// The lines of a text file; none when it does not exist.
std::vector<std::string> Lines(const std::string& hostPath);
// A line of an event log split at its tabs.
std::vector<std::string> Fields(const std::string& line);

}  // namespace run_program
