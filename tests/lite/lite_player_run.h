// Runs melodeck-lite's player mode through the end-to-end runner, and where its window's
// parts stand on the headless screen.
#pragma once
#include <string>
#include <vector>

#include "player_run.h"
#include "smf_writer.h"

namespace lite_run {

inline player_run::Options Player(std::vector<std::string> arguments, std::string script) {
  player_run::Options options;
  options.arguments = std::move(arguments);
  options.script = std::move(script);
  options.program = MELODECK_LITE;
  return options;
}

// The window's client area starts one pixel in from its corner (its frame); by default the
// window stands at the screen's origin.
struct Point {
  int x, y;
};
inline Point Screen(int clientX, int clientY, int left = 0, int top = 0) { return {left + 1 + clientX, top + 1 + clientY}; }
inline std::string Tap(int at, Point p) {
  return std::to_string(at) + " tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}

// The buttons: the close button at the top left, the transport bar at client y 84 with
// buttons 23 pixels wide from x 2 and 6-pixel separators after stop and next.
inline Point CloseButton() { return Screen(13, 12); }
enum class Button { kPlay, kPause, kStop, kPrevious, kNext, kRepeat, kShuffle };
inline Point Transport(Button button) {
  static constexpr int kCentres[] = {13, 36, 59, 88, 111, 140, 163};
  return Screen(kCentres[static_cast<int>(button)], 84 + 12);
}
// The status display's face (bitmap 146) starts at this client point: the picture control
// at (26, 2) inside its one-pixel border.
inline constexpr int kFaceX = 27, kFaceY = 3;

using player_run::Song;
using player_run::StoreDeviceName;

// Indices of the writes whose bytes start with `prefix`.
inline std::vector<size_t> Starting(const player_run::Result& result, const std::string& prefix) {
  std::vector<size_t> found;
  for (size_t i = 0; i < result.writes.size(); ++i)
    if (result.writes[i].hex.rfind(prefix, 0) == 0) found.push_back(i);
  return found;
}

}  // namespace lite_run
