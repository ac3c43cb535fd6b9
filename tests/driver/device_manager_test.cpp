// "TGX1:" as programs reach it: the device manager loads tonecard for the card, the bytes
// written reach the card's MIDI output whole and in order, and one program at a time
// holds the device.
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "card_fixture.h"
#include "cards/device_manager.h"
#include "sandbox.h"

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

// Runs the second program (by default the one the build made); answers its exit code.
int RunHolder(const char* mode, const std::string& program = TGX_HOLDER_PATH) {
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(mode), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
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

// Without CE_DRIVER_PATH a program finds the driver beside itself, else where an install
// puts it (<program folder>/../lib/melodeck); the setting, when there is one, is the only
// place looked at.
TEST_F(DeviceManagerTest, TheDriverIsFoundBesideTheProgramOrWhereItIsInstalled) {
  namespace fs = std::filesystem;
  // A program in its own folder, with the driver at `driver` when it is given.
  const auto place = [](const std::string& folder, const char* driver) {
    const fs::path program = sandbox::HostPath(folder + "/tgx_holder");
    fs::create_directories(program.parent_path());
    std::error_code error;
    fs::create_hard_link(TGX_HOLDER_PATH, program, error);
    if (error) fs::copy_file(TGX_HOLDER_PATH, program);
    if (driver) {
      const fs::path link = program.parent_path() / driver;
      fs::create_directories(link.parent_path());
      fs::create_symlink(TONECARD_PATH, link);
    }
    return program.string();
  };
  const std::string beside = place("beside", "tonecard.so");
  const std::string installed = place("installed/bin", "../lib/melodeck/tonecard.so");
  const std::string alone = place("alone", nullptr);
  const std::string setting = getenv("CE_DRIVER_PATH");
  unsetenv("CE_DRIVER_PATH");
  EXPECT_EQ(RunHolder("try", beside), 0);
  EXPECT_EQ(RunHolder("try", installed), 0);
  EXPECT_EQ(RunHolder("try", alone), 3);
  setenv("CE_DRIVER_PATH", fs::path(alone).parent_path().c_str(), 1);
  EXPECT_EQ(RunHolder("try", beside), 3);
  setenv("CE_DRIVER_PATH", setting.c_str(), 1);
}

// The driver starts on the device manager's thread. While its start-up shows a message box
// the opening thread goes on taking its messages, and an open made from one of them waits
// for the same start-up: nothing locks up and the driver starts once.
TEST_F(DeviceManagerTest, AnOpenDuringAStartUpBoxWaitsForTheSameStartUp) {
  ce::card::FailCall(ce::card::Call::RequestIRQ, CS_IN_USE);
  setenv("CE_DISPLAY", "headless", 1);
  unsetenv("CE_MESSAGEBOX");  // the box waits for its OK
  static bool secondStarted;
  static DWORD secondResult;
  secondStarted = false;
  secondResult = ERROR_SUCCESS;
  // Timers of this thread run only while it takes its messages, that is inside the open.
  SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    secondStarted = true;
    std::shared_ptr<ce::files::Stream> second;
    secondResult = Open(second);
  });
  // Answers the box once the second open waits too.
  SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR id, DWORD) {
    const HWND box = FindWindowW(nullptr, cardtest::kCaption);
    if (!secondStarted || !box) return;
    KillTimer(nullptr, id);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  std::shared_ptr<ce::files::Stream> device;
  EXPECT_EQ(Open(device), ERROR_DEVICE_NOT_AVAILABLE);
  setenv("CE_MESSAGEBOX", "auto", 1);
  EXPECT_TRUE(secondStarted);
  EXPECT_EQ(secondResult, ERROR_DEVICE_NOT_AVAILABLE);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::u16string>{u"CardRequestIRQ関数に失敗しました(5)"});
  EXPECT_EQ(ce::card::Inspect().clients, 0);
}

// Once card services report the card pulled out, writes fail at once instead of each
// waiting for a card that is gone: the silencing of a stop costs no time.
TEST_F(DeviceManagerTest, WritesFailAtOnceOnceTheCardIsPulled) {
  std::shared_ptr<ce::files::Stream> device;
  ASSERT_EQ(Open(device), ERROR_SUCCESS);
  Write(*device, {0x90, 0x3C, 0x64});
  ce::card::Pull();
  const auto start = std::chrono::steady_clock::now();
  for (BYTE channel = 0; channel < 16; ++channel) {
    for (BYTE controller : {0x78, 0x79}) {
      const BYTE message[] = {static_cast<BYTE>(0xB0 | channel), controller, 0};
      DWORD done = ~0u;
      EXPECT_EQ(device->Write(message, sizeof message, done), ERROR_GEN_FAILURE);
      EXPECT_EQ(done, 0u);
    }
  }
  // Waiting out every write would take 32 x 100 ms.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(cardtest::CapturedBytes(capture_), (std::vector<uint8_t>{0x90, 0x3C, 0x64}));
}

}  // namespace
