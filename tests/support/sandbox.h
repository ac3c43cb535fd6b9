// A temporary folder per test process that the device root (CE_ROOT) and the state folder
// (CE_STATE) point into, so tests never touch the user's files or registry, nor the user's
// session bus (DBUS_SESSION_BUS_ADDRESS names none); and a reader for capture endpoints
// (CE_COMn=capture:FILE).
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

// The process's sandbox folder, made and pointed at on first use.
const std::string& Folder();
// The session bus address that the sandbox gives: a socket that nothing listens on.
std::string NoSessionBus();
// The host path and the device path of a file in the sandbox.
std::string HostPath(std::string_view name);
std::u16string DevicePath(std::string_view name);
// Routes a device's endpoint ("CE_COM1") to a fresh capture file in the sandbox; answers
// its host path.
std::string CaptureTo(const char* variable, std::string_view name);
// Routes a device's endpoint to a fresh FIFO in the sandbox (a raw device whose writes fail
// once its reader goes away, as a pulled USB cable's do) and opens its reader; answers the
// reader's descriptor, -1 when the FIFO could not be made. SIGPIPE is ignored, as the
// programs do.
int RawFifoTo(const char* variable, std::string_view name);

struct Write {
  uint32_t tick;
  std::string hex;  // "90 3C 7F"
  bool operator==(const Write&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Write& w) { return out << w.tick << " " << w.hex; }
};
// The writes recorded in a capture file, in order; none when it does not exist.
std::vector<Write> ReadCapture(const std::string& hostPath);

}  // namespace sandbox
