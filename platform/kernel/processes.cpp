// Processes: posix_spawn of the program with the command line as its one argument, never
// through a shell. A process handle is signalled when the program ends; a reaper thread
// per child collects its exit status, so no child is left a zombie. A child does not replay
// its parent's script: it runs the script that CE_CHILD_SCRIPT names, or none.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ce/files.h"
#include "ce/process.h"
#include "ce/text.h"
#include "kernel/waitable.h"

extern char** environ;

namespace ce::kernel {
namespace {

class ProcessObject final : public Waitable {
 public:
  explicit ProcessObject(pid_t child) : pid(child) {}
  bool Ready(DWORD, uint64_t) const override { return ended; }

  const pid_t pid;
  bool ended = false;  // guarded by the kernel lock, as is exitCode
  DWORD exitCode = STILL_ACTIVE;
};

std::string RunningProgramHostPath() {
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) return {};
  return std::string(path.data(), static_cast<size_t>(length));
}

// The host program for `application`: a device path, a host path, or a bare program name
// found beside the running program. Empty when it cannot name one.
std::string ProgramHostPath(std::u16string_view application) {
  if (application.empty()) return {};
  if (application.front() == u'\\') return HostPathFromDevicePath(std::u16string(application).c_str());
  if (application.front() == u'/') return Utf8FromUtf16(application);
  if (application.find_first_of(u"\\/") != std::u16string_view::npos || application == u"." ||
      application == u"..") {
    return {};
  }
  const std::string running = RunningProgramHostPath();
  const size_t slash = running.rfind('/');
  if (slash == std::string::npos) return {};
  return running.substr(0, slash + 1) + Utf8FromUtf16(application);
}

DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case EAGAIN:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

// This process's environment for a child: CE_SCRIPT becomes the value of CE_CHILD_SCRIPT,
// which itself is not passed on, so a grandchild runs no script.
std::vector<std::string> ChildEnvironment() {
  constexpr std::string_view kScript = "CE_SCRIPT=", kChildScript = "CE_CHILD_SCRIPT=";
  std::vector<std::string> variables;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view variable(*entry);
    if (variable.starts_with(kScript)) continue;
    if (variable.starts_with(kChildScript))
      variables.push_back(std::string(kScript) + std::string(variable.substr(kChildScript.size())));
    else
      variables.emplace_back(variable);
  }
  return variables;
}

void ReapWhenEnded(std::shared_ptr<ProcessObject> process) {
  std::thread([process] {
    int status = 0;
    while (waitpid(process->pid, &status, 0) < 0 && errno == EINTR) {
    }
    auto lock = LockKernel();
    // A program killed by a signal ends with 128 + the signal, as a shell reports it.
    process->exitCode = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                          : 128 + static_cast<DWORD>(WTERMSIG(status));
    process->ended = true;
    Notify();
  }).detach();
}

}  // namespace
}  // namespace ce::kernel

BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD, LPVOID environment, LPCWSTR currentDir, STARTUPINFOW*, LPPROCESS_INFORMATION info) {
  // The device has no environment blocks and no current folder.
  if (!application || environment || currentDir) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string program = ce::kernel::ProgramHostPath(application);
  if (program.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  const std::string argument = commandLine ? ce::Utf8FromUtf16(commandLine) : std::string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  if (!argument.empty()) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  std::vector<std::string> childEnvironment = ce::kernel::ChildEnvironment();
  std::vector<char*> envp;
  for (std::string& variable : childEnvironment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  if (const int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data())) {
    SetLastError(ce::kernel::ErrorFromErrno(error));
    return FALSE;
  }
  auto process = std::make_shared<ce::kernel::ProcessObject>(pid);
  ce::kernel::ReapWhenEnded(process);
  if (info) {
    // The device hands out a handle to the primary thread too; both wait for the program.
    info->hProcess = ce::kernel::Insert(process);
    info->hThread = ce::kernel::Insert(process);
    info->dwProcessId = static_cast<DWORD>(pid);
    info->dwThreadId = static_cast<DWORD>(pid);
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode) {
  auto process = ce::kernel::LookupAs<ce::kernel::ProcessObject>(handle);
  if (!process || !exitCode) {
    SetLastError(process ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto lock = ce::kernel::LockKernel();
  *exitCode = process->exitCode;
  return TRUE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  if (module && module != GetModuleHandleW(nullptr)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::string host = ce::kernel::RunningProgramHostPath();
  std::u16string path = ce::DevicePathFromHostPath(host);
  if (path.empty()) path = ce::Utf16FromUtf8(host);
  // As on the device: a name that does not fit is cut, still terminated, and its length is
  // answered as the buffer size.
  const size_t copied = std::min<size_t>(path.size(), size - 1);
  path.copy(fileName, copied);
  fileName[copied] = u'\0';
  if (copied < path.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  return static_cast<DWORD>(copied);
}

HINSTANCE GetModuleHandleW(LPCWSTR moduleName) {
  // The running program is the one module; its instance number is where the device loads
  // programs.
  if (moduleName) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x10000));
}
