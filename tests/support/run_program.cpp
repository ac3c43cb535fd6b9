/*
 * Starts programs with posix_spawnp and collects their ends with waitpid, polling through
 * WaitUntil instead of blocking, so every wait has a deadline. Finish reaps one known child and
 * kills it when late; FinishAdopted reaps whichever child ends first, adopted or not, once
 * AdoptGrandchildren has made this process a subreaper. Lines and Fields read back a program's
 * text files and split event-log lines at tabs.
 */
#include "run_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace run_program {

// The arguments are taken by value so that argv can point into their own writable buffers, as
// posix_spawnp wants char* and not const char*.
int Start(std::vector<std::string> arguments) {
  if (arguments.empty()) return -1;
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int Finish(int pid, std::chrono::seconds timeout) {
  if (pid <= 0) return -1;
  int status = 0;
  // With WNOHANG, waitpid answers 0 while the child still runs, so any other answer ends the wait;
  // after SIGKILL the blocking waitpid reaps the child so no zombie stays.
  if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; }, timeout)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool AdoptGrandchildren() { return prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; }

std::optional<int> FinishAdopted(std::chrono::seconds limit) {
  int status = 0, error = 0;
  pid_t ended = 0;
  const bool finished = WaitUntil(
      [&] {
        // waitpid(-1) takes any child of this process, and errno is kept at once, before WaitUntil
        // sleeps; ECHILD means there is no child left at all.
        ended = waitpid(-1, &status, WNOHANG);
        error = errno;
        return ended != 0;
      },
      limit);
  if (!finished) return -1;
  if (ended < 0) return error == ECHILD ? std::nullopt : std::optional<int>(-1);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // between looks
  }
  return true;
}

std::vector<std::string> Lines(const std::string& hostPath) {
  std::vector<std::string> lines;
  std::ifstream in(hostPath);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  // Empty fields between tabs are kept: "a\t\tb" gives {"a", "", "b"}, but a trailing tab adds no
  // field and an empty line gives none.
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

}  // namespace run_program
