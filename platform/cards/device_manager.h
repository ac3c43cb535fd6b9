// The device manager: loads the stream driver of the card in the socket and serves its
// device file "TGX1:" to CreateFileW (see ce::UnloadStreamDrivers in ce/cardservices.h).
#pragma once
#include <memory>
#include <string_view>

#include "ce/types.h"
#include "files/stream.h"

namespace ce::cards {
// Whether the name is a stream driver's device ("TGX1:", in any case).
bool IsStreamDeviceName(std::u16string_view name);
// Opens the device, loading its driver first when needed; while the manager's thread starts
// it, the caller waits taking its thread's messages. Writes to a device whose card has been
// pulled out fail (ERROR_GEN_FAILURE). Answers ERROR_SUCCESS with
// `device` set, ERROR_DEVICE_NOT_AVAILABLE when the card or its driver is not there, or
// ERROR_SHARING_VIOLATION while the device is open in this or another program.
DWORD OpenStreamDevice(std::u16string_view name, DWORD access, std::shared_ptr<files::Stream>& device);
}  // namespace ce::cards
