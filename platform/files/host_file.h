// Files of the host file system, behind device paths.
#pragma once
#include <memory>

#include "ce/types.h"
#include "files/stream.h"

namespace ce::files {
// Opens or creates the file as CreateFileW's access and creation arguments say. Answers
// ERROR_SUCCESS with `file` set and `existed` telling whether the file was there before,
// or the error code. Only regular files open; folders and special files are refused.
DWORD OpenHostFile(LPCWSTR name, DWORD access, DWORD creation, std::shared_ptr<Stream>& file, bool& existed);
}  // namespace ce::files
