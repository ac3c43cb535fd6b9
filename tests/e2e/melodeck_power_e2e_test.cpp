// "Suspend" = 1 on the host: while melodeck plays it holds a logind lock against idling and
// sleeping, and lets it go when playback stops. The system bus is a private one, with a
// stand-in for logind that reports each Inhibit call and each released lock.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ce/platform.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "player_run.h"
#include "smf_writer.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// A program whose standard output is read here by lines; ended when this goes.
class Child {
 public:
  explicit Child(std::vector<std::string> arguments) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    out_ = ends[0];
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next line of its output; none when none comes within the time.
  std::optional<std::string> Line(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd watched{out_, POLLIN, 0};
      if (left <= 0ms || poll(&watched, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char bytes[256];
      const ssize_t got = read(out_, bytes, sizeof bytes);
      if (got <= 0) return std::nullopt;
      buffer_.append(bytes, static_cast<size_t>(got));
    }
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

void StoreSuspend(DWORD value) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\VivavarUV Uzazuzaze\\Melodeck", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  RegSetValueExW(key, u"Suspend", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

TEST(MelodeckPowerE2e, PlayingHoldsAnIdleAndSleepLockUntilTheStop) {
  Child bus({"dbus-daemon", "--session", "--nofork", "--print-address=1"});
  const auto address = bus.Line(10s);
  ASSERT_TRUE(address.has_value());
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address->c_str(), 1);
  Child login({LOGIN_STANDIN});
  ASSERT_EQ(login.Line(10s), "ready");

  // A battery idle time of 0 makes the player reset the idle timer at every step, not only
  // every ten seconds, so a short song shows the lock.
  sandbox::Folder();
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETBATTERYIDLETIMEOUT, 0, nullptr, 0));
  smf::File file;
  file.chunks = {smf::Track({{0, "90 3C 64"}, {480, "80 3C 00"}})};
  const std::string song = sandbox::HostPath("awake.mid");
  smf::Save(song, smf::Build(file));

  StoreSuspend(0);
  EXPECT_EQ(player_run::Run({{song}, "1500 quit\n"}).exitCode, 0);

  StoreSuspend(1);
  // The song ends after half a second; the program runs on well past that.
  const player_run::Running running = player_run::Start({{song}, "4000 quit\n"});
  // The first call the stand-in sees is this run's: the run before made none.
  EXPECT_EQ(login.Line(10s), "inhibit\tidle:sleep\tmelodeck\tA song is playing\tblock");
  EXPECT_EQ(login.Line(10s), "released\t1");
  // Let go at the song's stop, not by the program's end.
  EXPECT_EQ(waitpid(running.pid, nullptr, WNOHANG), 0);
  EXPECT_EQ(player_run::Finish(running).exitCode, 0);
}

}  // namespace
