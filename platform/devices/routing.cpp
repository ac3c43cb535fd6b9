// Which device a device name stands for. The device layer serves the names of the file
// namespace from here: its registrar installs OpenDevice before main() runs. Nothing else
// calls into this file, so the library's link options name ce_devices_anchor to keep it in
// every program.
#include "cards/device_manager.h"
#include "ce/devices.h"
#include "devices/serial_port.h"
#include "files/device_names.h"
#include "text/case_fold.h"

namespace ce::devices {
namespace {

// The n of "COMn:", 0 for other names. Device names are matched without regard to case, as
// on the device.
int SerialPortNumber(std::u16string_view name) {
  const std::u16string folded = text::FoldCase(name);
  if (!folded.starts_with(u"com") || folded.size() < 4 || folded[3] < u'1' || folded[3] > u'4') return 0;
  return folded[3] - u'0';
}

DWORD OpenDevice(std::u16string_view name, DWORD access, std::shared_ptr<files::Stream>& device) {
  if (const int number = SerialPortNumber(name)) return OpenSerialPort(number, device);
  // Devices that a stream driver serves ("TGX1:") come from the device manager.
  if (cards::IsStreamDeviceName(name)) return cards::OpenStreamDevice(name, access, device);
  return ERROR_DEVICE_NOT_AVAILABLE;
}

const struct Registrar {
  Registrar() { files::InstallDeviceNamespace(OpenDevice); }
} registrar;

}  // namespace
}  // namespace ce::devices

namespace ce {

void PrepareDevice(std::u16string_view name) {
  if (const int number = devices::SerialPortNumber(name)) PrepareEndpoint(devices::SerialPortEndpointSetting(number));
}

}  // namespace ce

extern "C" void ce_devices_anchor() {}
