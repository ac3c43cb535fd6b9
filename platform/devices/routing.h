// Device files: which device a device name stands for.
#pragma once
#include <memory>
#include <string_view>

#include "ce/types.h"
#include "files/stream.h"

namespace ce::devices {
// Whether the name has a device name's form "XXXn:": three letters, a digit, a colon.
bool IsDeviceName(std::u16string_view name);
// Opens the device; answers ERROR_SUCCESS with `device` set, or the error code
// (ERROR_DEVICE_NOT_AVAILABLE for a device that is not there).
DWORD OpenDevice(std::u16string_view name, DWORD access, std::shared_ptr<files::Stream>& device);
}  // namespace ce::devices
