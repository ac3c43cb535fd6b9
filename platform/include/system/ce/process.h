// Processes, named mutexes and program start.
// A program defines WinMain; the layer's main() turns the host's arguments into the
// command line (joined by single spaces; a host path inside CE_ROOT becomes its device
// path) and calls it.
#pragma once
#include <string>

#include "ce/threads.h"
#include "ce/types.h"

#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_NOT_OWNER 288L

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;
struct STARTUPINFOW;

// Starts the program (a device path, a host path beginning with "/", or a bare program name
// of this suite found beside the running one) with the command line as its one argument
// (none when it is empty), never through a shell. The environment and current folder must
// be null, as on the device. hProcess and hThread both wait for the program's end.
BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processSa,
                    LPSECURITY_ATTRIBUTES threadSa, BOOL inherit, DWORD flags, LPVOID environment,
                    LPCWSTR currentDir, STARTUPINFOW* startup, LPPROCESS_INFORMATION info);
// The program's exit code, STILL_ACTIVE while it runs (128 + the signal when one ended it).
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// The running program's device path (its host path when that lies outside CE_ROOT).
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
// The running program's instance for a null name; other modules are not found.
HINSTANCE GetModuleHandleW(LPCWSTR moduleName);

// Named mutexes hold across processes; the second creator gets a handle and
// GetLastError() == ERROR_ALREADY_EXISTS (ERROR_SUCCESS for the first). A dead holder's
// mutex is released by the host. Ownership (waits, ReleaseMutex) is among the threads of
// one process; across processes a named mutex marks that the name is held.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES sa, BOOL initialOwner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// Defined by each program.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);

namespace ce {
// The command line that the layer's main() builds from host arguments.
std::u16string CommandLineFromArguments(int argc, const char* const* argv);
}  // namespace ce
