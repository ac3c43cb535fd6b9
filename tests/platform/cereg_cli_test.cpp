// cereg run as a program: set, query and delete against a temporary state folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ce/registry.h"

namespace fs = std::filesystem;

// posix_spawn is given this environment, so cereg sees the CE_STATE value set in SetUp.
extern char** environ;

namespace {

const char kKey[] = "HKCU\\Software\\VivavarUV Uzazuzaze\\Melodeck";

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class CeregTest : public ::testing::Test {
 protected:
  // Every test gets a new folder from mkdtemp and points CE_STATE at it, replacing any earlier
  // value. TearDown removes the folder with all its contents.
  void SetUp() override {
    char pattern[] = "/tmp/cereg-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    setenv("CE_STATE", folder_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs the program at CEREG_PATH with the given arguments. Its stdout and stderr go to files in
  // the folder, truncated on each run, and the files are read back.
  Outcome Cereg(std::vector<std::string> args) {
    const std::string out = (folder_ / "out").string(), err = (folder_ / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    args.insert(args.begin(), CEREG_PATH);
    std::vector<char*> argv;
    // argv points into `args`, which stays alive until the spawned program has been waited for.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    int status = -1;
    if (posix_spawn(&pid, CEREG_PATH, &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    // The status is -1 when the spawn fails or the program does not exit normally.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(out), Read(err)};
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path folder_;
};

TEST_F(CeregTest, SetQueryDelete) {
  EXPECT_EQ(Cereg({"set", kKey, "DeviceName", "REG_SZ", "TGX1:"}).status, 0);
  EXPECT_EQ(Cereg({"set", kKey, "Left", "REG_DWORD", "-20"}).status, 0);
  // The long root name and a lower-case path reach the same key as kKey, since the full query
  // below lists all three values under it.
  EXPECT_EQ(Cereg({"set", "HKEY_CURRENT_USER\\software\\vivavaruv uzazuzaze\\melodeck", "タイトル", "REG_SZ", "曲名"})
                .status,
            0);

  Outcome all = Cereg({"query", kKey});
  EXPECT_EQ(all.status, 0);
  // One value per line, with name, type and data separated by tabs.
  EXPECT_EQ(all.out, "DeviceName\tREG_SZ\tTGX1:\nLeft\tREG_DWORD\t-20\nタイトル\tREG_SZ\t曲名\n");
  EXPECT_EQ(Cereg({"query", kKey, "Left"}).out, "Left\tREG_DWORD\t-20\n");

  // The programs see what cereg wrote: a negative number in two's complement.
  HKEY key;
  // The registry API opens the key that cereg wrote, so the two share the state in CE_STATE.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\VivavarUV Uzazuzaze\\Melodeck", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD left = 0, size = 4;
  EXPECT_EQ(RegQueryValueExW(key, u"Left", nullptr, nullptr, reinterpret_cast<BYTE*>(&left), &size), ERROR_SUCCESS);
  // -20 as a 32-bit two's complement is 0xFFFFFFEC.
  EXPECT_EQ(left, 0xFFFFFFECu);
  RegCloseKey(key);

  EXPECT_EQ(Cereg({"delete", kKey, "Left"}).status, 0);
  Outcome missing = Cereg({"query", kKey, "Left"});
  // A missing value gives exit code 1, with a message on stderr and nothing on stdout. Deleting it
  // a second time also gives 1.
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err, "");
  EXPECT_EQ(Cereg({"delete", kKey, "Left"}).status, 1);

  // Deleting a parent key takes its subkeys with it: afterwards the Melodeck key can no longer be
  // queried, and a second delete finds nothing.
  EXPECT_EQ(Cereg({"delete", "HKCU\\Software"}).status, 0);
  EXPECT_EQ(Cereg({"query", kKey}).status, 1);
  EXPECT_EQ(Cereg({"delete", "HKCU\\Software"}).status, 1);
}

TEST_F(CeregTest, UsageErrorsExitWithTwo) {
  // The cases are: no command, no key, an unknown verb, an unknown root, missing data, an
  // unsupported type, digits followed by junk, values just outside the 32-bit range at either end,
  // deleting a bare root, and an extra argument.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"query"},
      {"list", kKey},
      {"query", "HKXX\\Software"},
      {"set", kKey, "Left", "REG_DWORD"},
      {"set", kKey, "Left", "REG_QWORD", "1"},
      {"set", kKey, "Left", "REG_DWORD", "12x"},
      {"set", kKey, "Left", "REG_DWORD", "4294967296"},
      {"set", kKey, "Left", "REG_DWORD", "-2147483649"},
      {"delete", "HKCU"},
      {"query", kKey, "a", "b"},
  };
  for (const auto& args : cases) {
    Outcome run = Cereg(args);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
    EXPECT_NE(run.err, "");
    EXPECT_EQ(run.out, "");
  }
  // 4294967295, the largest unsigned 32-bit value, is accepted. Query prints DWORDs as signed
  // numbers, so it reads back as -1.
  EXPECT_EQ(Cereg({"set", kKey, "Max", "REG_DWORD", "4294967295"}).status, 0);
  EXPECT_EQ(Cereg({"query", kKey, "Max"}).out, "Max\tREG_DWORD\t-1\n");
}

}  // namespace
