// The MIDI output port: the device file that MIDI bytes are written to, chosen by the
// device name the program read from its settings, one message per write.
#pragma once
#include <functional>

#include <ce/types.h>

#include "results/expected.h"

// A message for SendMessageBytes: its bytes and their count.
struct MessageRecord {
  const BYTE* bytes;
  DWORD count;
};

// What an opening has to tell the user, at the moment it happens: the software
// synthesizer is not available yet, or no usable name was set and "COM1:" is tried instead.
// The program owns the wording.
enum class PortNotice { kSoftwareSynthesizer, kFallbackToCom1 };
using PortNoticeHandler = std::function<void(PortNotice)>;

// Why a port did not open or a write did not go through, with the platform's error code
// (GetLastError) where the platform gave one.
enum class PortErrc {
  kSoftwareSynthesizer,  // "SSS" names a device that is not available yet
  kNoDevice,             // the name is of no known kind (and there is no fallback), or no such device
  kBusy,                 // the device exists and another handle holds it
  kOpenFailed,           // any other refusal of the open
  kWriteFailed,          // a write to the open device failed
};
struct PortError {
  PortErrc reason;
  DWORD code = ERROR_SUCCESS;
};

class OutputPort {
 public:
  // What OpenPort does with a name of no known kind: tell and use "COM1:"; or use "COM1:"
  // quietly when no name is stored at all and fail for any other.
  enum class Fallback { WarnAndUseCom1, UnsetIsCom1 };
  static constexpr int kNameChars = 10;

  OutputPort() = default;
  ~OutputPort() { ClosePort(); }
  OutputPort(const OutputPort&) = delete;
  OutputPort& operator=(const OutputPort&) = delete;

  // Opens the device `name` names (cut to kNameChars - 1 characters; null when no name is
  // stored) by its kind in the device table (settings/devices.h): a serial port, the card's
  // stream device; the software synthesizer tells its notice and fails. Answers the reason
  // it did not open.
  Expected<void, PortError> OpenPort(LPCWSTR name, const PortNoticeHandler& tell,
                                     Fallback fallback = Fallback::WarnAndUseCom1);
  // Makes the device that OpenPort(name, ..., fallback) would open ready ahead of it, on a
  // thread of its own (the built-in sound module loads and opens its host stream), and
  // returns at once. The players call it as their window is made, so that the first Play
  // finds the sound ready.
  static void PrepareDevice(LPCWSTR name, Fallback fallback);
  // After it sends are dropped; a second close does nothing.
  void ClosePort();
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  LPCWSTR DeviceName() const { return deviceName_; }
  // The open device file, for callers that need its serial state.
  HANDLE Handle() const { return handle_; }

  // Writes a channel message: 2 bytes for program change and channel pressure, else 3.
  // A closed port drops it and succeeds; a write the device refuses answers kWriteFailed
  // with the platform's code.
  Expected<void, PortError> SendShortMessage(BYTE status, BYTE data1, BYTE data2 = 0);
  Expected<void, PortError> SendMessageBytes(const MessageRecord& message);

 private:
  Expected<void, PortError> OpenSerialPort();
  Expected<void, PortError> OpenStreamDevice();
  Expected<void, PortError> Opened();

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  WCHAR deviceName_[kNameChars] = {};
};
