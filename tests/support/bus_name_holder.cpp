// Owns a name on the session bus, allowing another process to replace it, for tests of a
// program that must leave an owned name alone. Says "ready" on its standard output once the
// name is its own; ends when the bus goes away or it is told to.
#include <systemd/sd-bus.h>

#include <cstdio>

int main(int argc, char** argv) {
  sd_bus* bus = nullptr;
  if (argc != 2 || sd_bus_open_user(&bus) < 0 ||
      sd_bus_request_name(bus, argv[1], SD_BUS_NAME_ALLOW_REPLACEMENT) < 0) {
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    int processed;
    while ((processed = sd_bus_process(bus, nullptr)) > 0) {
    }
    if (processed < 0 || sd_bus_wait(bus, UINT64_MAX) < 0) return 0;
  }
}
