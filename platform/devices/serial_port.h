// The serial ports "COM1:" to "COM4:": device files that keep their serial settings and
// hand the bytes to the endpoint CE_COMn names.
#pragma once
#include <memory>
#include <string>

#include "files/stream.h"

namespace ce::devices {
// The endpoint setting of "COMn:" (CE_COMn, or the default).
std::string SerialPortEndpointSetting(int number);
// Answers ERROR_SUCCESS with `port` set, or ERROR_DEVICE_NOT_AVAILABLE when the endpoint
// does not open.
DWORD OpenSerialPort(int number, std::shared_ptr<files::Stream>& port);
}  // namespace ce::devices
