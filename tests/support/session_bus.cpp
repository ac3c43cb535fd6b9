#include "session_bus.h"

#include <stdlib.h>

#include <fstream>

#include "sandbox.h"

namespace session_bus {
namespace {

using namespace std::chrono_literals;

// A session bus that lets everyone own and call everything, on a socket of its own in /tmp
// (a sandbox path can be too long for a socket's name).
constexpr const char* kConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

std::string ConfigFile() {
  const std::string path = sandbox::HostPath("session-bus.conf");
  std::ofstream(path) << kConfig;
  return path;
}

}  // namespace

SessionBus::SessionBus()
    : daemon_({"dbus-daemon", "--config-file=" + ConfigFile(), "--nofork", "--print-address=1"}) {
  if (auto address = daemon_.Line(10s)) address_ = std::move(*address);
  if (ready()) {
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  } else {
    NoSessionBus();
  }
}

SessionBus::~SessionBus() { NoSessionBus(); }

void NoSessionBus() {
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + sandbox::HostPath("no-bus")).c_str(), 1);
}

std::optional<std::string> Output(std::vector<std::string> arguments) {
  login_bus::Child client(std::move(arguments));
  std::optional<std::string> output;
  while (auto line = client.Line(5s)) output = output ? *output + "\n" + *line : *line;
  return output;
}

NameHolder::NameHolder(const std::string& name) : holder_({BUS_NAME_HOLDER, name}) {
  ready_ = holder_.Line(10s) == "ready";
}

}  // namespace session_bus
