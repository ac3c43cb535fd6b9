// Processes, named mutexes across processes, the module name and the power time-outs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ce/files.h"
#include "ce/power.h"
#include "ce/process.h"
#include "ce/registry.h"
#include "ce/text.h"
#include "ce/threads.h"

namespace {

namespace fs = std::filesystem;

// Points the device state and root at fresh temporary folders.
class KernelProcess : public testing::Test {
 protected:
  // mkdtemp gives each test its own folder, and CE_STATE and CE_ROOT send the device state and
  // root there, so the file counts below see only what this test made.
  void SetUp() override {
    char pattern[] = "/tmp/kernel-process-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    fs::create_directories(folder_ / "state");
    fs::create_directories(folder_ / "root");
    setenv("CE_STATE", (folder_ / "state").c_str(), 1);
    setenv("CE_ROOT", (folder_ / "root").c_str(), 1);
  }
  // Clears the lock files and whatever the child programs wrote.
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

// A child process that creates the named mutex, reports through a pipe whether it existed,
// and holds it until it is killed.
pid_t HoldMutexInChild(const char16_t* name, bool& existedInChild) {
  int report[2];
  EXPECT_EQ(pipe(report), 0);
  // The pipe is made before fork so both processes share it.
  const pid_t child = fork();
  if (child == 0) {
    // The child creates the mutex owned and answers 'e' if it existed, 'n' if new, 'f' if creation
    // failed.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name);
    const char answer = mutex ? (GetLastError() == ERROR_ALREADY_EXISTS ? 'e' : 'n') : 'f';
    (void)!write(report[1], &answer, 1);
    // The child never returns into the test framework; it holds the mutex until the SIGKILL.
    for (;;) pause();
  }
  // With the parent's write end closed, a child that dies before writing makes read return 0
  // instead of blocking.
  close(report[1]);
  char answer = 0;
  EXPECT_EQ(read(report[0], &answer, 1), 1);
  close(report[0]);
  EXPECT_NE(answer, 'f');
  existedInChild = answer == 'e';
  return child;
}

TEST_F(KernelProcess, NamedMutexMarksTheInstanceAcrossProcesses) {
  const char16_t* name = u"Melodeck v2.00";
  // Starts true so the check below passes only on a 'n' answer from the child.
  bool existedInChild = true;
  const pid_t child = HoldMutexInChild(name, existedInChild);
  EXPECT_FALSE(existedInChild);

  HANDLE second = CreateMutexW(nullptr, TRUE, name);
  ASSERT_NE(second, nullptr);
  // The creation still returns a handle; only the last error shows the name was taken.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(second);

  kill(child, SIGKILL);  // the holder dies without closing anything
  int status;
  // Reaping the child makes sure it has died before the name is tried again, with no CloseHandle
  // ever run in it.
  waitpid(child, &status, 0);

  HANDLE after = CreateMutexW(nullptr, TRUE, name);
  ASSERT_NE(after, nullptr);
  // Success is checked explicitly: the name must be free again after its holder died.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // A second creation in this process finds it too.
  HANDLE again = CreateMutexW(nullptr, FALSE, name);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(again);
  CloseHandle(after);
}

TEST_F(KernelProcess, OddMutexNamesMakeSafeLockFiles) {
  // Parent references, both kinds of separator, non-ASCII text and a 400-character name must each
  // still give a new mutex.
  const std::u16string names[] = {u"../../escape", u"a/b\\c", u"MDECK", u"日本語の名前", std::u16string(400, u'x')};
  for (const auto& name : names) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(mutex);
  }
  // Every lock file stays inside the state folder, one per name.
  size_t files = 0;
  // Counting regular files over the whole temporary folder, after every handle is closed, shows
  // one file per name and none written outside the state folder.
  for (const auto& entry : fs::recursive_directory_iterator(folder_)) files += entry.is_regular_file();
  EXPECT_EQ(files, std::size(names));
  EXPECT_TRUE(fs::is_empty(folder_ / "root"));
}

// Returns 0xFFFFFFFF when the process cannot be started; the command line is taken by value
// because CreateProcessW needs a writable buffer.
DWORD RunAndWait(LPCWSTR application, std::u16string commandLine) {
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(application, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                      &info)) {
    return 0xFFFFFFFF;
  }
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
  // Once the process has ended its thread handle must be signalled too.
  EXPECT_EQ(WaitForSingleObject(info.hThread, 0), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  return code;
}

TEST_F(KernelProcess, CommandLineReachesTheProgramAsOneUntouchedArgument) {
  // touch makes exactly one file named by its one argument; a shell would have split it.
  const std::string name = "a b;c&&d|e $(f) `g` *h? 'i' \"j\" <k> 日本";
  const std::string path = (folder_ / "root" / name).string();
  EXPECT_EQ(RunAndWait(u"/usr/bin/touch", ce::Utf16FromUtf8(path)), 0u);
  EXPECT_TRUE(fs::exists(path));
  size_t entries = 0;
  // Exactly one entry in root shows the name was not split into several files.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_ / "root")) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST_F(KernelProcess, ProgramsByDevicePathAndExitCodes) {
  fs::create_directories(folder_ / "root" / "bin");
  // Only false is copied under the root, so the backslash device path reaches root/bin/false,
  // while /bin/true, with no copy under the root, runs the host program.
  fs::copy_file("/bin/false", folder_ / "root" / "bin" / "false");
  EXPECT_EQ(RunAndWait(u"\\bin\\false", u""), 1u);
  EXPECT_EQ(RunAndWait(u"/bin/true", u""), 0u);

  PROCESS_INFORMATION info{};
  std::u16string none;
  EXPECT_FALSE(CreateProcessW(u"\\bin\\missing", none.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                              &info));
  // A missing program sets ERROR_FILE_NOT_FOUND; a null application and a relative path that
  // climbs out are refused too.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(CreateProcessW(nullptr, none.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
  EXPECT_FALSE(CreateProcessW(u"../escape", none.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
}

TEST_F(KernelProcess, ChildRunsTheChildScriptNeverItsParents) {
  // The child, a shell script, writes the two script settings it sees.
  const fs::path report = folder_ / "report.txt", child = folder_ / "child.sh";
  {
    // ${VAR-none} prints none when the variable is unset, so each case shows which of the two the
    // child received.
    std::ofstream(child) << "printf '%s|%s' \"${CE_SCRIPT-none}\" \"${CE_CHILD_SCRIPT-none}\" > '" << report.string()
                         << "'\n";
  }
  struct Case {
    const char* script;
    const char* childScript;
    std::string seen;
  };
  // The child's CE_SCRIPT is the parent's CE_CHILD_SCRIPT, or unset when that is unset, whatever
  // the parent's CE_SCRIPT; CE_CHILD_SCRIPT never reaches the child.
  for (const Case& c : {Case{"parent.txt", "child.txt", "child.txt|none"}, Case{"parent.txt", nullptr, "none|none"},
                        Case{nullptr, "child.txt", "child.txt|none"}}) {
    c.script ? setenv("CE_SCRIPT", c.script, 1) : unsetenv("CE_SCRIPT");
    c.childScript ? setenv("CE_CHILD_SCRIPT", c.childScript, 1) : unsetenv("CE_CHILD_SCRIPT");
    // Removing the report keeps an earlier case's output from passing this one.
    fs::remove(report);
    EXPECT_EQ(RunAndWait(u"/bin/sh", ce::Utf16FromUtf8(child.string())), 0u);
    std::ifstream in(report);
    std::string seen;
    std::getline(in, seen);
    EXPECT_EQ(seen, c.seen);
  }
  unsetenv("CE_SCRIPT");
  unsetenv("CE_CHILD_SCRIPT");
}

TEST_F(KernelProcess, ModuleFileNameIsTheDevicePathOrTheHostPath) {
  const std::string host = fs::read_symlink("/proc/self/exe").string();
  WCHAR name[MAX_PATH];
  // The test program lies outside CE_ROOT: its host path.
  EXPECT_EQ(GetModuleFileNameW(nullptr, name, MAX_PATH), host.size());
  EXPECT_EQ(std::u16string(name), ce::Utf16FromUtf8(host));
  // With the root at "/", its device path.
  setenv("CE_ROOT", "/", 1);
  const std::u16string device = ce::DevicePathFromHostPath(host);
  ASSERT_FALSE(device.empty());
  EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), name, MAX_PATH), device.size());
  EXPECT_EQ(std::u16string(name), device);
  // A short buffer gets the start, terminated, and the buffer's size.
  WCHAR small[5];
  // Five characters of room hold four of the path and the terminator; the call returns the
  // buffer's size.
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
  EXPECT_EQ(std::u16string(small), device.substr(0, 4));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(KernelProcess, IdleTimeOutsLiveInTheRegistry) {
  DWORD seconds = 0;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETBATTERYIDLETIMEOUT, 0, &seconds, 0));
  // 180 seconds is what reads back before any value is stored.
  EXPECT_EQ(seconds, 180u) << "default when never written";
  // SET calls take their value in uiParam and ignore pvParam.
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETBATTERYIDLETIMEOUT, 0, nullptr, 0));
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETEXTERNALIDLETIMEOUT, 60, nullptr, 0));
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETBATTERYIDLETIMEOUT, 0, &seconds, 0));
  EXPECT_EQ(seconds, 0u);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETEXTERNALIDLETIMEOUT, 0, &seconds, 0));
  EXPECT_EQ(seconds, 60u);
  // The values are the ones the control panel keeps.
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Power", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  // Starting at 1 shows that the 0 read back came from the registry.
  DWORD value = 1, type = 0, size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(key, u"BattPowerOff", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(value, 0u);
  RegCloseKey(key);
  // A GET with no place for the answer fails.
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETBATTERYIDLETIMEOUT, 0, nullptr, 0));

  // Counting the difference keeps resets done earlier in the process out of the check.
  const uint64_t before = ce::IdleTimerResetCount();
  SystemIdleTimerReset();
  SystemIdleTimerReset();
  EXPECT_EQ(ce::IdleTimerResetCount() - before, 2u);
}

}  // namespace
