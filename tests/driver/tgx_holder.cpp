// A second program for the one-open rule: opens "TGX1:" and exits with 0 when it could,
// 2 when the device was held elsewhere and 3 when it is absent. With "hold" it then dies
// without closing, leaving the release to the host.
#include <unistd.h>

#include <cstring>

#include <ce/platform.h>

#include "cards/device_manager.h"

int main(int argc, char** argv) {
  std::shared_ptr<ce::files::Stream> device;
  const DWORD error = ce::cards::OpenStreamDevice(u"TGX1:", GENERIC_WRITE, device);
  const int result = error == ERROR_SUCCESS ? 0 : error == ERROR_SHARING_VIOLATION ? 2 : 3;
  if (argc > 1 && std::strcmp(argv[1], "hold") == 0) _exit(result);
  device.reset();
  ce::UnloadStreamDrivers();
  return result;
}
