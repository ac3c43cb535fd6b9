// The editor's folder picker: the time from running it to the picker standing on the
// screen, on a device of 10,000 folders (100 folders of 100, with a link back to the top)
// against a device of one folder, and on the host's whole disk (CE_ROOT=/).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <ce/dialogs.h>
#include <ce/messages.h>
#include <ce/process.h>
#include <ce/windows.h>

#include "editor/folder_picker.h"
#include "sandbox.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kRatioTarget = 2.0;  // the big device against the one-folder device
constexpr double kHostTarget = 500.0;  // ms, the whole host disk
constexpr int kRuns = 5;

Clock::time_point shown;

// A thread timer runs first in the picker's modal loop, once the dialog stands: it notes
// the time and cancels the picker.
void OnShown(HWND, UINT, UINT_PTR id, DWORD) {
  shown = Clock::now();
  KillTimer(nullptr, id);
  if (HWND picker = FindWindowW(nullptr, u"ﾌｫﾙﾀﾞの指定")) PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
}

// The median over kRuns of the milliseconds from running the picker on `root` to its standing.
double ShowMilliseconds(const std::string& root) {
  setenv("CE_ROOT", root.c_str(), 1);
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    WCHAR result[editor::kFolderResultChars] = {};
    SetTimer(nullptr, 0, 1, OnShown);
    const Clock::time_point started = Clock::now();
    editor::RunFolderPicker(GetModuleHandleW(nullptr), result);
    times.push_back(std::chrono::duration<double, std::milli>(shown - started).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  setenv("CE_DISPLAY", "headless", 1);
  setenv("CE_MESSAGEBOX", "auto", 1);
  const std::string one = sandbox::HostPath("one");
  fs::create_directories(one + "/only");
  const std::string big = sandbox::HostPath("big");
  constexpr int folders = 100 + 100 * 100;
  for (int top = 0; top < 100; ++top) {
    for (int inner = 0; inner < 100; ++inner)
      fs::create_directories(big + "/d" + std::to_string(top) + "/s" + std::to_string(inner));
  }
  fs::create_directory_symlink(big, big + "/d0/back");

  const double oneMs = ShowMilliseconds(one);
  const double bigMs = ShowMilliseconds(big);
  const double hostMs = ShowMilliseconds("/");
  const double ratio = bigMs / std::max(oneMs, 0.001);
  const bool ratioMet = ratio < kRatioTarget;
  const bool hostMet = hostMs < kHostTarget;
  std::printf("folder picker standing on %d folders: %.1f ms; on one folder: %.1f ms; ratio %.2f (target < %.1f): %s\n",
              folders, bigMs, oneMs, ratio, kRatioTarget, ratioMet ? "met" : "NOT met");
  std::printf("folder picker standing on the host's whole disk: %.1f ms (target < %.0f ms): %s\n", hostMs, kHostTarget,
              hostMet ? "met" : "NOT met");
  return ratioMet && hostMet ? 0 : 1;
}
