#include "login_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

extern char** environ;

namespace login_bus {
namespace {

using namespace std::chrono_literals;

// The stand-in's command line, once the bus has printed its address and this process has
// been pointed at it; without a bus, a program that does nothing, so that no other bus is
// ever reached.
std::vector<std::string> StandIn(Child& bus) {
  const auto address = bus.Line(10s);
  if (!address) return {"false"};
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address->c_str(), 1);
  return {LOGIN_STANDIN};
}

}  // namespace

Child::Child(std::vector<std::string> arguments) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  out_ = ends[0];
}

Child::~Child() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

std::optional<std::string> Child::Line(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd watched{out_, POLLIN, 0};
    if (out_ < 0 || left <= 0ms || poll(&watched, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char bytes[256];
    const ssize_t got = read(out_, bytes, sizeof bytes);
    // At the end of the output, a last line without its line break still counts.
    if (got == 0 && !buffer_.empty()) return std::exchange(buffer_, {});
    if (got <= 0) return std::nullopt;
    buffer_.append(bytes, static_cast<size_t>(got));
  }
}

LoginBus::LoginBus()
    : bus_({"dbus-daemon", "--session", "--nofork", "--print-address=1"}), login_(StandIn(bus_)) {
  ready_ = login_.Line(10s) == "ready";
}

}  // namespace login_bus
