// A host serial device. It is put into raw mode when it opens, so every byte goes out as
// it is (no newline translation); SetCommState then sets speed, framing and the DTR and
// RTS lines. Flow control stays off whatever the DCB asks, as the tone generators take
// bytes without handshake.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "devices/endpoints.h"

namespace ce::devices {
namespace {

bool SpeedOf(DWORD baud, speed_t& speed) {
  static constexpr struct {
    DWORD baud;
    speed_t speed;
  } kSpeeds[] = {{110, B110},       {300, B300},       {600, B600},       {1200, B1200},
                 {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},
                 {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400},
                 {460800, B460800}, {921600, B921600}};
  for (const auto& entry : kSpeeds) {
    if (entry.baud == baud) {
      speed = entry.speed;
      return true;
    }
  }
  return false;
}

void MakeRaw(termios& settings) {
  cfmakeraw(&settings);
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  settings.c_cflag |= CLOCAL | CREAD;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
}

// Pseudo-terminals have no modem lines and refuse this; that does not hinder the bytes.
void SetLine(int fd, int line, bool on) {
  ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);
}

class TtyEndpoint : public DescriptorEndpoint {
 public:
  using DescriptorEndpoint::DescriptorEndpoint;

  // The serial port has checked the framing fields before this.
  bool ApplyCommState(const DCB& dcb) override {
    speed_t speed;
    termios settings;
    if (!SpeedOf(dcb.BaudRate, speed) || tcgetattr(Descriptor(), &settings) != 0) return false;
    MakeRaw(settings);
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
    settings.c_cflag |= kSizes[dcb.ByteSize - 5];
    if (dcb.Parity != NOPARITY) settings.c_cflag |= PARENB | (dcb.Parity == ODDPARITY ? PARODD : 0);
    if (dcb.StopBits == TWOSTOPBITS) settings.c_cflag |= CSTOPB;
    if (tcsetattr(Descriptor(), TCSADRAIN, &settings) != 0) return false;
    SetLine(Descriptor(), TIOCM_DTR, dcb.fDtrControl != DTR_CONTROL_DISABLE);
    SetLine(Descriptor(), TIOCM_RTS, dcb.fRtsControl != RTS_CONTROL_DISABLE);
    return true;
  }
};

}  // namespace

std::unique_ptr<Endpoint> OpenTtyEndpoint(const std::string& path) {
  // Non-blocking so that a line without carrier does not hold the open.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  termios settings;
  if (tcgetattr(fd, &settings) != 0) {
    close(fd);
    return nullptr;
  }
  MakeRaw(settings);
  if (tcsetattr(fd, TCSANOW, &settings) != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<TtyEndpoint>(fd);
}

}  // namespace ce::devices
