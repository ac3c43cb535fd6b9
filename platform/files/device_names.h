// Device names in the file namespace ("COM1:", "TGX1:"): CreateFileW hands them to the
// device layer, which installs itself here before main() runs. They never name host files:
// without a device layer every device name is a device that is not there.
#pragma once
#include <memory>
#include <string_view>

#include "ce/types.h"
#include "files/stream.h"

namespace ce::files {
// Opens the named device: ERROR_SUCCESS with `device` set, or the error code.
using DeviceOpener = DWORD (*)(std::u16string_view name, DWORD access, std::shared_ptr<Stream>& device);

// Whether the name has a device name's form "XXXn:": three letters, a digit, a colon.
bool IsDeviceName(std::u16string_view name);
// Makes `open` serve every device name from then on.
void InstallDeviceNamespace(DeviceOpener open);
// Opens the device through the installed opener; ERROR_DEVICE_NOT_AVAILABLE without one.
DWORD OpenDevice(std::u16string_view name, DWORD access, std::shared_ptr<Stream>& device);
}  // namespace ce::files
