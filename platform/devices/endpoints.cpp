/*
 * Maps an endpoint setting to an open endpoint: "null" and "synth" must match exactly, other kinds
 * need a prefix and a nonempty argument, and anything unmatched, "none" included, yields null.
 */
#include <string>

#include "devices/endpoints.h"
#include "synth/synth_endpoint.h"

namespace ce {
namespace {

class NullEndpoint : public Endpoint {
 public:
  // Takes every byte by dropping it, so writes never fail.
  size_t Write(const uint8_t*, size_t count) override { return count; }
};

}  // namespace

// Accepts any line settings for endpoints that have none.
bool Endpoint::ApplyCommState(const DCB&) {
  return true;
}

std::unique_ptr<Endpoint> OpenEndpoint(std::string_view setting) {
  if (setting.find('\0') != std::string_view::npos) return nullptr;
  const auto argument = [setting](std::string_view prefix) -> std::string {
    return setting.starts_with(prefix) ? std::string(setting.substr(prefix.size())) : std::string();
  };
  if (setting == "null") return std::make_unique<NullEndpoint>();
  if (setting == "synth") return synth::OpenSynthEndpoint("");
  // A bare "synth:" has an empty argument and falls through to null, while a bare "jack:" opens
  // with no target.
  if (const std::string path = argument("synth:"); !path.empty()) return synth::OpenSynthEndpoint(path);
  if (const std::string path = argument("capture:"); !path.empty()) return devices::OpenCaptureEndpoint(path);
  if (const std::string path = argument("tty:"); !path.empty()) return devices::OpenTtyEndpoint(path);
  if (const std::string path = argument("raw:"); !path.empty()) return devices::OpenRawEndpoint(path);
  if (setting.starts_with("jack:")) return devices::OpenJackEndpoint(std::string(setting.substr(5)));
  return nullptr;  // "none", or nothing this layer knows
}

void PrepareEndpoint(std::string_view setting) {
  if (setting == "synth") synth::PrepareSynthEndpoint("");
}

}  // namespace ce
