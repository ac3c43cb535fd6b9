// Outside devices: where the bytes written to a device file go. The endpoint of "COMn:" is
// named by CE_COMn:
//   capture:FILE  append a line per write: the millisecond counter, a space, the bytes as
//                 upper-case hex pairs separated by spaces; flushed at each write
//   tty:PATH      a host serial device, set up by the serial calls through termios
//   raw:PATH      a host device file or FIFO (an ALSA raw MIDI device such as
//                 /dev/snd/midiC1D0), written as it is with no serial set-up; the open
//                 fails when the path is missing, cannot be written, or is a FIFO
//                 without a reader
//   jack:         a JACK client named after the program with one MIDI output port, midi_out;
//                 each message leaves one period after the moment of its write. The open
//                 fails when no JACK server runs (none is started), and writes fail once the
//                 server has gone
//   jack:CLIENT:PORT  the same, its port connected at the open to that input port; the
//                 open fails, saying so on the standard error, when the port is not there
//   synth         the built-in General MIDI sound module (the default): host audio, or the
//                 WAV file synth.wav in the state folder when there is none
//   synth:FILE    the sound module rendering in real time to the WAV file FILE
//   null          bytes dropped
//   none          the open fails
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ce/serial.h"

namespace ce {

class Endpoint {
 public:
  virtual ~Endpoint() = default;
  // Hands all the bytes over in order; answers how many were taken.
  virtual size_t Write(const uint8_t* bytes, size_t count) = 0;
  // Serial settings; endpoints without a line keep them and succeed.
  virtual bool ApplyCommState(const DCB& dcb);
};

// Opens an endpoint from its setting text; null when the setting is "none", unknown, or the host
// side cannot be opened.
std::unique_ptr<Endpoint> OpenEndpoint(std::string_view setting);

// Makes the endpoint ready ahead of its first open where that takes long: the built-in sound
// module ("synth") loads its soundfont and opens its host stream on a thread of its own. Returns
// at once; an open meanwhile waits for it. Other settings are left alone.
void PrepareEndpoint(std::string_view setting);
// The same for the endpoint a device name ("COM1:" ...) is routed to; other names do nothing.
// Programs call it as their window is created, so that the first Play finds the sound ready.
void PrepareDevice(std::u16string_view name);

// The setting in a device's environment variable ("CE_COM1" ...), with the default when unset.
std::string EndpointSettingFromEnvironment(const char* variable);

}  // namespace ce
