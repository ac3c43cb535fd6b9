// Two processes writing the registry at once lose nothing. The children are forked before
// this process opens the registry, so each has a connection of its own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ce/registry.h"

namespace fs = std::filesystem;

namespace {

constexpr int kValues = 150;

// Each write opens the key, sets one value and closes the key, as the players do.
int Hammer(char16_t prefix) {
  for (int i = 0; i < kValues; ++i) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
      return 1;
    }
    const std::u16string name = prefix + std::u16string(u"-") + std::u16string(1, u'0' + i / 100) +
                                std::u16string(1, u'0' + i / 10 % 10) + std::u16string(1, u'0' + i % 10);
    const DWORD value = static_cast<DWORD>(i);
    const LONG rc = RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return 2;
  }
  return 0;
}

TEST(RegistryProcesses, TwoWritersAtOnceLoseNothing) {
  char pattern[] = "/tmp/registry-processes-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  setenv("CE_STATE", pattern, 1);

  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) _exit(Hammer(c == 0 ? u'a' : u'b'));
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, KEY_READ, &key), ERROR_SUCCESS);
  int count = 0;
  for (DWORD index = 0;; ++index) {
    WCHAR name[16];
    DWORD chars = 16;
    DWORD value = 0;
    DWORD size = 4;
    if (RegEnumValueW(key, index, name, &chars, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS) {
      break;
    }
    EXPECT_EQ(value, static_cast<DWORD>(std::stoi(std::string(name + 2, name + chars))));
    ++count;
  }
  EXPECT_EQ(count, 2 * kValues);
  RegCloseKey(key);
  fs::remove_all(pattern);
}

}  // namespace
