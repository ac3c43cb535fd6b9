#include <string>

#include "ce/cardservices.h"
#include "ce/process.h"
#include "screen/screen.h"
#include "startup/options.h"
#include "startup/signals.h"

int main(int argc, char** argv) {
  if (const int answered = ce::startup::AnswerOptions(argc, argv); answered >= 0) return answered;
  // The screen is chosen before any thread starts: the SDL screen sets SDL's hints, which the
  // sound module's thread reads when it opens the host stream while the window is made.
  ce::screen::Current();
  ce::startup::CloseOnSignals();
  std::u16string commandLine = ce::CommandLineFromArguments(argc, argv);
  constexpr int kShowNormal = 1;
  const int result = WinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), kShowNormal);
  // Drivers loaded for the program are unloaded as the device manager would at its end.
  ce::UnloadStreamDrivers();
  // Closed by a signal: the exit status says which, as a shell expects.
  if (const int signal = ce::startup::ClosingSignal()) return 128 + signal;
  return result;
}
