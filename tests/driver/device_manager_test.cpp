// "TGX1:" as programs reach it: the device manager loads tonecard for the card, the bytes
// written reach the card's MIDI output whole and in order, and one program at a time
// holds the device.
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <filesystem>
#include <thread>

#include "card_fixture.h"
#include "cards/device_manager.h"

extern char** environ;

namespace {

class DeviceManagerTest : public cardtest::CardTest {
 protected:
  static void SetUpTestSuite() {
    setenv("CE_DRIVER_PATH", std::filesystem::path(TONECARD_PATH).parent_path().c_str(), 1);
    setenv("CE_CARD", "null", 1);  // the card of the second program
  }
  void TearDown() override {
    ce::UnloadStreamDrivers();
    CardTest::TearDown();
  }

  static DWORD Open(std::shared_ptr<ce::files::Stream>& device) {
    return ce::cards::OpenStreamDevice(u"TGX1:", GENERIC_WRITE, device);
  }
  static void Write(ce::files::Stream& device, const std::vector<uint8_t>& bytes) {
    DWORD done = 0;
    ASSERT_EQ(device.Write(bytes.data(), static_cast<DWORD>(bytes.size()), done), ERROR_SUCCESS);
    ASSERT_EQ(done, bytes.size());
  }
};

// Runs the second program; answers its exit code.
int RunHolder(const char* mode) {
  char* argv[] = {const_cast<char*>(TGX_HOLDER_PATH), const_cast<char*>(mode), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, TGX_HOLDER_PATH, nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DeviceManagerTest, BytesReachTheCardOutputInOrder) {
  std::shared_ptr<ce::files::Stream> device;
  ASSERT_EQ(Open(device), ERROR_SUCCESS);
  std::vector<uint8_t> sysex = {0xF0, 0x43, 0x10, 0x4C};
  for (int i = 0; i < 120; ++i) sysex.push_back(static_cast<uint8_t>(i));
  sysex.push_back(0xF7);
  const std::vector<std::vector<uint8_t>> writes = {{0xFF}, {0x90, 0x3C, 0x64}, {0xC0, 0x05}, sysex, {0x3E, 0x00}};
  std::vector<uint8_t> expected;
  for (const auto& bytes : writes) {
    Write(*device, bytes);
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  }
  device.reset();
  EXPECT_EQ(cardtest::CapturedBytes(capture_), expected);
  EXPECT_EQ(ce::card::Inspect().overruns, 0);
  EXPECT_TRUE(boxes_.Texts().empty());
}

// Each write reaches the card whole, and each writer's messages keep their order.
TEST_F(DeviceManagerTest, ConcurrentWritesNeverInterleave) {
  std::shared_ptr<ce::files::Stream> device;
  ASSERT_EQ(Open(device), ERROR_SUCCESS);
  constexpr int kMessages = 150;
  auto writer = [&](uint8_t status) {
    for (int i = 0; i < kMessages; ++i) Write(*device, {status, static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
  };
  std::thread first(writer, 0x90);
  std::thread second(writer, 0x81);
  first.join();
  second.join();
  device.reset();

  const std::vector<uint8_t> bytes = cardtest::CapturedBytes(capture_);
  ASSERT_EQ(bytes.size(), 2u * 3 * kMessages);
  std::array<int, 2> next = {0, 0};
  for (size_t i = 0; i < bytes.size(); i += 3) {
    ASSERT_TRUE(bytes[i] == 0x90 || bytes[i] == 0x81) << i;
    int& count = next[bytes[i] == 0x90 ? 0 : 1];
    ASSERT_EQ(bytes[i + 1], count) << i;
    ASSERT_EQ(bytes[i + 2], count) << i;
    ++count;
  }
  EXPECT_EQ(next, (std::array<int, 2>{kMessages, kMessages}));
}

TEST_F(DeviceManagerTest, OneProgramAtATimeHoldsTheDevice) {
  std::shared_ptr<ce::files::Stream> device;
  ASSERT_EQ(Open(device), ERROR_SUCCESS);
  std::shared_ptr<ce::files::Stream> second;
  EXPECT_EQ(Open(second), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(RunHolder("try"), 2);
  device.reset();
  EXPECT_EQ(RunHolder("try"), 0);
  // A holder that dies without closing lets go all the same.
  EXPECT_EQ(RunHolder("hold"), 0);
  EXPECT_EQ(Open(device), ERROR_SUCCESS);
}

// The driver stays bound while a handle is open and is released with the last one.
TEST_F(DeviceManagerTest, UnloadReleasesTheCardOnceClosed) {
  std::shared_ptr<ce::files::Stream> device;
  ASSERT_EQ(Open(device), ERROR_SUCCESS);
  ce::UnloadStreamDrivers();
  Write(*device, {0x90, 0x40, 0x40});
  EXPECT_EQ(ce::card::Inspect().clients, 1);
  device.reset();
  EXPECT_EQ(ce::card::Inspect().clients, 0);
  HKEY key;
  const std::u16string activeKey = u"Drivers\\Active\\" + ce::Utf16FromUtf8(std::to_string(getpid()));
  EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, activeKey.c_str(), 0, 0, &key), ERROR_SUCCESS);
  EXPECT_EQ(cardtest::CapturedBytes(capture_), (std::vector<uint8_t>{0x90, 0x40, 0x40}));
}

TEST_F(DeviceManagerTest, NoDeviceWithoutACard) {
  ce::card::Settings settings;
  settings.endpoint = "none";
  ResetCard(settings);
  std::shared_ptr<ce::files::Stream> device;
  EXPECT_EQ(Open(device), ERROR_DEVICE_NOT_AVAILABLE);
  EXPECT_EQ(ce::cards::OpenStreamDevice(u"TGX2:", GENERIC_WRITE, device), ERROR_DEVICE_NOT_AVAILABLE);
  EXPECT_EQ(device, nullptr);
}

}  // namespace
