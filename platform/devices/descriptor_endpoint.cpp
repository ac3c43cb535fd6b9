/*
 * Backs every descriptor endpoint's writes, looping under the mutex until all bytes go or a write
 * fails.
 */
#include <errno.h>
#include <unistd.h>

#include "devices/endpoints.h"

namespace ce::devices {

DescriptorEndpoint::~DescriptorEndpoint() { close(fd_); }

size_t DescriptorEndpoint::Write(const uint8_t* bytes, size_t count) {
  std::lock_guard lock(mutex_);
  size_t done = 0;
  while (done < count) {
    const ssize_t n = write(fd_, bytes + done, count - done);
    if (n < 0) {
      // EINTR means a signal interrupted the write before any byte went, so it is retried.
      if (errno == EINTR) continue;
      break;
    }
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace ce::devices
