#include <cstdlib>
#include <cstring>

#include "ce/devices.h"
#include "core/environment.h"

namespace ce {

// What a port without its own setting is routed to: the built-in sound module, so a fresh
// machine makes sound.
constexpr const char* kDefaultEndpointSetting = "synth";

// A setting longer than any host path names no endpoint: the port then does not open.
std::string EndpointSettingFromEnvironment(const char* variable) {
  constexpr size_t kLongestSetting = 4096 + 16;
  const char* value = variable ? Setting(variable) : nullptr;
  if (!value) return kDefaultEndpointSetting;
  if (strnlen(value, kLongestSetting + 1) > kLongestSetting) return "none";
  return value;
}

}  // namespace ce
