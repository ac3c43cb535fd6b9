/*
 * Checks SettingsKey reads and writes under kKeyPath in HKEY_CURRENT_USER. A missing value leaves
 * the caller's default and the read creates the key. Written values read back, including through
 * the plain registry API. A value of the wrong type or size, or a string too long for twelve
 * bytes, reads as missing. SetUp points CE_STATE and CE_ROOT at a new temporary folder, so each
 * test starts with an empty registry; TearDown removes that folder. RawSet stores values without
 * SettingsKey, as another program could.
 */
#include "settings/settings_key.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A fresh registry in a temporary state folder.
class SettingsKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the folder it made.
    char pattern[] = "/tmp/settings-key-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    state_ = pattern;
    // Set before any SettingsKey is built, so every access in the test uses this folder.
    setenv("CE_STATE", pattern, 1);
    setenv("CE_ROOT", pattern, 1);
  }
  void TearDown() override { std::filesystem::remove_all(state_); }

  // Stores a value straight into the key, as another program could.
  void RawSet(LPCWSTR name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    // A writable array because RegCreateKeyExW takes the class as a non-const pointer.
    WCHAR keyClass[] = u"Melodeck";
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, settings::kKeyPath, 0, keyClass, 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
  }

  std::filesystem::path state_;
};

TEST_F(SettingsKeyTest, MissingValuesKeepDefaultsAndTheReadCreatesTheKey) {
  HKEY probe = nullptr;
  // The key does not exist yet, because the state folder is new.
  ASSERT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, settings::kKeyPath, 0, KEY_READ, &probe), ERROR_SUCCESS);

  SettingsKey key;
  LONG showVolume = 1;
  // The read fails and leaves the caller's 1 in place.
  EXPECT_FALSE(key.ReadDword(settings::kShowVolume, showVolume));
  EXPECT_EQ(showVolume, 1);
  WCHAR device[settings::kStringChars] = u"none";
  EXPECT_FALSE(key.ReadString(settings::kDeviceName, device));
  EXPECT_EQ(std::u16string(device), u"none");

  // Now the key opens: the reads above created it.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, settings::kKeyPath, 0, KEY_READ, &probe), ERROR_SUCCESS);
  RegCloseKey(probe);
}

TEST_F(SettingsKeyTest, WritesLandInTheKeyAndReadBack) {
  SettingsKey key;
  // A negative value goes in as a DWORD and comes back signed.
  ASSERT_TRUE(key.WriteDword(settings::kLeft, -37));
  ASSERT_TRUE(key.WriteString(settings::kDeviceName, u"TGX1:"));

  LONG left = 0;
  EXPECT_TRUE(key.ReadDword(settings::kLeft, left));
  EXPECT_EQ(left, -37);
  WCHAR device[settings::kStringChars] = {};
  EXPECT_TRUE(key.ReadString(settings::kDeviceName, device));
  EXPECT_EQ(std::u16string(device), u"TGX1:");

  // Readers that open the full path themselves see the same values.
  HKEY raw = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, settings::kKeyPath, 0, KEY_READ, &raw), ERROR_SUCCESS);
  DWORD type = 0;
  WCHAR text[settings::kStringChars] = {};
  // The size is in bytes, not characters.
  DWORD size = sizeof text;
  EXPECT_EQ(RegQueryValueExW(raw, settings::kDeviceName, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // 12 bytes is "TGX1:" as five UTF-16 units plus the terminator: 6 × 2.
  EXPECT_EQ(size, 12u);
  RegCloseKey(raw);
}

// Only a REG_DWORD of exactly four bytes reads. The little-endian F6 FF FF FF is -10.
TEST_F(SettingsKeyTest, WrongTypeOrSizeReadsAsMissing) {
  struct Stored {
    const char* what;
    DWORD type;
    std::vector<BYTE> bytes;
    bool dwordReads;
  };
  const std::vector<Stored> cases = {
      {"a dword", REG_DWORD, {0xF6, 0xFF, 0xFF, 0xFF}, true},
      {"a four-byte string", REG_SZ, {'1', 0, 0, 0}, false},
      {"four binary bytes", REG_BINARY, {1, 0, 0, 0}, false},
      {"eight bytes", REG_BINARY, {1, 0, 0, 0, 0, 0, 0, 0}, false},
  };
  for (const Stored& c : cases) {
    SCOPED_TRACE(c.what);
    RawSet(settings::kVolumeSpeed, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
    // 7 is a sentinel: it survives every read that counts as missing.
    LONG speed = 7;
    EXPECT_EQ(SettingsKey().ReadDword(settings::kVolumeSpeed, speed), c.dwordReads);
    EXPECT_EQ(speed, c.dwordReads ? -10 : 7);
  }
}

// Twelve bytes are six UTF-16 units: at most five characters plus a terminator. "COM10:" needs 14
// bytes, and its 12-byte form lacks the terminator, so both read as missing.
TEST_F(SettingsKeyTest, StringsMustFitTwelveBytesWithTerminator) {
  struct Stored {
    const char* what;
    DWORD type;
    std::u16string bytesAsText;  // stored as given, terminator only where written
    const char16_t* expected;    // null: reads as missing
  };
  const std::vector<Stored> cases = {
      {"five characters", REG_SZ, std::u16string(u"COM2:\0", 6), u"COM2:"},
      {"empty", REG_SZ, std::u16string(u"\0", 1), u""},
      {"six characters", REG_SZ, std::u16string(u"COM10:\0", 7), nullptr},
      {"six without terminator", REG_SZ, u"COM10:", nullptr},
      {"not a string", REG_DWORD, std::u16string(u"\x0001\x0000", 2), nullptr},
  };
  for (const Stored& c : cases) {
    SCOPED_TRACE(c.what);
    // The byte count comes from the char16_t count, so the terminator is counted only where the
    // case spells it out.
    RawSet(settings::kDeviceName, c.type, c.bytesAsText.data(),
           static_cast<DWORD>(c.bytesAsText.size() * sizeof(char16_t)));
    WCHAR device[settings::kStringChars + 1] = u"keep";
    EXPECT_EQ(SettingsKey().ReadString(settings::kDeviceName, device), c.expected != nullptr);
    // A rejected read leaves the buffer as it was, so "keep" remains.
    EXPECT_EQ(std::u16string(device), c.expected ? c.expected : u"keep");
  }
}

}  // namespace
