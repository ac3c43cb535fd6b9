// Serial ports and their endpoints: capture lines, null and none, device names, and the
// serial calls kept on the handle.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "ce/devices.h"
#include "ce/files.h"
#include "ce/serial.h"
#include "ce/threads.h"

namespace fs = std::filesystem;

// Tests how COMn: devices reach endpoints chosen by the CE_COMn environment variables: capture
// files of stamped hex lines, null and none, rejected device names and settings, and serial state
// kept per handle. Each test gets a fresh temporary folder and starts with all four CE_COM
// variables cleared, so no setting leaks from an earlier test. TearDown brings back the real clock
// that the capture test swaps for a virtual one. Lines reads the capture file back as it stands on
// disk.
class PortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place, so afterwards pattern holds the path of the folder it
    // created.
    char pattern[] = "/tmp/devices-ports-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    capture_ = (folder_ / "capture.txt").string();
    for (const char* variable : {"CE_COM1", "CE_COM2", "CE_COM3", "CE_COM4"}) unsetenv(variable);
  }
  void TearDown() override {
    // This runs even when an ASSERT ends a test early, so a virtual clock never outlives its test.
    ce::UseRealClock();
    fs::remove_all(folder_);
  }

  static HANDLE Open(const char16_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  std::vector<std::string> Lines() {
    std::ifstream in(capture_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  fs::path folder_;
  std::string capture_;
};

TEST_F(PortsTest, CaptureWritesOneStampedHexLinePerWrite) {
  setenv("CE_COM2", ("capture:" + capture_).c_str(), 1);
  // The virtual clock starts at 1000, so the first line is stamped 1000 and, after advancing 25,
  // the second is stamped 1025.
  ce::UseVirtualClock(1000);
  HANDLE port = Open(u"com2:");  // device names ignore case
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(port, "\x90\x3C\x7F", 3, &done, nullptr));
  EXPECT_EQ(done, 3u);
  ce::AdvanceVirtualClock(25);
  ASSERT_TRUE(WriteFile(port, "\xC0\x0A", 2, &done, nullptr));
  // A zero-length write still succeeds but adds no line, which is why only two lines are expected.
  EXPECT_TRUE(WriteFile(port, "", 0, &done, nullptr));  // nothing to record
  const std::vector<std::string> expected = {"1000 90 3C 7F", "1025 C0 0A"};
  EXPECT_EQ(Lines(), expected);  // flushed at each write, before the close
  EXPECT_TRUE(CloseHandle(port));
}

TEST_F(PortsTest, TwoHandlesCapturingAtOnceKeepWholeLines) {
  setenv("CE_COM1", ("capture:" + capture_).c_str(), 1);
  // Two threads write 500 six-byte messages each through separate handles to the same file, so the
  // file must hold exactly 1000 lines, none of them mixed.
  constexpr int kWrites = 500;
  std::vector<std::thread> writers;
  for (uint8_t status : {0x90, 0x80}) {
    writers.emplace_back([status] {
      HANDLE port = Open(u"COM1:");
      const uint8_t message[] = {status, 0x40, 0x7F, 0xF7, 0x00, 0x11};
      for (int i = 0; i < kWrites; ++i) WriteFile(port, message, sizeof message, nullptr, nullptr);
      CloseHandle(port);
    });
  }
  for (auto& writer : writers) writer.join();
  const auto lines = Lines();
  EXPECT_EQ(lines.size(), 2u * kWrites);
  for (const std::string& line : lines) {
    const size_t space = line.find(' ');
    ASSERT_GT(space, 0u) << line;
    // The stamp must be all digits, so the first non-digit has to be exactly the first space.
    ASSERT_EQ(line.find_first_not_of("0123456789"), space) << line;
    const std::string bytes = line.substr(space + 1);
    ASSERT_TRUE(bytes == "90 40 7F F7 00 11" || bytes == "80 40 7F F7 00 11") << line;
  }
}

TEST_F(PortsTest, EndpointChoices) {
  const struct {
    const char* variable;
    const char* value;  // nullptr: unset
    const char16_t* device;
    bool opens;
  } cases[] = {
      {"CE_COM3", "null", u"COM3:", true},
      {"CE_COM3", "none", u"COM3:", false},
      {"CE_COM3", "bogus", u"COM3:", false},
      {"CE_COM3", "capture:", u"COM3:", false},
      {"CE_COM3", "capture:/nonexistent-folder/x", u"COM3:", false},
      {"CE_COM3", "tty:/nonexistent-device", u"COM3:", false},
      {"CE_COM4", "null", u"COM5:", false},
      {"CE_COM4", "null", u"TGX1:", false},
      {"CE_COM4", "null", u"XYZ9:", false},
  };
  // A device that fails must report ERROR_DEVICE_NOT_AVAILABLE. One that opens must take a
  // one-byte write and report no file size. With null on CE_COM4, the names COM5, TGX1 and XYZ9
  // still fail.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.variable << "=" << (c.value ? c.value : "(unset)"));
    if (c.value) setenv(c.variable, c.value, 1);
    else unsetenv(c.variable);
    HANDLE port = Open(c.device);
    EXPECT_EQ(port != INVALID_HANDLE_VALUE, c.opens);
    if (port == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_AVAILABLE));
      continue;
    }
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(port, "\xF8", 1, &done, nullptr));
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(GetFileSize(port, nullptr), INVALID_FILE_SIZE);
    CloseHandle(port);
  }
  // The view's length of 6 keeps the embedded NUL and the trailing x, so the setting is refused
  // even though it begins with "null".
  EXPECT_EQ(ce::OpenEndpoint(std::string_view("null\0x", 6)), nullptr);
  unsetenv("CE_COM3");
  // With the variable unset, the setting falls back to "synth".
  EXPECT_EQ(ce::EndpointSettingFromEnvironment("CE_COM3"), "synth");
}

TEST_F(PortsTest, SerialSettingsAreKeptOnTheHandle) {
  // CE_COM1 is unset here, so COM1 opens on the default setting.
  HANDLE port = Open(u"COM1:");
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  DCB dcb{};
  ASSERT_TRUE(GetCommState(port, &dcb));
  EXPECT_EQ(dcb.DCBlength, sizeof(DCB));
  dcb.BaudRate = CBR_38400;
  dcb.Parity = EVENPARITY;
  dcb.fDummy2 = 0x1ABCD;
  ASSERT_TRUE(SetCommState(port, &dcb));
  DCB back{};
  ASSERT_TRUE(GetCommState(port, &back));
  EXPECT_EQ(back.BaudRate, static_cast<DWORD>(CBR_38400));
  EXPECT_EQ(back.Parity, EVENPARITY);
  EXPECT_EQ(back.fDummy2, 0x1ABCDu);

  using Change = void (*)(DCB&);
  // Each change spoils exactly one field of an otherwise accepted state, and each must be refused.
  for (Change bad : {Change{[](DCB& d) { d.ByteSize = 9; }}, Change{[](DCB& d) { d.Parity = 3; }},
                     Change{[](DCB& d) { d.StopBits = 1; }}, Change{[](DCB& d) { d.BaudRate = 0; }}}) {
    DCB wrong = back;
    bad(wrong);
    EXPECT_FALSE(SetCommState(port, &wrong));
  }
  ASSERT_TRUE(GetCommState(port, &dcb));
  // ByteSize still being 8 shows that the refused 9-bit state did not take effect.
  EXPECT_EQ(dcb.ByteSize, 8);  // a refused state leaves the old one

  COMMTIMEOUTS timeouts = {MAXDWORD, 0, 0, 0, 0};
  EXPECT_TRUE(SetCommTimeouts(port, &timeouts));
  COMMTIMEOUTS read{};
  EXPECT_TRUE(GetCommTimeouts(port, &read));
  EXPECT_EQ(read.ReadIntervalTimeout, MAXDWORD);
  EXPECT_TRUE(SetCommMask(port, EV_RXCHAR | EV_CTS | EV_DSR | EV_RLSD | EV_RING));
  EXPECT_TRUE(SetupComm(port, 3000, 3000));
  EXPECT_TRUE(CloseHandle(port));

  // Serial calls refuse other handles.
  EXPECT_FALSE(GetCommState(port, &dcb));
  // CE_ROOT points the device root at the temporary folder, so "\\plain" creates an ordinary file
  // there for the serial calls to refuse.
  setenv("CE_ROOT", folder_.c_str(), 1);
  HANDLE file = CreateFileW(u"\\plain", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(SetCommState(file, &dcb));
  EXPECT_FALSE(SetCommMask(file, 0));
  EXPECT_FALSE(SetupComm(file, 1, 1));
  EXPECT_FALSE(SetCommTimeouts(file, &timeouts));
  // Only the error code of the last refused call is checked.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(file);
}
