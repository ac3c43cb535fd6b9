#include "ce/files.h"
#include "files/errors.h"
#include "kernel/handles.h"

// Any kernel object: the object goes when its last user lets it go, so a call running on
// another thread with the same handle finishes safely.
BOOL CloseHandle(HANDLE handle) {
  if (!ce::kernel::Remove(handle)) return ce::files::Fail(ERROR_INVALID_HANDLE);
  return TRUE;
}
