#include "ports/output_port.h"

#include <ce/devices.h>
#include <ce/files.h>
#include <ce/registry.h>
#include <ce/serial.h>
#include <ce/text.h>

#include <algorithm>
#include <iterator>

#include "ports/midi.h"
#include "settings/settings_key.h"

namespace {

constexpr DWORD kQueueBytes = 3000;
constexpr DWORD kBaudRate = 38400;

// Reads "DeviceName" without creating the settings key; a missing key or value, or one
// longer than five characters, leaves the name empty.
void ReadDeviceName(WCHAR (&name)[OutputPort::kNameChars]) {
  std::fill(std::begin(name), std::end(name), u'\0');
  HKEY key = nullptr;
  if (RegOpenKeyExW(settings::kRoot, settings::kKeyPath, 0, settings::kAccess, &key) != ERROR_SUCCESS) return;
  WCHAR read[settings::kStringChars] = {};
  DWORD type = REG_NONE;
  DWORD size = sizeof read;
  const bool ok = RegQueryValueExW(key, settings::kDeviceName, nullptr, &type, reinterpret_cast<LPBYTE>(read),
                                   &size) == ERROR_SUCCESS &&
                  type == REG_SZ;
  RegCloseKey(key);
  // A text stored without its terminator must still end inside the buffer.
  if (!ok || std::find(std::begin(read), std::end(read), u'\0') == std::end(read)) return;
  wcscpy(name, read);
}

}  // namespace

bool OutputPort::OpenPort(const PortNoticeHandler& tell, Fallback fallback) {
  ClosePort();
  ReadDeviceName(deviceName_);
  if (wcsstr(deviceName_, u"COM") != nullptr) return OpenSerialPort();
  if (wcsstr(deviceName_, u"TGX") != nullptr) return OpenStreamDevice();
  if (wcsstr(deviceName_, u"SSS") != nullptr) {
    if (tell) tell(PortNotice::kSoftwareSynthesizer);
    return false;
  }
  if (fallback == Fallback::Fail) return false;
  if (tell) tell(PortNotice::kFallbackToCom1);
  wcscpy(deviceName_, u"COM1:");
  return OpenSerialPort();
}

void OutputPort::PrepareDevice(Fallback fallback) {
  WCHAR name[kNameChars];
  ReadDeviceName(name);
  const bool known = wcsstr(name, u"COM") != nullptr || wcsstr(name, u"TGX") != nullptr || wcsstr(name, u"SSS") != nullptr;
  if (known) {
    ce::PrepareDevice(name);
  } else if (fallback == Fallback::WarnAndUseCom1) {
    ce::PrepareDevice(u"COM1:");
  }
}

bool OutputPort::OpenSerialPort() {
  handle_ = CreateFileW(deviceName_, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) return false;
  // Only the open decides; a set-up call that fails leaves the port as it is.
  SetCommMask(handle_, EV_RXCHAR | EV_CTS | EV_DSR | EV_RLSD | EV_RING);
  SetupComm(handle_, kQueueBytes, kQueueBytes);
  // Reads return at once with what is waiting; writes have no time-out.
  COMMTIMEOUTS timeouts = {MAXDWORD, 0, 0, 0, 0};
  SetCommTimeouts(handle_, &timeouts);
  DCB dcb = {};
  GetCommState(handle_, &dcb);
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
  return true;
}

bool OutputPort::OpenStreamDevice() {
  handle_ = CreateFileW(deviceName_, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return handle_ != INVALID_HANDLE_VALUE;
}

void OutputPort::ClosePort() {
  if (handle_ == INVALID_HANDLE_VALUE) return;
  CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
}

void OutputPort::SendShortMessage(BYTE status, BYTE data1, BYTE data2) {
  const BYTE message[3] = {status, data1, data2};
  SendMessageBytes({message, static_cast<DWORD>(1 + midi::DataBytes(status))});
}

void OutputPort::SendMessageBytes(const MessageRecord& message) {
  if (!IsOpen()) return;
  DWORD written = 0;
  WriteFile(handle_, message.bytes, message.count, &written, nullptr);
}
