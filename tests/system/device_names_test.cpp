// CreateFileW in a program without the device layer: device names are devices that are not
// there, never host files, while ordinary files still open.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "ce/files.h"

namespace fs = std::filesystem;

TEST(DeviceNamesWithoutDevices, DeviceNamesAreNotAvailableAndFilesStillOpen) {
  char pattern[] = "/tmp/device-names-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  setenv("CE_ROOT", pattern, 1);
  // With the device layer linked, this endpoint would open COM1:.
  setenv("CE_COM1", "null", 1);

  const struct {
    const char16_t* name;
    DWORD creation;
  } cases[] = {
      {u"COM1:", OPEN_EXISTING},
      {u"com1:", CREATE_ALWAYS},
      {u"TGX1:", OPEN_ALWAYS},
      {u"XYZ9:", CREATE_NEW},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << fs::path(c.name).string());
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(CreateFileW(c.name, GENERIC_WRITE, 0, nullptr, c.creation, FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_AVAILABLE));
  }
  EXPECT_TRUE(fs::is_empty(root));

  HANDLE file = CreateFileW(u"\\plain.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_TRUE(fs::exists(root / "plain.txt"));
  fs::remove_all(root);
}
