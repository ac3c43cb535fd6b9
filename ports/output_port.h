// The MIDI output port: the device file that MIDI bytes are written to, chosen by the
// "DeviceName" setting, one message per write.
#pragma once
#include <functional>

#include <ce/types.h>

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

  // Reads "DeviceName" and opens the device it names (settings/devices.h): a serial port,
  // the card's stream device; the software synthesizer tells its notice and fails.
  bool OpenPort(const PortNoticeHandler& tell, Fallback fallback = Fallback::WarnAndUseCom1);
  // After it sends are dropped; a second close does nothing.
  void ClosePort();
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  LPCWSTR DeviceName() const { return deviceName_; }
  // The open device file, for callers that need its serial state.
  HANDLE Handle() const { return handle_; }

  // Writes a channel message: 2 bytes for program change and channel pressure, else 3.
  void SendShortMessage(BYTE status, BYTE data1, BYTE data2 = 0);
  void SendMessageBytes(const MessageRecord& message);

 private:
  bool OpenSerialPort();
  bool OpenStreamDevice();

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  WCHAR deviceName_[kNameChars] = {};
};
