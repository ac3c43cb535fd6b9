// Scripts that drive a program as a person would: pen, keys, text, button presses,
// screenshots, closing and quitting at given milliseconds (ce/windows.h, StartScript).
#pragma once
#include <string>
#include <vector>

#include "ce/windows.h"

namespace ce::script {

struct Action {
  enum class Kind { kTap, kDown, kMove, kUp, kKey, kText, kPress, kShot, kClose, kQuit };
  DWORD at = 0;  // ms from the script's start
  int line = 0;
  Kind kind = Kind::kTap;
  POINT point{};              // tap, down, move, up
  UINT key = 0;               // key
  bool shift = false;         // key
  char16_t character = 0;     // key: the character the key types, if any
  std::u16string text;        // text, press
  std::string path;           // shot
};

struct Problem {
  int line;
  std::string message;
};

// Reads a script; lines that cannot be read are left out and described in `problems`.
std::vector<Action> Parse(const std::string& text, std::vector<Problem>& problems);

// Runs CE_SCRIPT, once per process, counting from the program's start.
void StartFromEnvironment();

}  // namespace ce::script
