// Calls on files and folders by path.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ce/files.h"
#include "files/attributes.h"
#include "files/errors.h"

using ce::files::ErrorFromErrno;
using ce::files::Fail;

BOOL DeleteFileW(LPCWSTR name) {
  const std::string path = ce::HostPathFromDevicePath(name);
  // An empty host path means the device path could not be mapped, and this is reported as a
  // missing path.
  if (path.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  if (unlink(path.c_str()) != 0) return Fail(ErrorFromErrno(errno, path));
  return TRUE;
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to) {
  const std::string source = ce::HostPathFromDevicePath(from);
  const std::string target = ce::HostPathFromDevicePath(to);
  if (source.empty() || target.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  // RENAME_NOREPLACE makes an existing target fail with EEXIST instead of being replaced.
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    // On ENOENT, a source that exists means the missing part is on the target's side, so the
    // target path decides between file and folder.
    return Fail(ErrorFromErrno(errno, errno == ENOENT && access(source.c_str(), F_OK) == 0 ? target : source));
  }
  return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES) {
  const std::string path = ce::HostPathFromDevicePath(name);
  if (path.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  if (mkdir(path.c_str(), 0777) != 0) {
    // mkdir gives ENOENT only for a missing parent folder, so no parent check is needed here.
    return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
  }
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR name) {
  const std::string path = ce::HostPathFromDevicePath(name);
  struct stat info;
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  // stat follows symbolic links, so a link reports the attributes of what it points to.
  if (stat(path.c_str(), &info) != 0) {
    SetLastError(ErrorFromErrno(errno, path));
    return INVALID_FILE_ATTRIBUTES;
  }
  return ce::files::AttributesFromStat(info);
}
