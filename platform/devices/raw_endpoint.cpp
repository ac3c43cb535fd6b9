// A host device file taken as it is: an ALSA raw MIDI device (/dev/snd/midiCnDm, what a
// USB-MIDI cable shows as), a FIFO or any other file that can be written. Nothing is set up:
// every write hands its bytes over unchanged and in order. The file must exist; a FIFO must
// have a reader already, so an open never waits.
#include <fcntl.h>
#include <unistd.h>

#include "devices/endpoints.h"

namespace ce::devices {

std::unique_ptr<Endpoint> OpenRawEndpoint(const std::string& path) {
  // Non-blocking for the open only: a FIFO without a reader fails (ENXIO) instead of
  // holding the caller. Appending keeps an ordinary file's earlier contents.
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<DescriptorEndpoint>(fd);
}

}  // namespace ce::devices
