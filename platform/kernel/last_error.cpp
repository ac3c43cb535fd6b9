/*
 * Keeps a separate last error code for each thread, starting at ERROR_SUCCESS.
 */
#include "ce/types.h"

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}  // namespace

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD error) { lastError = error; }
