#include <cstdlib>
#include <cstring>

#include "ce/devices.h"
#include "core/environment.h"

namespace ce {

// What a port without its own setting is routed to: the built-in sound module, so a fresh
// machine makes sound.
constexpr const char* kDefaultEndpointSpec = "synth";

// A setting longer than any host path is no spec: the port then does not open.
std::string EndpointSpecFromEnvironment(const char* variable) {
  constexpr size_t kLongestSpec = 4096 + 16;
  const char* value = variable ? Setting(variable) : nullptr;
  if (!value) return kDefaultEndpointSpec;
  if (strnlen(value, kLongestSpec + 1) > kLongestSpec) return "none";
  return value;
}

}  // namespace ce
