// The settings record: one load reads every value, a value that cannot be read is empty, and
// the two ways of reaching the key differ only when it does not exist yet.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include "sandbox.h"
#include "settings/settings_key.h"

namespace {

class SettingsRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox::Folder();
    RegDeleteKeyW(settings::kRoot, settings::kKeyPath);
  }
};

TEST_F(SettingsRecordTest, OnlyACreatingLoadMakesTheKeyAndItSaysSoOnce) {
  EXPECT_FALSE(settings::Load(settings::Access::kExisting).opened);
  settings::Record left;
  left.left = 5;
  EXPECT_FALSE(settings::Save(left, settings::Access::kExisting));
  EXPECT_FALSE(settings::KeyExists());

  const settings::Loaded first = settings::Load(settings::Access::kCreate);
  EXPECT_TRUE(first.opened);
  EXPECT_TRUE(first.createdNow);
  EXPECT_FALSE(first.record.left);
  EXPECT_FALSE(first.record.deviceNameStored);
  EXPECT_TRUE(settings::KeyExists());
  EXPECT_FALSE(settings::Load(settings::Access::kCreate).createdNow);
}

TEST_F(SettingsRecordTest, SavedValuesLoadBackAndUnreadableOnesAreEmpty) {
  settings::Record saved = settings::CompactFirstRun();
  saved.left = -30;
  saved.showStatus = 1;
  ASSERT_TRUE(settings::Save(saved, settings::Access::kCreate));
  SettingsKey key;
  ASSERT_TRUE(key.WriteString(settings::kTopMost, u"1"));  // of another type

  settings::Record loaded = settings::Load(settings::Access::kExisting).record;
  EXPECT_EQ(loaded.left, -30);
  EXPECT_EQ(loaded.showVolume, 1);
  EXPECT_EQ(loaded.showStatus, 1);
  EXPECT_EQ(loaded.dkqFile, 0);
  EXPECT_FALSE(loaded.topMost);
  EXPECT_EQ(loaded.deviceName, u"COM1:");

  // A name too long to read is empty, yet known to be stored.
  ASSERT_TRUE(key.WriteString(settings::kDeviceName, u"COM10:"));
  loaded = settings::Load(settings::Access::kExisting).record;
  EXPECT_FALSE(loaded.deviceName);
  EXPECT_TRUE(loaded.deviceNameStored);

  // A save leaves the values it does not hold as they are.
  settings::Record place;
  place.top = 7;
  ASSERT_TRUE(settings::Save(place, settings::Access::kExisting));
  loaded = settings::Load(settings::Access::kExisting).record;
  EXPECT_EQ(loaded.top, 7);
  EXPECT_EQ(loaded.left, -30);
}

TEST_F(SettingsRecordTest, PowerNotesKeepANumberOrAMissingValue) {
  EXPECT_FALSE(settings::ReadPowerNote(u"SavedBattPowerOff"));
  ASSERT_TRUE(settings::WritePowerNote(u"SavedBattPowerOff", {180}));
  ASSERT_TRUE(settings::WritePowerNote(u"SavedExtPowerOff", {}));
  EXPECT_EQ(settings::ReadPowerNote(u"SavedBattPowerOff")->was, DWORD{180});
  const auto missing = settings::ReadPowerNote(u"SavedExtPowerOff");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->was);
  settings::ErasePowerNote(u"SavedExtPowerOff");
  EXPECT_FALSE(settings::ReadPowerNote(u"SavedExtPowerOff"));
}

}  // namespace
