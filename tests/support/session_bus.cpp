/*
 * Runs a private session bus and points DBUS_SESSION_BUS_ADDRESS at it while it lives, and calls
 * MPRIS players on it through dbus-send, keeping only the first line that is printed.
 */
#include "session_bus.h"

#include <cstdlib>

#include "sandbox.h"

namespace session_bus {

using namespace std::chrono_literals;

SessionBus::SessionBus() : daemon_({"dbus-daemon", "--session", "--nofork", "--print-address=1"}) {
  // The sandbox is set up first, so that its first use cannot later overwrite the address set
  // below.
  sandbox::Folder();
  const auto address = daemon_.Line(10s);
  if (!address) return;
  setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
  ready_ = true;
}

SessionBus::~SessionBus() {
  // Only an address this object set is put back to the sandbox's socket that nothing listens on.
  if (ready_) setenv("DBUS_SESSION_BUS_ADDRESS", sandbox::NoSessionBus().c_str(), 1);
}

std::string FirstLine(std::vector<std::string> command) {
  login_bus::Child client(std::move(command));
  // The client is ended when it leaves scope; no line within five seconds gives "".
  return client.Line(5s).value_or("");
}

std::string CallPlayer(const std::string& destination, const std::string& method, std::vector<std::string> arguments) {
  std::vector<std::string> command{"dbus-send", "--session", "--print-reply", "--dest=" + destination,
                                   "/org/mpris/MediaPlayer2", method};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return FirstLine(std::move(command));
}

}  // namespace session_bus
