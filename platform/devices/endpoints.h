// The kinds of endpoint behind OpenEndpoint.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "ce/devices.h"

namespace ce::devices {
// An open host file descriptor, closed with the endpoint. One write's bytes stay together
// even when the host takes them in parts; a failing write (a reader that went away: EPIPE,
// as the programs ignore SIGPIPE) ends it short.
class DescriptorEndpoint : public Endpoint {
 public:
  explicit DescriptorEndpoint(int fd) : fd_(fd) {}
  ~DescriptorEndpoint() override;
  DescriptorEndpoint(const DescriptorEndpoint&) = delete;
  DescriptorEndpoint& operator=(const DescriptorEndpoint&) = delete;
  size_t Write(const uint8_t* bytes, size_t count) override;

 protected:
  int Descriptor() const { return fd_; }

 private:
  std::mutex mutex_;
  int fd_;
};

// Appends a stamped hex line per write to the host file (created when missing).
std::unique_ptr<Endpoint> OpenCaptureEndpoint(const std::string& path);
// A host terminal device, set to raw 8-bit bytes at once and then as SetCommState says.
std::unique_ptr<Endpoint> OpenTtyEndpoint(const std::string& path);
// A host device file or FIFO written as it is, with no line set-up.
std::unique_ptr<Endpoint> OpenRawEndpoint(const std::string& path);
// A JACK client's MIDI output port, connected to the input port `target` names unless empty;
// null when no JACK server runs or the connection cannot be made.
std::unique_ptr<Endpoint> OpenJackEndpoint(const std::string& target);
}  // namespace ce::devices
