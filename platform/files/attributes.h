// File attributes as the device reports them, from the host's file status.
#pragma once
#include <sys/stat.h>

#include "ce/files.h"

namespace ce::files {

// Folders carry FILE_ATTRIBUTE_DIRECTORY; a file the owner cannot write is read-only;
// any other file is FILE_ATTRIBUTE_NORMAL.
inline DWORD AttributesFromStat(const struct stat& info) {
  DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
  if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace ce::files
