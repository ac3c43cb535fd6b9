// The kinds of endpoint behind OpenEndpoint.
#pragma once
#include <memory>
#include <string>

#include "ce/devices.h"

namespace ce::devices {
// Appends a stamped hex line per write to the host file (created when missing).
std::unique_ptr<Endpoint> OpenCaptureEndpoint(const std::string& path);
// A host terminal device, set to raw 8-bit bytes at once and then as SetCommState says.
std::unique_ptr<Endpoint> OpenTtyEndpoint(const std::string& path);
}  // namespace ce::devices
