/*
 * Implements CreateFileW by sending names of device form to the installed device opener and all
 * other names to the host file layer. The resulting stream is then placed in the kernel handle
 * table. Share mode, security, flags and template are ignored.
 */
#include "ce/files.h"
#include "files/device_names.h"
#include "files/host_file.h"
#include "kernel/handles.h"

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creation, DWORD, HANDLE) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::shared_ptr<ce::files::Stream> stream;
  bool existed = false;
  // Only the host path sets existed, so an opened device never reports ERROR_ALREADY_EXISTS.
  const DWORD error = ce::files::IsDeviceName(name) ? ce::files::OpenDevice(name, access, stream)
                                                    : ce::files::OpenHostFile(name, access, creation, stream, existed);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = ce::kernel::Insert(std::move(stream));
  if (!handle) {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return INVALID_HANDLE_VALUE;
  }
  // As on the device, success still says whether an existing file was opened or replaced.
  const bool reportExisting = existed && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS);
  SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}
