// Folder search. The pattern's last component may hold "*" and "?" and matches names
// without regard to case, as on the device; "*.*" matches every name. Entries come sorted
// by name without regard to case, read once when the search starts, so a listing does not
// follow the host's directory order. A name starting with "." carries FILE_ATTRIBUTE_HIDDEN,
// the host's mark of a hidden file. Names the device cannot hold (not valid UTF-8, holding a
// backslash, or MAX_PATH characters or longer) are skipped, as are entries whose status
// cannot be read, such as broken links. An entry reached through a symbolic link carries
// FILE_ATTRIBUTE_REPARSE_POINT, and a folder of the host's virtual file systems (its /proc,
// /sys and /dev, or any mount of the proc or sysfs kind) FILE_ATTRIBUTE_SYSTEM, so that a
// walk of the folder tree can keep out of loops and out of the kernel's own trees.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ce/files.h"
#include "files/attributes.h"
#include "files/errors.h"
#include "kernel/handles.h"
#include "text/case_fold.h"
#include "text/convert.h"

namespace {

using ce::files::Fail;

bool Matches(std::u16string_view pattern, std::u16string_view name) {
  size_t p = 0, n = 0;
  size_t starAt = std::u16string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starAt = p++;
      resumeAt = n;
    } else if (starAt != std::u16string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// Hundreds of nanoseconds since 1601, the device's file time.
FILETIME FileTimeOf(const struct timespec& time) {
  constexpr uint64_t kSecondsFrom1601To1970 = 11644473600ULL;
  const uint64_t ticks = (static_cast<uint64_t>(time.tv_sec) + kSecondsFrom1601To1970) * 10000000ULL +
                         static_cast<uint64_t>(time.tv_nsec) / 100;
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Whether the folder `info` describes, at `hostPath` in a folder on device `parentDevice`,
// belongs to one of the host's virtual file systems.
bool IsVirtualFolder(const std::string& hostPath, const struct stat& info, dev_t parentDevice) {
  if (hostPath == "/proc" || hostPath == "/sys" || hostPath == "/dev") return true;
  if (info.st_dev == parentDevice) return false;  // not a mount point
  struct statfs system;
  if (statfs(hostPath.c_str(), &system) != 0) return false;
  return system.f_type == PROC_SUPER_MAGIC || system.f_type == SYSFS_MAGIC;
}

class Search : public ce::kernel::Object {
 public:
  Search(DIR* folder, std::string hostFolder, const std::u16string& pattern)
      : folder_(folder), hostFolder_(hostFolder == "/" ? "" : std::move(hostFolder)) {
    struct stat info;
    if (fstat(dirfd(folder_), &info) == 0) device_ = info.st_dev;
    while (const dirent* entry = readdir(folder_)) {
      if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
      auto name = ce::text::StrictUtf16FromUtf8(entry->d_name);
      if (!name || name->size() >= MAX_PATH || name->find(u'\\') != std::u16string::npos) continue;
      std::u16string folded = ce::text::FoldCase(*name);
      if (Matches(pattern, folded)) entries_.push_back({std::move(folded), std::move(*name), entry->d_name});
    }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
    });
  }
  ~Search() override { closedir(folder_); }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  // Fills `data` with the next matching entry; false when there is none left.
  bool Next(WIN32_FIND_DATAW& data) {
    std::lock_guard lock(mutex_);
    while (next_ < entries_.size()) {
      const Entry& entry = entries_[next_++];
      const char* hostName = entry.hostName.c_str();
      struct stat info, link;
      if (fstatat(dirfd(folder_), hostName, &info, 0) != 0) continue;
      data = {};
      DWORD marks = 0;
      if (fstatat(dirfd(folder_), hostName, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode))
        marks |= FILE_ATTRIBUTE_REPARSE_POINT;
      if (S_ISDIR(info.st_mode) && IsVirtualFolder(hostFolder_ + "/" + entry.hostName, info, device_))
        marks |= FILE_ATTRIBUTE_SYSTEM;
      if (hostName[0] == '.') marks |= FILE_ATTRIBUTE_HIDDEN;
      // FILE_ATTRIBUTE_NORMAL stands only alone.
      data.dwFileAttributes = ce::files::AttributesFromStat(info);
      if (marks) data.dwFileAttributes = (data.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL) | marks;
      data.ftCreationTime = FileTimeOf(info.st_ctim);
      data.ftLastAccessTime = FileTimeOf(info.st_atim);
      data.ftLastWriteTime = FileTimeOf(info.st_mtim);
      const uint64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
      data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
      data.nFileSizeLow = static_cast<DWORD>(size);
      std::memcpy(data.cFileName, entry.name.c_str(), (entry.name.size() + 1) * sizeof(WCHAR));
      return true;
    }
    return false;
  }

 private:
  struct Entry {
    std::u16string folded;  // the sort key
    std::u16string name;
    std::string hostName;
  };

  std::mutex mutex_;
  DIR* folder_;
  std::string hostFolder_;  // without a final "/"; empty for the host's root
  dev_t device_ = 0;
  std::vector<Entry> entries_;
  size_t next_ = 0;
};

}  // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::u16string_view text(pattern);
  const size_t split = text.find_last_of(u"\\/");
  if (split == std::u16string_view::npos) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const std::u16string folderPath(text.substr(0, split + 1));
  std::u16string namePattern = ce::text::FoldCase(text.substr(split + 1));
  if (namePattern == u"*.*") namePattern.erase(1);  // leaves "*"

  const std::string folder = ce::HostPathFromDevicePath(folderPath.c_str());
  DIR* listing = folder.empty() ? nullptr : opendir(folder.c_str());
  if (!listing) {
    SetLastError(folder.empty() || errno == ENOENT ? ERROR_PATH_NOT_FOUND : ce::files::ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_shared<Search>(listing, folder, namePattern);
  if (!search->Next(*data)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = ce::kernel::Insert(std::move(search));
  if (!handle) SetLastError(ERROR_TOO_MANY_OPEN_FILES);
  return handle ? handle : INVALID_HANDLE_VALUE;
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
  auto search = ce::kernel::LookupAs<Search>(find);
  if (!search) return Fail(ERROR_INVALID_HANDLE);
  if (!data) return Fail(ERROR_INVALID_PARAMETER);
  if (!search->Next(*data)) return Fail(ERROR_NO_MORE_FILES);
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  if (!ce::kernel::LookupAs<Search>(find) || !ce::kernel::Remove(find)) return Fail(ERROR_INVALID_HANDLE);
  return TRUE;
}
