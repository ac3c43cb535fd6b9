/*
 * Default operations: Read reports zero bytes, Size and Seek answer ERROR_INVALID_FUNCTION, and
 * Flush succeeds; Write has no default.
 */
#include "files/stream.h"

#include "ce/files.h"

namespace ce::files {

DWORD Stream::Read(void*, DWORD, DWORD& done) {
  done = 0;
  return ERROR_INVALID_FUNCTION;
}

DWORD Stream::Size(uint64_t&) {
  return ERROR_INVALID_FUNCTION;
}

DWORD Stream::Seek(int64_t, DWORD, uint64_t&) {
  return ERROR_INVALID_FUNCTION;
}

DWORD Stream::Flush() {
  return ERROR_SUCCESS;
}

}  // namespace ce::files
