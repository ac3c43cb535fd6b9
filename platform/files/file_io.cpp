// Reading, writing, sizing and seeking on any stream handle: host files and device files.
#include "ce/files.h"
#include "files/errors.h"
#include "files/stream.h"

using ce::files::Fail;
using ce::files::Stream;

namespace {

// A handle that LookupAs cannot give as a Stream yields null with ERROR_INVALID_HANDLE already
// set, so callers just return their failure value.
std::shared_ptr<Stream> StreamOf(HANDLE file) {
  auto stream = ce::kernel::LookupAs<Stream>(file);
  if (!stream) SetLastError(ERROR_INVALID_HANDLE);
  return stream;
}

// Turns a stream's error code into these calls' BOOL, setting the thread error only on failure.
BOOL Answer(DWORD error) {
  return error == ERROR_SUCCESS ? TRUE : Fail(error);
}

}  // namespace

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, OVERLAPPED*) {
  // The count is zeroed first, so it is defined even when the handle is bad.
  if (read) *read = 0;
  auto stream = StreamOf(file);
  if (!stream) return FALSE;
  // A null buffer is accepted only for a transfer of zero bytes.
  if (!buffer && toRead) return Fail(ERROR_INVALID_PARAMETER);
  DWORD done = 0;
  const DWORD error = stream->Read(buffer, toRead, done);
  // The count is stored even when the stream reports an error, so a partial transfer stays
  // visible.
  if (read) *read = done;
  return Answer(error);
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, OVERLAPPED*) {
  if (written) *written = 0;
  auto stream = StreamOf(file);
  if (!stream) return FALSE;
  if (!buffer && toWrite) return Fail(ERROR_INVALID_PARAMETER);
  DWORD done = 0;
  const DWORD error = stream->Write(buffer, toWrite, done);
  if (written) *written = done;
  return Answer(error);
}

// A size of exactly 0xFFFFFFFF is told from a failure by GetLastError() == ERROR_SUCCESS.
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  auto stream = StreamOf(file);
  if (!stream) return INVALID_FILE_SIZE;
  uint64_t size = 0;
  if (const DWORD error = stream->Size(size); error != ERROR_SUCCESS) {
    SetLastError(error);
    return INVALID_FILE_SIZE;
  }
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

// With distanceHigh the distance is 64 bits (high part in *distanceHigh); without, it is
// the signed 32-bit distance alone.
DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distanceHigh, DWORD method) {
  auto stream = StreamOf(file);
  if (!stream) return INVALID_SET_FILE_POINTER;
  // Method values above FILE_END are rejected before the stream sees them.
  if (method > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // The high part is joined as raw bits above the low part. With *distanceHigh -1 and distance -1
  // this gives -1, while high 0 and low 0xFFFFFFFF give 4294967295. Without distanceHigh a
  // distance of -1 is sign-extended to -1.
  const int64_t offset =
      distanceHigh ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                          static_cast<uint32_t>(distance))
                   : distance;
  uint64_t position = 0;
  if (const DWORD error = stream->Seek(offset, method, position); error != ERROR_SUCCESS) {
    SetLastError(error);
    return INVALID_SET_FILE_POINTER;
  }
  // The new position's high part is written back through the same pointer.
  if (distanceHigh) *distanceHigh = static_cast<LONG>(position >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(position);
}

BOOL FlushFileBuffers(HANDLE file) {
  auto stream = StreamOf(file);
  if (!stream) return FALSE;
  return Answer(stream->Flush());
}
