// A private session bus for tests of the media controls: a dbus-daemon of its own
// configuration (no service is ever activated). While it lives, this process and the
// programs it starts (the player, playerctl, dbus-send) reach it through
// DBUS_SESSION_BUS_ADDRESS.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "login_bus.h"

namespace session_bus {

class SessionBus {
 public:
  SessionBus();
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  bool ready() const { return !address_.empty(); }

 private:
  login_bus::Child daemon_;
  std::string address_;
};

// Points this process and the programs it starts at a session bus that does not exist.
void NoSessionBus();

// Runs a client to its end: its standard output without the last line break; none when it
// wrote nothing within five seconds.
std::optional<std::string> Output(std::vector<std::string> arguments);

// Owns `name` on the session bus, allowing replacement, until this goes; ready() once the
// name is owned.
class NameHolder {
 public:
  explicit NameHolder(const std::string& name);
  bool ready() const { return ready_; }

 private:
  login_bus::Child holder_;
  bool ready_ = false;
};

}  // namespace session_bus
