// A private system bus with a stand-in for logind on it (login_standin), for tests of the
// idle and sleep lock: programs started while it lives, and this process, reach it through
// DBUS_SYSTEM_BUS_ADDRESS. The stand-in's report lines are read here in order.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace login_bus {

// A program whose standard output is read here by lines; ended when this goes.
class Child {
 public:
  explicit Child(std::vector<std::string> arguments);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next line of its output (the last one also without a line break); none when none
  // comes within the time.
  std::optional<std::string> Line(std::chrono::milliseconds timeout);

 private:
  int pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

class LoginBus {
 public:
  // Starts the bus and the stand-in and waits until the stand-in has its name; ready()
  // says whether it came that far.
  LoginBus();
  bool ready() const { return ready_; }
  // The stand-in's next report: "inhibit\t<what>\t<who>\t<why>\t<mode>" or "released\t<n>".
  std::optional<std::string> Report() { return login_.Line(std::chrono::seconds(10)); }

 private:
  Child bus_;
  Child login_;
  bool ready_ = false;
};

}  // namespace login_bus
