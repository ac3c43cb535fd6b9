// Mutexes. Ownership is counted per thread within the process. A named mutex is also marked
// host-wide: every process holding it keeps a shared lock on a lock file in the state folder,
// so a creator that cannot take the file exclusively knows the name exists elsewhere; the
// host drops a process's lock when it dies. Open-file-description locks are used because
// they turn exclusive into shared atomically, with no moment unlocked in between.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "ce/process.h"
#include "ce/text.h"
#include "core/environment.h"
#include "kernel/named_objects.h"

namespace ce::kernel {
namespace {

class MutexObject final : public Waitable {
 public:
  ~MutexObject() override {
    if (hostLock >= 0) close(hostLock);
  }
  bool Ready(DWORD thread, uint64_t) const override { return owner == 0 || owner == thread; }
  void Take(DWORD thread) override {
    owner = thread;
    ++count;
  }

  DWORD owner = 0;  // guarded by the kernel lock, as is count
  DWORD count = 0;
  int hostLock = -1;
};

// The lock file's name: the mutex name's UTF-8 with every byte outside [A-Za-z0-9._-]
// written as %XX; a long name is cut and told apart by a hash of the whole.
std::string LockFileName(const std::u16string& name) {
  const std::string utf8 = Utf8FromUtf16(name);
  std::string escaped;
  for (unsigned char c : utf8) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
    if (plain) {
      escaped += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      escaped += hex;
    }
  }
  constexpr size_t kMaxEscaped = 160;
  if (escaped.size() > kMaxEscaped) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : utf8) hash = (hash ^ c) * 1099511628211ull;
    char tail[20];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
    escaped.resize(kMaxEscaped);
    escaped += tail;
  }
  return "mutex-" + escaped + ".lock";
}

// Takes the host-wide mark for `name` into `mutex`; answers false when it cannot.
bool MarkHostWide(const std::u16string& name, MutexObject& mutex, bool& existedElsewhere) {
  const std::string path = StateFolder() + "/" + LockFileName(name);
  mutex.hostLock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (mutex.hostLock < 0) return false;
  struct flock region {};
  region.l_whence = SEEK_SET;
  region.l_type = F_WRLCK;
  existedElsewhere = fcntl(mutex.hostLock, F_OFD_SETLK, &region) != 0;
  // Turns our exclusive lock into a shared one, or waits out another creator's brief check.
  region.l_type = F_RDLCK;
  while (fcntl(mutex.hostLock, F_OFD_SETLKW, &region) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

std::shared_ptr<MutexObject> FindMutex(HANDLE handle) {
  auto mutex = LookupAs<MutexObject>(handle);
  if (!mutex) SetLastError(ERROR_INVALID_HANDLE);
  return mutex;
}

}  // namespace
}  // namespace ce::kernel

using ce::kernel::MutexObject;

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  std::shared_ptr<MutexObject> mutex;
  bool existed = false;
  if (!name || !*name) {
    mutex = std::make_shared<MutexObject>();
  } else {
    auto named = ce::kernel::FindOrMakeNamed(name, [&]() -> std::shared_ptr<ce::kernel::Waitable> {
      auto made = std::make_shared<MutexObject>();
      if (!ce::kernel::MarkHostWide(name, *made, existed)) return nullptr;
      return made;
    });
    if (!named.object) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    mutex = std::dynamic_pointer_cast<MutexObject>(named.object);
    if (!mutex) {
      SetLastError(ERROR_INVALID_HANDLE);  // the name belongs to another kind of object
      return nullptr;
    }
    existed = existed || named.existed;
  }
  HANDLE handle = ce::kernel::Insert(mutex);
  if (!handle) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // An existing mutex keeps its owner: the request to own it is for its creator only.
  if (initialOwner && !existed) {
    auto lock = ce::kernel::LockKernel();
    mutex->Take(GetCurrentThreadId());
  }
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = ce::kernel::FindMutex(handle);
  if (!mutex) return FALSE;
  auto lock = ce::kernel::LockKernel();
  if (mutex->owner != GetCurrentThreadId()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  if (--mutex->count == 0) {
    mutex->owner = 0;
    ce::kernel::Notify();
  }
  return TRUE;
}
