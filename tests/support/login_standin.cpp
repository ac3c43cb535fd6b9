// A stand-in for logind on a private system bus, for tests. It answers
// org.freedesktop.login1.Manager.Inhibit with the write end of a new pipe as the lock, and
// reports on its standard output, one line each: "ready" once it owns its name, each call
// ("inhibit\t<what>\t<who>\t<why>\t<mode>"), and each lock whose every copy has been closed
// ("released\t<n>", the locks counted from 1). It ends when the bus goes away.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Lock {
  int number;
  int readEnd;
};

std::vector<Lock> locks;
int issued = 0;

void Say(const char* format, auto... values) {
  std::printf(format, values...);
  std::fflush(stdout);
}

int Inhibit(sd_bus_message* call, void*, sd_bus_error*) {
  const char *what, *who, *why, *mode;
  if (const int result = sd_bus_message_read(call, "ssss", &what, &who, &why, &mode); result < 0) return result;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -errno;
  Say("inhibit\t%s\t%s\t%s\t%s\n", what, who, why, mode);
  const int result = sd_bus_reply_method_return(call, "h", ends[1]);  // the reply carries a copy
  close(ends[1]);
  locks.push_back({++issued, ends[0]});
  return result;
}

const sd_bus_vtable kManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ssss", "h", Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

// Milliseconds until the bus's own deadline, -1 for none.
int PollTimeout(sd_bus* bus) {
  uint64_t due = 0;
  if (sd_bus_get_timeout(bus, &due) < 0 || due == UINT64_MAX) return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t nowMicroseconds = uint64_t(now.tv_sec) * 1'000'000 + uint64_t(now.tv_nsec) / 1000;
  return due <= nowMicroseconds ? 0 : int((due - nowMicroseconds + 999) / 1000);
}

}  // namespace

int main() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0 ||
      sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", kManager,
                               nullptr) < 0 ||
      sd_bus_request_name(bus, "org.freedesktop.login1", 0) < 0) {
    return 1;
  }
  Say("ready\n");
  for (;;) {
    int processed;
    while ((processed = sd_bus_process(bus, nullptr)) > 0) {
    }
    if (processed < 0) return 0;  // the bus has gone
    std::vector<pollfd> watched{{sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0}};
    for (const Lock& lock : locks) watched.push_back({lock.readEnd, POLLIN, 0});
    if (poll(watched.data(), watched.size(), PollTimeout(bus)) < 0 && errno != EINTR) return 1;
    // Nothing is written to a lock's pipe: it only ever becomes readable at its end.
    for (size_t i = watched.size() - 1; i > 0; --i) {
      if (watched[i].revents == 0) continue;
      Say("released\t%d\n", locks[i - 1].number);
      close(locks[i - 1].readEnd);
      locks.erase(locks.begin() + static_cast<long>(i - 1));
    }
  }
}
