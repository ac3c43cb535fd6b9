// A private session bus for tests of the media controls: while it lives, this process and
// the programs it starts reach it, and no other, through DBUS_SESSION_BUS_ADDRESS. Without
// one, the sandbox points that variable at no bus.
#pragma once
#include <string>
#include <vector>

#include "login_bus.h"

namespace session_bus {

class SessionBus {
 public:
  // Starts `dbus-daemon --session` and points DBUS_SESSION_BUS_ADDRESS at it; ready() says
  // whether it came up.
  SessionBus();
  // Ends the bus; the variable then names no bus again.
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  bool ready() const { return ready_; }

 private:
  login_bus::Child daemon_;
  bool ready_ = false;
};

// Runs a client of the bus (playerctl ...) to its end, at most a few seconds, and answers
// the first line of its output; empty when it printed none.
std::string FirstLine(std::vector<std::string> command);

// Calls `method` (with dbus-send's typed `arguments`, "string:...") on the object
// /org/mpris/MediaPlayer2 of the bus name `destination` and waits for the reply; answers its
// first line.
std::string CallPlayer(const std::string& destination, const std::string& method,
                       std::vector<std::string> arguments = {});

}  // namespace session_bus
