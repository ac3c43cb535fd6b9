// melodeck-lite: one program with two modes. An empty command line runs the setup dialog;
// any other command line is the path of the song or list that the small player plays.
// Each mode runs once at a time (its own named mutex); the two may run side by side. A second
// player hands its file to the running one, which plays it.
#include <ce/process.h>

#include <string>

#include "lite/player_mode.h"
#include "lite/player_window.h"
#include "lite/setup_mode.h"
#include "mpris/hand_over.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  // The command line is the path as it stands: no quotes stripped, nothing split off.
  std::u16string path(commandLine ? commandLine : u"");
  const bool setup = path.empty();
  // The mutex stays held until the process ends. A second instance leaves without a word,
  // whether or not the running player took its file.
  CreateMutexW(nullptr, TRUE, setup ? u"MDECKSETUP" : u"MDECK");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    if (!setup) mpris::HandOver(lite::kMediaName, path, mpris::kHandOverWait);
    return 0;
  }
  if (setup)
    lite::RunSetupMode(instance);
  else
    lite::RunPlayerMode(instance, path);
  return 0;
}
