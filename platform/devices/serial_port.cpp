/*
 * Serves "COMn:" as a stream that forwards writes to the endpoint CE_COMn names and keeps a DCB
 * and time-outs under a mutex. The comm functions at the end find the port from its handle and
 * fail with ERROR_INVALID_HANDLE when the handle is not a serial port, and with
 * ERROR_INVALID_PARAMETER for a null pointer.
 */
#include "devices/serial_port.h"

#include <mutex>
#include <string>

#include "ce/devices.h"
#include "ce/files.h"
#include "files/errors.h"
#include "files/port_writes.h"
#include "kernel/handles.h"

namespace ce::devices {
namespace {

// Recorded as the state a new port reports, but not applied to the endpoint until a SetCommState:
// 9600 baud, 8 data bits, no parity, one stop bit.
DCB InitialState() {
  DCB dcb{};
  dcb.DCBlength = sizeof(DCB);
  dcb.BaudRate = CBR_9600;
  dcb.fBinary = 1;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  return dcb;
}

// Framing the host can give: 5 to 8 data bits, no, odd or even parity, 1 or 2 stop bits.
bool IsValid(const DCB& dcb) {
  // Only zero baud is refused here; other rates are left to the endpoint. ByteSize 9 or StopBits
  // ONE5STOPBITS fails.
  return dcb.BaudRate != 0 && dcb.ByteSize >= 5 && dcb.ByteSize <= 8 && dcb.Parity <= EVENPARITY &&
         (dcb.StopBits == ONESTOPBIT || dcb.StopBits == TWOSTOPBITS);
}

class SerialPort : public files::Stream {
 public:
  SerialPort(int number, std::unique_ptr<Endpoint> endpoint) : number_(number), endpoint_(std::move(endpoint)) {}

  // All the bytes or a failure: the endpoint has no time-out that could end a write early.
  // Counted once the endpoint has them, for the scripts' waits.
  DWORD Write(const void* bytes, DWORD count, DWORD& done) override {
    // A zero count reaches neither the endpoint nor the counter and succeeds; a short endpoint
    // write fails with done holding what went.
    done = count ? static_cast<DWORD>(endpoint_->Write(static_cast<const uint8_t*>(bytes), count)) : 0;
    if (count) files::CountPortWrite(number_);
    return done == count ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
  }

  DCB State() {
    std::lock_guard lock(mutex_);
    return state_;
  }
  DWORD SetState(const DCB& dcb) {
    if (!IsValid(dcb)) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    // The endpoint is asked first, so a setting it refuses, such as a tty's unlisted baud, leaves
    // the recorded state as it was.
    if (!endpoint_->ApplyCommState(dcb)) return ERROR_INVALID_PARAMETER;
    state_ = dcb;
    return ERROR_SUCCESS;
  }
  COMMTIMEOUTS Timeouts() {
    std::lock_guard lock(mutex_);
    return timeouts_;
  }
  // Stored and read back only; Write never consults them.
  void SetTimeouts(const COMMTIMEOUTS& timeouts) {
    std::lock_guard lock(mutex_);
    timeouts_ = timeouts;
  }

 private:
  const int number_;
  std::unique_ptr<Endpoint> endpoint_;
  std::mutex mutex_;
  DCB state_ = InitialState();
  COMMTIMEOUTS timeouts_{};
};

// Sets the last error itself, so callers just return FALSE.
std::shared_ptr<SerialPort> PortOf(HANDLE file) {
  auto port = kernel::LookupAs<SerialPort>(file);
  if (!port) SetLastError(ERROR_INVALID_HANDLE);
  return port;
}

}  // namespace

std::string SerialPortEndpointSetting(int number) {
  const std::string variable = "CE_COM" + std::to_string(number);
  return EndpointSettingFromEnvironment(variable.c_str());
}

DWORD OpenSerialPort(int number, std::shared_ptr<files::Stream>& port) {
  auto endpoint = OpenEndpoint(SerialPortEndpointSetting(number));
  if (!endpoint) return ERROR_DEVICE_NOT_AVAILABLE;
  port = std::make_shared<SerialPort>(number, std::move(endpoint));
  return ERROR_SUCCESS;
}

}  // namespace ce::devices

using ce::devices::PortOf;
using ce::files::Fail;

BOOL GetCommState(HANDLE file, LPDCB dcb) {
  auto port = PortOf(file);
  if (!port) return FALSE;
  if (!dcb) return Fail(ERROR_INVALID_PARAMETER);
  *dcb = port->State();
  return TRUE;
}

BOOL SetCommState(HANDLE file, LPDCB dcb) {
  auto port = PortOf(file);
  if (!port) return FALSE;
  if (!dcb) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD error = port->SetState(*dcb);
  return error == ERROR_SUCCESS ? TRUE : Fail(error);
}

// The players never wait for serial events, so the mask is taken and not kept.
BOOL SetCommMask(HANDLE file, DWORD) {
  // Still fails for a handle that is not a serial port.
  return PortOf(file) ? TRUE : FALSE;
}

// The host driver sizes its own queues.
BOOL SetupComm(HANDLE file, DWORD, DWORD) {
  return PortOf(file) ? TRUE : FALSE;
}

BOOL SetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts) {
  auto port = PortOf(file);
  if (!port) return FALSE;
  if (!timeouts) return Fail(ERROR_INVALID_PARAMETER);
  port->SetTimeouts(*timeouts);
  return TRUE;
}

BOOL GetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts) {
  auto port = PortOf(file);
  if (!port) return FALSE;
  if (!timeouts) return Fail(ERROR_INVALID_PARAMETER);
  *timeouts = port->Timeouts();
  return TRUE;
}
