// The suspend guard on the platform's power settings, called directly: what it sets, what it
// notes, and that putting back restores exactly what the user had.
#include <ce/events.h>
#include <ce/registry.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lite/power_guard.h"
#include "sandbox.h"
#include "settings/settings_key.h"

namespace {

constexpr const char16_t* kPowerKey = u"SYSTEM\\CurrentControlSet\\Control\\Power";

// A value as the test sees it: missing, a number, or text.
struct Value {
  std::optional<DWORD> number;
  std::u16string text;  // when not empty, a REG_SZ
  bool operator==(const Value&) const = default;
};
const Value kMissing{};
Value Number(DWORD n) { return {n, {}}; }

void Put(const char16_t* name, const Value& value) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPowerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  if (value.number)
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value.number), sizeof(DWORD));
  else if (!value.text.empty())
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.text.c_str()),
                   static_cast<DWORD>((value.text.size() + 1) * sizeof(char16_t)));
  else
    RegDeleteValueW(key, name);
  RegCloseKey(key);
}

Value Get(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPowerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return kMissing;
  BYTE data[64] = {};
  DWORD type = 0, size = sizeof data - 2;
  Value value;
  if (RegQueryValueExW(key, name, nullptr, &type, data, &size) == ERROR_SUCCESS) {
    if (type == REG_DWORD) value.number = *reinterpret_cast<DWORD*>(data);
    if (type == REG_SZ) value.text = reinterpret_cast<const char16_t*>(data);
  }
  RegCloseKey(key);
  return value;
}

class PowerGuard : public testing::Test {
 protected:
  void SetUp() override {
    sandbox::Folder();
    RegDeleteKeyW(HKEY_CURRENT_USER, settings::kKeyPath);
    ce::SetEventObserver([this](const std::u16string& line) { events.push_back(line); });
  }
  void TearDown() override { ce::SetEventObserver({}); }
  std::vector<std::u16string> events;
};

TEST_F(PowerGuard, SetsBothToZeroAndPutsBackExactlyWhatWasThere) {
  const struct {
    const char* label;
    Value ext, batt;          // before
    Value extHeld, battHeld;  // while the guard holds
  } cases[] = {
      {"both set", Number(300), Number(180), Number(0), Number(0)},
      {"one missing", kMissing, Number(180), Number(0), Number(0)},
      {"both 0 already", Number(0), Number(0), Number(0), Number(0)},
      {"one not a number", {std::nullopt, u"never"}, Number(60), {std::nullopt, u"never"}, Number(0)},
  };
  for (const auto& c : cases) {
    Put(u"ExtPowerOff", c.ext);
    Put(u"BattPowerOff", c.batt);
    lite::DisableAutoSuspend(nullptr);
    EXPECT_EQ(Get(u"ExtPowerOff"), c.extHeld) << c.label;
    EXPECT_EQ(Get(u"BattPowerOff"), c.battHeld) << c.label;
    lite::RestoreAutoSuspend(nullptr);
    EXPECT_EQ(Get(u"ExtPowerOff"), c.ext) << c.label;
    EXPECT_EQ(Get(u"BattPowerOff"), c.batt) << c.label;
    // Nothing noted is left: a second putting back changes nothing.
    Put(u"BattPowerOff", Number(7));
    lite::RestoreAutoSuspend(nullptr);
    EXPECT_EQ(Get(u"BattPowerOff"), Number(7)) << c.label;
  }
  EXPECT_TRUE(events.empty());
}

// A first start: the power key does not exist yet. The guard makes it with the platform's
// default time-outs and works as it does on any later start.
TEST_F(PowerGuard, AMissingPowerKeyIsMadeWithThePlatformsDefaults) {
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPowerKey);
  lite::DisableAutoSuspend(nullptr);
  EXPECT_EQ(Get(u"BattPowerOff"), Number(0));
  EXPECT_EQ(Get(u"ExtPowerOff"), Number(0));
  lite::RestoreAutoSuspend(nullptr);
  EXPECT_EQ(Get(u"BattPowerOff"), Number(180));
  EXPECT_EQ(Get(u"ExtPowerOff"), Number(180));
  EXPECT_TRUE(events.empty());
}

}  // namespace
