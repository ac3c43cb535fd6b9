#include <sys/stat.h>

#include "ce/files.h"
#include "ce/process.h"
#include "ce/text.h"

namespace ce {

// An argument naming an existing host file or folder inside the root is handed over as
// its device path, so a program started from a shell with a host path (absolute or
// relative) gets the path it can open. Every other argument passes unchanged.
std::u16string CommandLineFromArguments(int argc, const char* const* argv) {
  std::u16string commandLine;
  for (int i = 1; i < argc && argv && argv[i]; ++i) {
    if (i > 1) commandLine += u' ';
    const std::string argument = argv[i];
    struct stat info;
    std::u16string device;
    if (!argument.empty() && stat(argument.c_str(), &info) == 0) device = DevicePathFromHostPath(argument);
    commandLine += device.empty() ? Utf16FromUtf8(argument) : device;
  }
  return commandLine;
}

}  // namespace ce
