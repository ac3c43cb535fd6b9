// Each write becomes one line, "<GetTickCount> <hex bytes>\n", appended with a single
// write call: the host appends it whole, so handles of this and other processes that
// capture to the same file at once never mix their lines. An empty write adds no line.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "ce/threads.h"
#include "devices/endpoints.h"

namespace ce::devices {
namespace {

class CaptureEndpoint : public Endpoint {
 public:
  explicit CaptureEndpoint(int fd) : fd_(fd) {}
  ~CaptureEndpoint() override { close(fd_); }
  CaptureEndpoint(const CaptureEndpoint&) = delete;
  CaptureEndpoint& operator=(const CaptureEndpoint&) = delete;

  size_t Write(const uint8_t* bytes, size_t count) override {
    if (count == 0) return 0;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line = std::to_string(GetTickCount());
    line.reserve(line.size() + count * 3 + 1);
    for (size_t i = 0; i < count; ++i) {
      line += ' ';
      line += kHex[bytes[i] >> 4];
      line += kHex[bytes[i] & 0xF];
    }
    line += '\n';
    ssize_t written;
    do {
      written = write(fd_, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(line.size()) ? count : 0;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<Endpoint> OpenCaptureEndpoint(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return nullptr;
  return std::make_unique<CaptureEndpoint>(fd);
}

}  // namespace ce::devices
