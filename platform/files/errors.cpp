/*
 * Maps host errno values to device error codes, and gives the FALSE-returning calls a way to set
 * the thread error. For ENOENT it checks, with stat, whether the path's parent is a folder, to
 * tell a missing file from a missing folder on the way.
 */
#include "files/errors.h"

#include <errno.h>
#include <sys/stat.h>

#include "ce/files.h"

namespace ce::files {
namespace {

bool ParentIsFolder(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return false;
  struct stat info;
  // A file directly under the host root has "/" as its parent. A path with no '/' at all counts as
  // a missing path.
  const std::string parent = slash == 0 ? "/" : hostPath.substr(0, slash);
  return stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

DWORD ErrorFromErrno(int error, const std::string& hostPath) {
  switch (error) {
    case ENOENT:
      // With no host path given, ENOENT is taken as a missing file.
      return hostPath.empty() || ParentIsFolder(hostPath) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EEXIST:
    case ENOTEMPTY:
      return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBADF:
    case ETXTBSY:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    default:
      return ERROR_GEN_FAILURE;
  }
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace ce::files
