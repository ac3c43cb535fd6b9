#include <string>

#include "ce/process.h"

int main(int argc, char** argv) {
  std::u16string commandLine = ce::CommandLineFromArguments(argc, argv);
  constexpr int kShowNormal = 1;
  return WinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), kShowNormal);
}
