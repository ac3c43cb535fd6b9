// Scripts that drive a program as a person would: pen, keys, text, button presses,
// screenshots, closing and quitting at given milliseconds, and waits for what the program
// shows or writes (ce/windows.h, StartScript).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ce/windows.h"

namespace ce::script {

// What a `wait` waits for.
struct Condition {
  enum class Kind {
    kWindow,      // the foreground window's text is `text`
    kClass,       // the foreground window's class is `text`
    kTitle,       // a top-level window's text changed to `text`
    kMessageBox,  // a message box with `text` (any when empty) is the foreground window
    kWrites,      // the endpoint of COM`port`: has taken `count` writes
  };
  Kind kind = Kind::kWindow;
  std::u16string text;  // as the event log writes it: line breaks as \n
  int port = 0;
  DWORD count = 0;
};

// How long a `wait` waits before the run fails.
inline constexpr DWORD kWaitLimit = 20000;
// The exit status of a program whose script's wait ran out.
inline constexpr int kWaitFailedStatus = 124;

struct Action {
  enum class Kind { kTap, kDown, kMove, kUp, kKey, kText, kPress, kShot, kClose, kQuit, kWait };
  DWORD at = 0;  // ms from the script's start
  int line = 0;
  Kind kind = Kind::kTap;
  POINT point{};              // tap, down, move, up
  UINT key = 0;               // key
  bool shift = false;         // key
  char16_t character = 0;     // key: the character the key types, if any
  std::u16string text;        // text, press
  std::string path;           // shot
  Condition condition;        // wait
};

struct Problem {
  int line;
  std::string message;
};

// Reads a script; lines that cannot be read are left out and described in `problems`.
std::vector<Action> Parse(const std::string& text, std::vector<Problem>& problems);

// Runs CE_SCRIPT, once per process, counting from the program's start.
void StartFromEnvironment();

// What the layer reports for the waits: every event-log line as the file gets it. The writes
// on the COM ports are counted below the device layer (files/port_writes.h).
void Witness(std::u16string_view eventLine);

// The title and message-box lines that a run's waits have used up: each wait for them takes
// the first fitting line after the one its previous wait took.
struct Taken {
  size_t titles = 0, boxes = 0;
};
// Whether the condition holds now.
bool Holds(const Condition& condition, Taken& taken);

}  // namespace ce::script
