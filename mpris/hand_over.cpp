#include "mpris/hand_over.h"

#include <ce/files.h>
#include <systemd/sd-bus.h>

#include <cstdint>

#include "mpris/media_uri.h"

namespace mpris {

bool HandOver(const char* name, const std::u16string& path, std::chrono::milliseconds timeout) {
  const std::string hostPath = ce::HostPathFromDevicePath(path.c_str());
  // A path with no host form fails here, before any bus connection is opened.
  if (hostPath.empty()) return false;
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return false;
  const std::string destination = std::string("org.mpris.MediaPlayer2.") + name;
  const std::string uri = FileUriFromHostPath(hostPath);
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  // sd_bus_call takes microseconds, so kHandOverWait's 1000 ms becomes 1000000.
  const auto wait = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(timeout).count());
  // No activation: only a running instance is asked.
  const bool answered =
      sd_bus_message_new_method_call(bus, &call, destination.c_str(), "/org/mpris/MediaPlayer2",
                                     "org.mpris.MediaPlayer2.Player", "OpenUri") >= 0 &&
      sd_bus_message_set_auto_start(call, 0) >= 0 && sd_bus_message_append(call, "s", uri.c_str()) >= 0 &&
      sd_bus_call(bus, call, wait, &error, &reply) >= 0;
  // Cleanup runs whichever step failed: the chain stops at its first negative result, and the
  // pointers it never filled stay null, which these release calls accept.
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  sd_bus_flush_close_unref(bus);
  return answered;
}

}  // namespace mpris
