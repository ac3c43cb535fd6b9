// A kernel object that ReadFile, WriteFile and the other file calls work on: host files
// and device files derive from it. Each operation answers ERROR_SUCCESS or the error code
// the call reports; an operation a kind does not offer answers ERROR_INVALID_FUNCTION.
#pragma once
#include <cstdint>

#include "ce/types.h"
#include "kernel/handles.h"

namespace ce::files {

class Stream : public kernel::Object {
 public:
  virtual DWORD Read(void* buffer, DWORD count, DWORD& done);
  virtual DWORD Write(const void* bytes, DWORD count, DWORD& done) = 0;
  virtual DWORD Size(uint64_t& size);
  // `method` is FILE_BEGIN, FILE_CURRENT or FILE_END.
  virtual DWORD Seek(int64_t distance, DWORD method, uint64_t& position);
  // Devices take each write at once, so by default there is nothing to flush.
  virtual DWORD Flush();
};

}  // namespace ce::files
