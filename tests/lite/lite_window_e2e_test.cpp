// melodeck-lite's player window end to end: its place on the screen and the arrow keys that
// move it, and the suspend guard on the platform's power settings while it is open, after
// it closes and after a run that was killed.
#include <ce/registry.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>

#include "lite_player_run.h"
#include "login_bus.h"
#include "run_program.h"
#include "screenshot.h"

namespace {

using player_run::Events;
using player_run::StoreNumber;
using player_run::StoredNumber;

constexpr const char16_t* kPowerKey = u"SYSTEM\\CurrentControlSet\\Control\\Power";
constexpr COLORREF kDim = RGB(0, 128, 0);  // the face's line under the title band

// Whether the window stands at (left, top) in the screenshot: the face's first pixel of the
// dim line under the title band, with the picture's frame just left of it.
bool FaceAt(const std::string& shot, int left, int top) {
  const screenshot::Shot picture = screenshot::Read(shot);
  const auto line = lite_run::Screen(lite_run::kFaceX, lite_run::kFaceY + 17, left, top);
  return picture.At(line.x, line.y) == kDim && picture.At(line.x - 1, line.y) != kDim;
}

// Writes (or, without a value, removes) a platform power value.
void Write(const char16_t* name, std::optional<DWORD> value) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPowerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  if (value)
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value), sizeof(DWORD));
  else
    RegDeleteValueW(key, name);
  RegCloseKey(key);
}

std::optional<DWORD> Read(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPowerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, value = 0, size = sizeof value;
  const bool read = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  return read && type == REG_DWORD ? std::optional<DWORD>(value) : std::nullopt;
}

// Waits until the running program has set the battery time-out to 0 (at most 10 s).
bool GuardSet() {
  return run_program::WaitUntil([] { return Read(u"BattPowerOff") == DWORD{0}; }, std::chrono::seconds(10));
}

// Every registry access of the test goes to the sandbox's registry, which the program uses.
class LiteWindowE2e : public testing::Test {
 protected:
  void SetUp() override {
    sandbox::Folder();
    player_run::ClearRegistry();
  }
};

TEST_F(LiteWindowE2e, StandsWhereStoredAndMovesByTheArrowKeys) {
  ASSERT_TRUE(StoreNumber(u"Left", 30));
  ASSERT_TRUE(StoreNumber(u"Top", 20));
  const std::string song = lite_run::Song("placed.mid", 60, 20, 240, 200);
  const std::string before = sandbox::HostPath("placed-1.png"), after = sandbox::HostPath("placed-2.png");
  // Left moves ten pixels, Shift+Up one.
  const auto result = player_run::Run(lite_run::Player(
      {song}, "800 shot " + before + "\n900 key Left\n1200 key shift+Up\n1500 shot " + after + "\n1800 close\n"));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(FaceAt(before, 30, 20));
  EXPECT_TRUE(FaceAt(after, 20, 19));
  EXPECT_EQ(StoredNumber(u"Left"), 20);
  EXPECT_EQ(StoredNumber(u"Top"), 19);
}

// A place off the screen (as 23 presses of Left or X = -400 in the setup stored it) is
// pulled in at start, the arrow keys stop at the screen's edges, and the place on the screen
// is what is stored.
TEST_F(LiteWindowE2e, StaysWholeOnTheScreen) {
  StoreNumber(u"Left", static_cast<DWORD>(-400));
  StoreNumber(u"Top", 20);
  const std::string song = lite_run::Song("edge.mid", 60, 20, 240, 200);
  const std::string pulled = sandbox::HostPath("edge-1.png"), stopped = sandbox::HostPath("edge-2.png");
  std::string script = "700 shot " + pulled + "\n";
  for (int press = 0; press < 3; ++press) script += std::to_string(800 + 100 * press) + " key Left\n";
  script += "1200 key Right\n1400 shot " + stopped + "\n" + lite_run::Tap(1600, lite_run::Screen(13, 12, 10, 20));
  auto result = player_run::Run(lite_run::Player({song}, script));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(FaceAt(pulled, 0, 20));
  EXPECT_TRUE(FaceAt(stopped, 10, 20));
  EXPECT_EQ(StoredNumber(u"Left"), 10);
  EXPECT_EQ(StoredNumber(u"Top"), 20);

  // Past the right and bottom edges: pulled in so the whole window shows, and Right and Down
  // move it no further.
  StoreNumber(u"Left", 5000);
  StoreNumber(u"Top", 5000);
  result = player_run::Run(lite_run::Player({song}, "600 close\n"));
  const std::optional<LONG> right = StoredNumber(u"Left"), bottom = StoredNumber(u"Top");
  ASSERT_TRUE(right && bottom);
  EXPECT_GT(*right, 0);
  EXPECT_LT(*right, 640 - 100);
  EXPECT_GT(*bottom, 0);
  EXPECT_LT(*bottom, 480 - 50);
  result = player_run::Run(lite_run::Player({song}, "600 key Right\n700 key Down\n900 close\n"));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(StoredNumber(u"Left"), right);
  EXPECT_EQ(StoredNumber(u"Top"), bottom);
}

TEST_F(LiteWindowE2e, SuspendGuardHoldsWhileOpenAndPutsBackOnlyWhatItChanged) {
  ASSERT_TRUE(StoreNumber(u"Suspend", 1));
  Write(u"BattPowerOff", 180);
  Write(u"ExtPowerOff", std::nullopt);
  const std::string song = lite_run::Song("guarded.mid", 62, 20, 240, 200);

  // Closed by its button: the missing external time-out is missing again.
  auto running = player_run::Start(lite_run::Player({song}, lite_run::Tap(1500, lite_run::CloseButton())));
  ASSERT_TRUE(GuardSet());
  EXPECT_EQ(Read(u"ExtPowerOff"), DWORD{0});
  auto result = player_run::Finish(running);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Read(u"BattPowerOff"), DWORD{180});
  EXPECT_EQ(Read(u"ExtPowerOff"), std::nullopt);
  EXPECT_TRUE(Events(result, "messagebox").empty());
  EXPECT_FALSE(StoredNumber(u"SavedBattPowerOff").has_value());

  // Changed from outside while open: the user is asked, and yes puts the old value back.
  auto options = lite_run::Player({song}, "1500 close\n");
  options.autoMessageBoxes = true;
  running = player_run::Start(options);
  ASSERT_TRUE(GuardSet());
  Write(u"BattPowerOff", 60);
  result = player_run::Finish(running);
  const auto boxes = Events(result, "messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0][0], "確認");
  EXPECT_EQ(boxes[0][1].rfind("外部からのアクセスでバッテリー駆動時", 0), 0u);
  EXPECT_EQ(Read(u"BattPowerOff"), DWORD{180});

  // A run killed while open leaves the guard set; the next start puts it back, even with
  // the guard turned off since.
  running = player_run::Start(lite_run::Player({song}, "9000 close\n"));
  ASSERT_TRUE(GuardSet());
  kill(running.pid, SIGKILL);
  player_run::Finish(running);
  EXPECT_EQ(Read(u"BattPowerOff"), DWORD{0});
  ASSERT_TRUE(StoreNumber(u"Suspend", 0));
  result = player_run::Run(lite_run::Player({song}, "600 close\n"));
  EXPECT_EQ(Read(u"BattPowerOff"), DWORD{180});
  EXPECT_EQ(Read(u"ExtPowerOff"), std::nullopt);
}

// "Suspend" on from the first start: the power key does not exist yet. The guard makes it with
// the platform's defaults, and while the window is open the host's idle and sleep lock is
// held too; both go when the close bar closes the window.
TEST_F(LiteWindowE2e, SuspendGuardWorksFromAFreshStateAndKeepsTheHostAwake) {
  login_bus::LoginBus login;
  ASSERT_TRUE(login.ready());
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPowerKey);
  StoreNumber(u"Suspend", 1);
  const std::string song = lite_run::Song("awake.mid", 62, 2, 240, 120);
  const auto running = player_run::Start(lite_run::Player({song}, lite_run::Tap(2500, lite_run::CloseButton())));
  EXPECT_EQ(login.Report(), "inhibit\tidle:sleep\tmelodeck-lite\tA song is playing\tblock");
  ASSERT_TRUE(GuardSet());
  EXPECT_EQ(Read(u"ExtPowerOff"), DWORD{0});
  const auto result = player_run::Finish(running);
  EXPECT_EQ(login.Report(), "released\t1");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(Events(result, "messagebox").empty());
  EXPECT_EQ(Read(u"BattPowerOff"), DWORD{180});
  EXPECT_EQ(Read(u"ExtPowerOff"), DWORD{180});
}

}  // namespace
