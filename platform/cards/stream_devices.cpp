// Serves the stream drivers' device names ("TGX1:") to the device layer: its registrar
// installs the opener before main() runs. Nothing else calls into this file, so the
// library's link options name ce_cards_anchor to keep it in every program.
#include "cards/device_manager.h"
#include "devices/routing.h"

namespace ce::cards {
namespace {

DWORD OpenNamedStreamDevice(std::u16string_view name, DWORD access, std::shared_ptr<files::Stream>& device) {
  if (!IsStreamDeviceName(name)) return ERROR_DEVICE_NOT_AVAILABLE;
  return OpenStreamDevice(name, access, device);
}

const struct Registrar {
  Registrar() { devices::InstallStreamDevices(OpenNamedStreamDevice); }
} registrar;

}  // namespace
}  // namespace ce::cards

extern "C" void ce_cards_anchor() {}
