// Host errors as the device's error codes.
#pragma once
#include <string>

#include "ce/types.h"

namespace ce::files {
// The code for an errno value. With the host path the call was about, a missing file
// (ERROR_FILE_NOT_FOUND) is told from a missing folder on the way (ERROR_PATH_NOT_FOUND).
DWORD ErrorFromErrno(int error, const std::string& hostPath = {});
// Sets the calling thread's error and answers FALSE.
BOOL Fail(DWORD error);
}  // namespace ce::files
