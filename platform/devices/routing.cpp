// Which device a device name stands for. The device layer serves the names of the file
// namespace from here: its registrar installs OpenDevice before main() runs. Nothing else
// calls into this file, so the library's link options name ce_devices_anchor to keep it in
// every program.
#include "devices/routing.h"

#include <atomic>

#include "ce/devices.h"
#include "devices/serial_port.h"
#include "text/case_fold.h"

namespace ce::devices {
namespace {

// Function-local, so the card library's registrar finds it made whatever the order in which
// the static objects of the program start.
std::atomic<files::DeviceOpener>& StreamDevices() {
  static std::atomic<files::DeviceOpener> opener{nullptr};
  return opener;
}

// The n of "COMn:", 0 for other names. Device names are matched without regard to case, as
// on the device.
int SerialPortNumber(std::u16string_view name) {
  const std::u16string folded = text::FoldCase(name);
  if (!folded.starts_with(u"com") || folded.size() < 4 || folded[3] < u'1' || folded[3] > u'4') return 0;
  return folded[3] - u'0';
}

DWORD OpenDevice(std::u16string_view name, DWORD access, std::shared_ptr<files::Stream>& device) {
  if (const int number = SerialPortNumber(name)) return OpenSerialPort(number, device);
  // Devices that a stream driver serves ("TGX1:") come from the library that installed them.
  const files::DeviceOpener open = StreamDevices().load();
  return open ? open(name, access, device) : ERROR_DEVICE_NOT_AVAILABLE;
}

const struct Registrar {
  Registrar() { files::InstallDeviceNamespace(OpenDevice); }
} registrar;

}  // namespace

void InstallStreamDevices(files::DeviceOpener open) {
  StreamDevices().store(open);
}

}  // namespace ce::devices

namespace ce {

void PrepareDevice(std::u16string_view name) {
  if (const int number = devices::SerialPortNumber(name)) PrepareEndpoint(devices::SerialPortEndpointSetting(number));
}

}  // namespace ce

extern "C" void ce_devices_anchor() {}
