/*
 * Opens host files for the file calls and wraps each descriptor in a Stream that maps reads,
 * writes, sizes, seeks and flushes onto POSIX calls and Win32 error codes. OpenHostFile checks the
 * creation mode and turns the device path into a host path. It then lets OpenOrCreate choose
 * between a plain open and an exclusive create, refuses anything that is not a regular file, and
 * only then clears non-blocking mode. The HostFile owns its descriptor and closes it when the last
 * shared reference goes.
 */
#include "files/host_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ce/files.h"
#include "files/errors.h"

namespace ce::files {
namespace {

class HostFile : public Stream {
 public:
  // Owns fd from here on; copies are deleted so the descriptor is closed exactly once.
  explicit HostFile(int fd) : fd_(fd) {}
  ~HostFile() override { close(fd_); }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  DWORD Read(void* buffer, DWORD count, DWORD& done) override {
    done = 0;
    // Short reads are continued for the rest, so done is below count only at end of file or on
    // error; EINTR retries without losing what was already read.
    while (done < count) {
      const ssize_t n = read(fd_, static_cast<char*>(buffer) + done, count - done);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        return ErrorFromErrno(errno);
      }
      done += static_cast<DWORD>(n);
    }
    return ERROR_SUCCESS;
  }

  DWORD Write(const void* bytes, DWORD count, DWORD& done) override {
    done = 0;
    while (done < count) {
      const ssize_t n = write(fd_, static_cast<const char*>(bytes) + done, count - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return ErrorFromErrno(errno);
      }
      done += static_cast<DWORD>(n);
    }
    return ERROR_SUCCESS;
  }

  DWORD Size(uint64_t& size) override {
    struct stat info;
    if (fstat(fd_, &info) != 0) return ErrorFromErrno(errno);
    size = static_cast<uint64_t>(info.st_size);
    return ERROR_SUCCESS;
  }

  DWORD Seek(int64_t distance, DWORD method, uint64_t& position) override {
    // Indexed by method: FILE_BEGIN 0, FILE_CURRENT 1, FILE_END 2.
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    const off_t at = lseek(fd_, distance, kWhence[method]);
    // With whence taken from the table, EINVAL here comes from a negative resulting offset.
    if (at < 0) return errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorFromErrno(errno);
    position = static_cast<uint64_t>(at);
    return ERROR_SUCCESS;
  }

  DWORD Flush() override { return fdatasync(fd_) == 0 ? ERROR_SUCCESS : ErrorFromErrno(errno); }

 private:
  int fd_;
};

int OpenFlags(DWORD access) {
  const bool reads = access & GENERIC_READ;
  const bool writes = access & GENERIC_WRITE;
  // Non-blocking so that a FIFO under the root cannot hang the open; cleared once the file
  // is known to be a regular one.
  const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (reads && writes) return flags | O_RDWR;
  return flags | (writes ? O_WRONLY : O_RDONLY);
}

// Opens an existing file when the creation mode allows it, else creates a new one; a file
// that appears or vanishes between the two tries is tried again.
int OpenOrCreate(const std::string& path, int flags, DWORD creation, bool& existed) {
  // CREATE_NEW only creates, OPEN_EXISTING and TRUNCATE_EXISTING only open, and CREATE_ALWAYS and
  // OPEN_ALWAYS do both. A file found missing is created with O_EXCL, and one created meanwhile by
  // someone else sends the loop back to opening.
  const bool mayOpen = creation != CREATE_NEW;
  const bool mayCreate = creation != OPEN_EXISTING && creation != TRUNCATE_EXISTING;
  const int truncate = creation == CREATE_ALWAYS || creation == TRUNCATE_EXISTING ? O_TRUNC : 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (mayOpen) {
      const int fd = open(path.c_str(), flags | truncate);
      if (fd >= 0 || errno != ENOENT || !mayCreate) {
        existed = fd >= 0;
        return fd;
      }
    }
    const int fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0 || errno != EEXIST || !mayOpen) {
      existed = false;
      return fd;
    }
  }
  // Eight rounds of the file appearing and vanishing give up as EBUSY.
  errno = EBUSY;
  return -1;
}

}  // namespace

DWORD OpenHostFile(LPCWSTR name, DWORD access, DWORD creation, std::shared_ptr<Stream>& file, bool& existed) {
  if (creation < CREATE_NEW || creation > TRUNCATE_EXISTING) return ERROR_INVALID_PARAMETER;
  if (creation == TRUNCATE_EXISTING && !(access & GENERIC_WRITE)) return ERROR_INVALID_PARAMETER;
  const std::string path = HostPathFromDevicePath(name);
  if (path.empty()) return ERROR_PATH_NOT_FOUND;

  const int fd = OpenOrCreate(path, OpenFlags(access), creation, existed);
  if (fd < 0) return ErrorFromErrno(errno, path);
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return ERROR_ACCESS_DENIED;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file = std::make_shared<HostFile>(fd);
  return ERROR_SUCCESS;
}

}  // namespace ce::files
