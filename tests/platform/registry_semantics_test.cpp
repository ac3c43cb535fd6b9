// The registry calls: create and open, values of each type, sizes, deletes, handles.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "ce/registry.h"

namespace fs = std::filesystem;

namespace {

// Most tests use this path; other spellings of it differ only in case.
const WCHAR kSettings[] = u"Software\\VivavarUV Uzazuzaze\\Melodeck";

class RegistryTest : public ::testing::Test {
 protected:
  // Each test gets a new temporary folder as CE_STATE; the last test shows the registry lives
  // there, so tests do not see each other's keys.
  void SetUp() override {
    char pattern[] = "/tmp/registry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    setenv("CE_STATE", folder_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(folder_); }

  static HKEY Create(HKEY root, const WCHAR* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    // EXPECT rather than ASSERT, because fatal gtest assertions need a function that returns void;
    // on failure the caller gets a null key.
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition), ERROR_SUCCESS);
    return key;
  }
  static LONG SetDword(HKEY key, const WCHAR* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
  }
  // The copy supplies a terminator, and the size counts it in bytes: "COM2:" gives (5 + 1) * 2 =
  // 12.
  static LONG SetString(HKEY key, const WCHAR* name, std::u16string_view text) {
    const std::u16string stored(text);
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(stored.c_str()),
                          static_cast<DWORD>((stored.size() + 1) * 2));
  }
  fs::path folder_;
};

TEST_F(RegistryTest, CreateReportsNewOrExistingAndMakesIntermediateKeys) {
  DWORD disposition = 0;
  HKEY key = Create(HKEY_CURRENT_USER, kSettings, &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);
  // Different case reaches the same key, so the disposition reports an existing key.
  key = Create(HKEY_CURRENT_USER, u"SOFTWARE\\vivavaruv uzazuzaze\\MELODECK", &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);

  HKEY opened = nullptr;
  // Create also made this intermediate key, which opens on its own and serves as a root for the
  // lowercase subkey.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\VivavarUV Uzazuzaze", 0, KEY_READ, &opened), ERROR_SUCCESS);
  HKEY child = nullptr;
  EXPECT_EQ(RegOpenKeyExW(opened, u"melodeck", 0, KEY_READ, &child), ERROR_SUCCESS);
  RegCloseKey(child);
  RegCloseKey(opened);

  // Roots are separate trees; a missing key is not created by opening it.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettings, 0, KEY_READ, &opened), ERROR_FILE_NOT_FOUND);
  // A failed open sets the output handle to null.
  EXPECT_EQ(opened, nullptr);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Other", 0, KEY_READ, &opened), ERROR_FILE_NOT_FOUND);
  // A leading backslash, an empty component and a trailing backslash are each refused.
  for (const WCHAR* bad : {u"\\Software", u"Software\\\\X", u"Software\\"}) {
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, bad, 0, nullptr, 0, 0, nullptr, &opened, nullptr),
              ERROR_INVALID_PARAMETER);
  }
}

TEST_F(RegistryTest, ValuesReadBackAsStoredWithTypeAndSize) {
  HKEY key = Create(HKEY_CURRENT_USER, kSettings);
  ASSERT_EQ(SetDword(key, u"Left", static_cast<DWORD>(-12)), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key, u"DeviceName", u"COM2:"), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key, u"ShowVolume", u"1"), ERROR_SUCCESS);  // a string where a number is expected
  const BYTE blob[] = {0, 1, 2};
  ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob, 3), ERROR_SUCCESS);

  // A bufferSize of 0 passes a null buffer to ask only for type and size. For "Missing", the
  // expected type 99 and size 4 are the values the call started with. A 10-byte buffer for the
  // 12-byte "DeviceName" fails but still reports the type and the 12 bytes needed.
  const struct {
    const WCHAR* name;
    DWORD bufferSize;  // 0: ask with no buffer
    LONG result;
    DWORD type;
    DWORD size;
  } cases[] = {
      {u"Left", 4, ERROR_SUCCESS, REG_DWORD, 4},
      {u"left", 4, ERROR_SUCCESS, REG_DWORD, 4},
      {u"DeviceName", 12, ERROR_SUCCESS, REG_SZ, 12},
      {u"DeviceName", 10, ERROR_MORE_DATA, REG_SZ, 12},  // one character short of the terminator
      {u"DeviceName", 0, ERROR_SUCCESS, REG_SZ, 12},
      {u"ShowVolume", 4, ERROR_SUCCESS, REG_SZ, 4},  // the type tells the caller it is no number
      {u"Blob", 16, ERROR_SUCCESS, REG_BINARY, 3},
      {u"Missing", 4, ERROR_FILE_NOT_FOUND, 99, 4},
  };
  for (const auto& c : cases) {
    // The pointer difference gives the row's index, which labels any failure.
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    BYTE buffer[16] = {};
    DWORD type = 99;
    DWORD size = c.bufferSize;
    EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, c.bufferSize ? buffer : nullptr, &size), c.result);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.size);
  }
  LONG left = 0;
  DWORD size = 4;
  // The DWORD written as -12 reads back into a LONG as -12, since the bits are unchanged.
  RegQueryValueExW(key, u"Left", nullptr, nullptr, reinterpret_cast<BYTE*>(&left), &size);
  EXPECT_EQ(left, -12);
  // 6 WCHARs are 12 bytes, exactly "COM2:" with its terminator.
  WCHAR device[6] = {};
  size = sizeof device;
  RegQueryValueExW(key, u"DeviceName", nullptr, nullptr, reinterpret_cast<BYTE*>(device), &size);
  EXPECT_EQ(std::u16string(device), u"COM2:");

  // Overwriting keeps one value, with the new type and data.
  ASSERT_EQ(SetDword(key, u"DEVICENAME", 7), ERROR_SUCCESS);
  DWORD type = 0;
  size = 4;
  DWORD seven = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"DeviceName", nullptr, &type, reinterpret_cast<BYTE*>(&seven), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(seven, 7u);

  // A DWORD with 3 bytes, null data with a non-zero size, and a query with no size pointer are
  // each refused.
  EXPECT_EQ(RegSetValueExW(key, u"Short", 0, REG_DWORD, blob, 3), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExW(key, u"Null", 0, REG_BINARY, nullptr, 3), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExW(key, u"Left", nullptr, nullptr, reinterpret_cast<BYTE*>(&left), nullptr),
            ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

TEST_F(RegistryTest, EnumerationDeletionAndStaleHandles) {
  HKEY key = Create(HKEY_CURRENT_USER, kSettings);
  // The two-level relative path creates both keys; `sub` is a handle to Deeper.
  HKEY sub = Create(key, u"Sub\\Deeper");
  SetDword(key, u"Top", 1);
  SetString(key, u"Name", u"x");
  SetDword(key, u"Top", 2);  // stays in its place
  SetDword(sub, u"Inner", 3);

  WCHAR name[8];
  DWORD chars = 8;
  DWORD type = 0;
  // chars comes back as the name length without the terminator: 3 for "Top", which keeps index 0
  // after being rewritten.
  EXPECT_EQ(RegEnumValueW(key, 0, name, &chars, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"Top");
  EXPECT_EQ(chars, 3u);
  // "Name" needs 5 characters with its terminator, so 4 is too few; chars is set again before each
  // call because the call writes it back.
  chars = 4;
  EXPECT_EQ(RegEnumValueW(key, 1, name, &chars, nullptr, &type, nullptr, nullptr), ERROR_MORE_DATA);
  chars = 8;
  EXPECT_EQ(RegEnumValueW(key, 1, name, &chars, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"Name");
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(RegEnumValueW(key, 2, name, &chars, nullptr, &type, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  // Deleting with different case works; a second delete then finds nothing.
  EXPECT_EQ(RegDeleteValueW(key, u"top"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, u"Top"), ERROR_FILE_NOT_FOUND);

  // Deleting a key takes its subkeys and values; handles into it then fail.
  HKEY sibling = Create(HKEY_CURRENT_USER, u"Software\\VivavarUV Uzazuzaze\\MelodeckOther");
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\VivavarUV Uzazuzaze\\Melodeck"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\VivavarUV Uzazuzaze\\Melodeck"), ERROR_FILE_NOT_FOUND);
  DWORD size = 4;
  DWORD value;
  // The handle to Deeper stays open but its key is gone, so calls through it fail with
  // ERROR_KEY_DELETED rather than ERROR_INVALID_HANDLE.
  EXPECT_EQ(RegQueryValueExW(sub, u"Inner", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_KEY_DELETED);
  EXPECT_EQ(SetDword(key, u"Again", 1), ERROR_KEY_DELETED);
  HKEY gone;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\VivavarUV Uzazuzaze\\Melodeck\\Sub", 0, 0, &gone),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(SetDword(sibling, u"Kept", 1), ERROR_SUCCESS);  // a name sharing the prefix is another key

  // A recreated key is new: the old handle does not reach it.
  RegCloseKey(Create(HKEY_CURRENT_USER, kSettings));
  EXPECT_EQ(SetDword(key, u"Again", 1), ERROR_KEY_DELETED);

  // Handles to deleted keys still close successfully; after that, closing or using them again
  // gives ERROR_INVALID_HANDLE.
  for (HKEY open : {key, sub, sibling}) EXPECT_EQ(RegCloseKey(open), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetDword(key, u"X", 1), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetDword(reinterpret_cast<HKEY>(uintptr_t{0x1234}), u"X", 1), ERROR_INVALID_HANDLE);
  // Closing a predefined root succeeds.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ValuesLiveInTheStateFolderDatabase) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Power");
  EXPECT_EQ(SetDword(key, u"BattPowerOff", 180), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_TRUE(fs::exists(folder_ / "registry.db"));

  // Another state folder is another registry.
  const fs::path other = folder_ / "other";
  fs::create_directory(other);
  // Once CE_STATE points at another folder, the key written above is not found.
  setenv("CE_STATE", other.c_str(), 1);
  HKEY missing;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM", 0, 0, &missing), ERROR_FILE_NOT_FOUND);
}

}  // namespace
