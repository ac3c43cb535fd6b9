#include "devices/routing.h"

#include "cards/device_manager.h"
#include "devices/serial_port.h"
#include "text/case_fold.h"

namespace ce::devices {
namespace {

bool IsLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

bool IsDeviceName(std::u16string_view name) {
  return name.size() == 5 && IsLetter(name[0]) && IsLetter(name[1]) && IsLetter(name[2]) && name[3] >= u'0' &&
         name[3] <= u'9' && name[4] == u':';
}

// Device names are matched without regard to case, as on the device.
DWORD OpenDevice(std::u16string_view name, DWORD access, std::shared_ptr<files::Stream>& device) {
  const std::u16string folded = text::FoldCase(name);
  if (folded.starts_with(u"com") && folded[3] >= u'1' && folded[3] <= u'4') {
    return OpenSerialPort(folded[3] - u'0', device);
  }
  // Devices that a stream driver serves ("TGX1:") come from the device manager.
  if (cards::IsStreamDeviceName(name)) return cards::OpenStreamDevice(name, access, device);
  return ERROR_DEVICE_NOT_AVAILABLE;
}

}  // namespace ce::devices
