#include <string>

#include "ce/cardservices.h"
#include "ce/process.h"

int main(int argc, char** argv) {
  std::u16string commandLine = ce::CommandLineFromArguments(argc, argv);
  constexpr int kShowNormal = 1;
  const int result = WinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), kShowNormal);
  // Drivers loaded for the program are unloaded as the device manager would at its end.
  ce::UnloadStreamDrivers();
  return result;
}
