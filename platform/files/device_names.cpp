#include "files/device_names.h"

#include <atomic>

namespace ce::files {
namespace {

bool IsLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Function-local, so the device layer's registrar finds it made whatever the order in which
// the static objects of the program start.
std::atomic<DeviceOpener>& InstalledOpener() {
  static std::atomic<DeviceOpener> opener{nullptr};
  return opener;
}

}  // namespace

bool IsDeviceName(std::u16string_view name) {
  return name.size() == 5 && IsLetter(name[0]) && IsLetter(name[1]) && IsLetter(name[2]) && name[3] >= u'0' &&
         name[3] <= u'9' && name[4] == u':';
}

void InstallDeviceNamespace(DeviceOpener open) {
  InstalledOpener().store(open);
}

DWORD OpenDevice(std::u16string_view name, DWORD access, std::shared_ptr<Stream>& device) {
  const DeviceOpener open = InstalledOpener().load();
  return open ? open(name, access, device) : ERROR_DEVICE_NOT_AVAILABLE;
}

}  // namespace ce::files
