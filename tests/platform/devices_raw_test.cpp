// A port routed to a host device file as it is (raw:PATH): a FIFO stands for the ALSA raw
// MIDI device of a USB-MIDI cable.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ce/files.h"
#include "ce/serial.h"

namespace fs = std::filesystem;

class RawEndpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/devices-raw-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    fifo_ = (folder_ / "midi").string();
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
  }
  void TearDown() override {
    unsetenv("CE_COM3");
    fs::remove_all(folder_);
  }
  static HANDLE OpenCom3() {
    return CreateFileW(u"COM3:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  fs::path folder_;
  std::string fifo_;
};

TEST_F(RawEndpointTest, BytesReachTheReaderUnchangedAndTheSerialCallsChangeNothing) {
  const int reader = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  setenv("CE_COM3", ("raw:" + fifo_).c_str(), 1);
  HANDLE port = OpenCom3();
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  // The player's serial set-up is taken and does nothing to the bytes.
  DCB dcb;
  ASSERT_TRUE(GetCommState(port, &dcb));
  dcb.BaudRate = CBR_38400;
  EXPECT_TRUE(SetCommState(port, &dcb));

  std::vector<uint8_t> sent(256);
  for (int i = 0; i < 256; ++i) sent[i] = static_cast<uint8_t>(i);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(port, sent.data(), 3, &done, nullptr));
  EXPECT_EQ(done, 3u);
  ASSERT_TRUE(WriteFile(port, sent.data() + 3, 253, &done, nullptr));
  EXPECT_EQ(done, 253u);
  ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);
  std::vector<uint8_t> received;
  while (received.size() < sent.size()) {
    uint8_t buffer[512];
    const ssize_t n = read(reader, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    received.insert(received.end(), buffer, buffer + n);
  }
  EXPECT_EQ(received, sent);
  EXPECT_TRUE(CloseHandle(port));
  close(reader);
}

// Each of these fails the open at once instead of creating a file or waiting for a reader.
TEST_F(RawEndpointTest, APathThatCannotBeWrittenDoesNotOpen) {
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing", (folder_ / "absent").string()},
      {"a folder", folder_.string()},
      {"a FIFO without a reader", fifo_},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("CE_COM3", ("raw:" + c.path).c_str(), 1);
    EXPECT_EQ(OpenCom3(), INVALID_HANDLE_VALUE);
  }
  EXPECT_FALSE(fs::exists(folder_ / "absent"));
}
