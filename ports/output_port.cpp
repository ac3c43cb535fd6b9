/*
 * Opens a named MIDI output device and writes raw message bytes to it. OpenPort closes any open
 * handle, copies the name into deviceName_ and dispatches on the name's device kind. Serial ports
 * are opened read-write and set to 38400 baud, 8 data bits, no parity and one stop bit; card
 * devices are opened write-only; the software synthesizer only raises a notice and fails. Unknown
 * or missing names fall back to the first device as the Fallback mode decides. PrepareDevice
 * follows the same choice.
 */
#include "ports/output_port.h"

#include <ce/devices.h>
#include <ce/files.h>
#include <ce/serial.h>
#include <ce/text.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include "ports/midi.h"
#include "settings/devices.h"
#include "settings/settings.h"

namespace {

// The size of both the input and the output queue requested from SetupComm.
constexpr DWORD kQueueBytes = 3000;
constexpr DWORD kBaudRate = 38400;

Unexpected<PortError> Failure(PortErrc reason, DWORD code = ERROR_SUCCESS) {
  return Unexpected<PortError>(PortError{reason, code});
}

// The open's failure as the platform reported it: a device another handle holds is busy,
// one that is not there is missing.
Unexpected<PortError> OpenFailure(DWORD code) {
  switch (code) {
    case ERROR_SHARING_VIOLATION:
      return Failure(PortErrc::kBusy, code);
    case ERROR_DEVICE_NOT_AVAILABLE:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return Failure(PortErrc::kNoDevice, code);
    default:
      return Failure(PortErrc::kOpenFailed, code);
  }
}

}  // namespace

Expected<void, PortError> OutputPort::OpenPort(LPCWSTR name, const PortNoticeHandler& tell, Fallback fallback) {
  ClosePort();
  std::fill(std::begin(deviceName_), std::end(deviceName_), u'\0');
  // At most kNameChars - 1 units are copied after the fill, so the name always stays terminated.
  if (name != nullptr) wcsncpy(deviceName_, name, kNameChars - 1);
  using settings::DeviceKind;
  const std::optional<DeviceKind> kind = settings::KindOf(deviceName_);
  // An empty optional compares unequal to every kind, so a name of unknown kind skips these tests
  // and reaches the fallback below.
  if (kind == DeviceKind::kSerial) return OpenSerialPort();
  if (kind == DeviceKind::kCard) return OpenStreamDevice();
  if (kind == DeviceKind::kSoftwareSynthesizer) {
    if (tell) tell(PortNotice::kSoftwareSynthesizer);
    return Failure(PortErrc::kSoftwareSynthesizer);
  }
  if (fallback == Fallback::UnsetIsCom1) {
    // Nothing stored is the first start's "COM1:"; a name of no known kind fails.
    if (name != nullptr) return Failure(PortErrc::kNoDevice);
  } else {
    if (tell) tell(PortNotice::kFallbackToCom1);
  }
  // Both fallback paths end here, opening the first device as a serial port under its name.
  wcscpy(deviceName_, settings::kFirstDevice);
  return OpenSerialPort();
}

void OutputPort::PrepareDevice(LPCWSTR name, Fallback fallback) {
  using settings::DeviceKind;
  const std::optional<DeviceKind> kind = name != nullptr ? settings::KindOf(name) : std::nullopt;
  if (kind == DeviceKind::kSerial || kind == DeviceKind::kCard) {
    ce::PrepareDevice(name);
  } else if (!kind && (name == nullptr || fallback == Fallback::WarnAndUseCom1)) {
    ce::PrepareDevice(settings::kFirstDevice);
  }
}

Expected<void, PortError> OutputPort::Opened() {
  // This reads GetLastError straight after CreateFileW, before another call can overwrite the
  // error.
  if (handle_ == INVALID_HANDLE_VALUE) return OpenFailure(GetLastError());
  return {};
}

Expected<void, PortError> OutputPort::OpenSerialPort() {
  // Share mode 0 opens the port exclusively, so another holder shows up as
  // ERROR_SHARING_VIOLATION, which OpenFailure reports as busy.
  handle_ = CreateFileW(deviceName_, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
  if (Expected<void, PortError> opened = Opened(); !opened) return opened;
  // Only the open decides; a set-up call that fails leaves the port as it is.
  SetCommMask(handle_, EV_RXCHAR | EV_CTS | EV_DSR | EV_RLSD | EV_RING);
  SetupComm(handle_, kQueueBytes, kQueueBytes);
  // Reads return at once with what is waiting; writes have no time-out.
  COMMTIMEOUTS timeouts = {MAXDWORD, 0, 0, 0, 0};
  SetCommTimeouts(handle_, &timeouts);
  DCB dcb = {};
  GetCommState(handle_, &dcb);
  // DCBlength is set after GetCommState, so it is correct even when that call leaves dcb zeroed.
  dcb.DCBlength = sizeof(DCB);
  dcb.BaudRate = kBaudRate;
  dcb.fBinary = 1;
  dcb.fParity = 1;
  dcb.fOutxCtsFlow = 0;
  dcb.fOutxDsrFlow = 0;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fDsrSensitivity = 0;
  dcb.fTXContinueOnXoff = 1;
  dcb.fOutX = 0;
  dcb.fInX = 0;
  dcb.fErrorChar = 0;
  dcb.fNull = 0;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fAbortOnError = 0;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  SetCommState(handle_, &dcb);
  return {};
}

Expected<void, PortError> OutputPort::OpenStreamDevice() {
  handle_ = CreateFileW(deviceName_, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return Opened();
}

void OutputPort::ClosePort() {
  if (handle_ == INVALID_HANDLE_VALUE) return;
  CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

Expected<void, PortError> OutputPort::SendShortMessage(BYTE status, BYTE data1, BYTE data2) {
  const BYTE message[3] = {status, data1, data2};
  // Sends the status plus the one or two data bytes that DataBytes gives, so data2 is dropped for
  // a program change or channel pressure.
  return SendMessageBytes({message, static_cast<DWORD>(1 + midi::DataBytes(status))});
}

Expected<void, PortError> OutputPort::SendMessageBytes(const MessageRecord& message) {
  // When the port is not open, the message is dropped and success is returned.
  if (!IsOpen()) return {};
  DWORD written = 0;
  if (!WriteFile(handle_, message.bytes, message.count, &written, nullptr)) {
    return Failure(PortErrc::kWriteFailed, GetLastError());
  }
  return {};
}
