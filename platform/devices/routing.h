// Device names beyond the serial ports: the library that serves them sits above the device
// layer (the card library serves "TGX1:") and installs its opener here before main() runs.
#pragma once
#include "files/device_names.h"

namespace ce::devices {
// Makes `open` serve every device name that is not a serial port's from then on.
void InstallStreamDevices(files::DeviceOpener open);
}  // namespace ce::devices
