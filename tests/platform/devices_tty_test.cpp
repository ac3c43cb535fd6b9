// A serial port routed to a host terminal: a pseudo-terminal pair stands for the cable.
#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

#include "ce/files.h"
#include "ce/serial.h"

TEST(TtyEndpoint, BytesArriveUnchangedAndTheLineIsSetAsTheDcbSays) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  setenv("CE_COM2", (std::string("tty:") + name).c_str(), 1);

  HANDLE port = CreateFileW(u"COM2:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  // What the players ask for: 38,400 bit/s, 8N1, DTR and RTS on, no flow control.
  DCB dcb;
  ASSERT_TRUE(GetCommState(port, &dcb));
  dcb.BaudRate = CBR_38400;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fOutxCtsFlow = 0;
  dcb.fOutX = 0;
  dcb.fInX = 0;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  ASSERT_TRUE(SetCommState(port, &dcb));

  termios settings;
  ASSERT_EQ(tcgetattr(slave, &settings), 0);
  EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B38400));
  EXPECT_EQ(cfgetispeed(&settings), static_cast<speed_t>(B38400));
  EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(settings.c_oflag & OPOST, 0u);  // no newline translation

  // Every byte value, 0x0A and 0x0D included, in order.
  std::vector<uint8_t> sent(256);
  for (int i = 0; i < 256; ++i) sent[i] = static_cast<uint8_t>(i);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(port, sent.data(), 200, &done, nullptr));
  EXPECT_EQ(done, 200u);
  ASSERT_TRUE(WriteFile(port, sent.data() + 200, 56, &done, nullptr));
  std::vector<uint8_t> received;
  while (received.size() < sent.size()) {
    uint8_t buffer[512];
    const ssize_t n = read(master, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    received.insert(received.end(), buffer, buffer + n);
  }
  EXPECT_EQ(received, sent);

  // A speed the host does not have is refused and the old state stays.
  dcb.BaudRate = 31250;
  EXPECT_FALSE(SetCommState(port, &dcb));
  ASSERT_TRUE(GetCommState(port, &dcb));
  EXPECT_EQ(dcb.BaudRate, static_cast<DWORD>(CBR_38400));

  EXPECT_TRUE(CloseHandle(port));
  close(slave);
  close(master);
}
