// The setup's settings: the first run writes every value, a later run reads them back typed,
// and a value that is missing or of another type keeps its default.
#include "lite/setup_settings.h"

#include <ce/registry.h>
#include <ce/text.h>
#include <gtest/gtest.h>

#include <string>

#include "sandbox.h"
#include "settings/settings_key.h"

namespace {

class SetupSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox::Folder();
    RegDeleteKeyW(settings::kRoot, settings::kKeyPath);
  }
};

TEST_F(SetupSettingsTest, FirstRunWritesAllNineValues) {
  const lite::SetupSettings loaded = lite::LoadSetupSettings();
  EXPECT_EQ(loaded.showVolume, 1);
  EXPECT_EQ(loaded.topMost, 1);
  EXPECT_EQ(std::u16string(loaded.deviceName), u"COM1:");

  SettingsKey key;
  WCHAR device[settings::kStringChars] = {};
  ASSERT_TRUE(key.ReadString(settings::kDeviceName, device));
  EXPECT_EQ(std::u16string(device), u"COM1:");
  struct Expected {
    const WCHAR* name;
    LONG value;
  };
  for (const Expected& e : {Expected{u"VolumeSpeed", 0}, Expected{u"ShowVolume", 1}, Expected{u"TopMost", 1},
                            Expected{u"Left", 0}, Expected{u"Top", 0}, Expected{u"MidFile", 0},
                            Expected{u"DkqFile", 0}, Expected{u"Suspend", 0}}) {
    LONG value = -99;
    EXPECT_TRUE(key.ReadDword(e.name, value)) << ce::Utf8FromUtf16(e.name);
    EXPECT_EQ(value, e.value);
  }
}

TEST_F(SetupSettingsTest, LaterRunsReadTypedValuesAndKeepDefaultsForTheRest) {
  SettingsKey key;
  ASSERT_TRUE(key.WriteDword(u"Left", -30));
  ASSERT_TRUE(key.WriteDword(u"VolumeSpeed", 12));
  ASSERT_TRUE(key.WriteString(u"DeviceName", u"TGX1:"));
  ASSERT_TRUE(key.WriteString(u"TopMost", u"1"));  // of another type: reads as missing
  // "ShowVolume" is missing: the meters show, as the player draws them then.
  const lite::SetupSettings loaded = lite::LoadSetupSettings();
  EXPECT_EQ(loaded.left, -30);
  EXPECT_EQ(loaded.volumeSpeed, 12);
  EXPECT_EQ(std::u16string(loaded.deviceName), u"TGX1:");
  EXPECT_EQ(loaded.topMost, 0);
  EXPECT_EQ(loaded.showVolume, 1);

  // A device name too long to read keeps "COM1:"; nothing is written back on a later run.
  ASSERT_TRUE(key.WriteString(u"DeviceName", u"COM10:"));
  EXPECT_EQ(std::u16string(lite::LoadSetupSettings().deviceName), u"COM1:");
  LONG top = -1;
  EXPECT_FALSE(key.ReadDword(u"Top", top));
}

}  // namespace
